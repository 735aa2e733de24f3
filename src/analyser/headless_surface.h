// An analyser screen without a window: it keeps every element's state,
// starting from the design, records every change in order
// ("Command3.Visible = False", "Text2.Text = ...", "List1.AddItem ...",
// "List1.Clear"), and lets a program act as the user would.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analyser/surface.h"

namespace analyser {

struct ElementState {
  std::string text;  // a text box's content, or a label's or button's caption
  bool visible = true;
  std::vector<std::string> items;
  int listIndex = -1;  // the current item, -1 for none
};

class HeadlessSurface : public Surface {
 public:
  HeadlessSurface();

  void setVisible(Element element, bool visible) override;
  bool visible(Element element) const override { return state(element).visible; }
  void setText(Element element, const std::string& text) override;
  std::string text(Element element) const override;
  void addItem(Element element, const std::string& item) override;
  void clear(Element element) override;
  std::vector<std::string> items(Element element) const override { return state(element).items; }

  const ElementState& state(Element element) const { return states_[static_cast<std::size_t>(element)]; }
  const std::vector<std::string>& changes() const { return changes_; }

  // The user clicks item `index` of a list or combo box, which becomes the
  // current item. False, and nothing changes, when the box is invisible or
  // has no such item; the caller runs the box's Click handler only on true.
  bool choose(Element element, int index);
  // The user clicks a button: false when it is hidden.
  bool click(Element element) const { return state(element).visible; }

 private:
  ElementState& mutableState(Element element) { return states_[static_cast<std::size_t>(element)]; }
  void record(Element element, const std::string& change);

  std::array<ElementState, elementCount> states_;
  std::vector<std::string> changes_;
};

}  // namespace analyser

// A surface without a window: it keeps the state of every element, records
// every change in order ("Label8.Visible = False", "Text1.Text = ...",
// "Label8.Refresh"), and lets a program act as the user would.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "generator/surface.h"

namespace generator {

struct ElementState {
  std::string caption;
  std::string text;
  bool enabled = true;
  bool visible = true;
  bool value = false;
};

class HeadlessSurface : public Surface {
 public:
  void setCaption(Element element, const std::string& caption) override;
  void setEnabled(Element element, bool enabled) override;
  void setVisible(Element element, bool visible) override;
  void setText(Element element, const std::string& text) override;
  std::string text(Element element) const override { return state(element).text; }
  bool value(Element element) const override { return state(element).value; }
  void repaint(Element element) override;

  const ElementState& state(Element element) const { return states_[static_cast<std::size_t>(element)]; }
  const std::vector<std::string>& changes() const { return changes_; }

  // The user's click: a check box toggles. Does nothing and returns false
  // when the element is disabled or invisible; the caller then runs the
  // element's handler only when true was returned.
  bool click(Element element);
  // The user types `text` over the content of a text box; false when the
  // box is disabled or invisible.
  bool type(Element element, const std::string& text);

 private:
  ElementState& mutableState(Element element) { return states_[static_cast<std::size_t>(element)]; }
  bool usable(Element element) const { return state(element).enabled && state(element).visible; }
  void record(Element element, const std::string& change);

  std::array<ElementState, elementCount> states_;
  std::vector<std::string> changes_;
};

}  // namespace generator

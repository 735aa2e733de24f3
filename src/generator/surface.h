// The elements the control shows inside its page, and what the control may
// do with them. Implementations draw them (a window) or record them
// (headless_surface.h).
#pragma once

#include <string>

namespace generator {

enum class Element {
  Label8,
  Label3,
  Label1,
  Label2,
  Label4,
  Label5,
  Label6,
  Label7,
  Check1,
  Check2,
  Text1,
  Command5,
  Command4,
  Command1,
  Command2,
  Command3,
};
constexpr int elementCount = 16;

// "Label8", "Check1", ...
const char* elementName(Element element);

class Surface {
 public:
  virtual ~Surface() = default;
  virtual void setCaption(Element element, const std::string& caption) = 0;
  virtual void setEnabled(Element element, bool enabled) = 0;
  virtual void setVisible(Element element, bool visible) = 0;
  // The content of a text box.
  virtual void setText(Element element, const std::string& text) = 0;
  virtual std::string text(Element element) const = 0;
  // Whether a check box is checked.
  virtual bool value(Element element) const = 0;
  // Draws the element again at once.
  virtual void repaint(Element element) = 0;
};

}  // namespace generator

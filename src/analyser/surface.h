// The elements of the analyser's screen, their design, and what the control
// may do with them. Implementations draw them (a window) or record them
// (headless_surface.h). Every call comes from the control's thread.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace analyser {

enum class Element {
  Label4,
  Text1,
  Label1,
  List1,
  Label2,
  Text2,
  Label3,
  Combo1,
  Command1,
  Command2,
  Command3,
};
constexpr int elementCount = 11;

enum class Kind { Label, TextBox, ListBox, ComboBox, Button };

// Where an element stands at design time, in twips (15 a pixel at 96 dpi),
// and what it shows before any handler ran.
struct ElementDesign {
  Element element;
  const char* name;  // "Label4", "Text1", ...
  Kind kind;
  int left, top, width, height;
  int tabIndex;
  const char* content;  // caption or text; list and combo boxes start empty
  bool visible;
};

// The elements in the order above.
const std::array<ElementDesign, elementCount>& design();
const ElementDesign& designOf(Element element);
const char* elementName(Element element);

// The control's design size, in twips.
inline constexpr int designWidth = 10875;
inline constexpr int designHeight = 7470;

// One of the eleven lines Line1 .. Line11, from (x1, y1) to (x2, y2) in twips.
struct LineDesign {
  int x1, y1, x2, y2;
};
// The frame's four sides, the divider between work area and command column,
// the two dividers of the work area and the four sides of the box around
// the table choice.
const std::array<LineDesign, 11>& designLines();

class Surface {
 public:
  virtual ~Surface() = default;
  virtual void setVisible(Element element, bool visible) = 0;
  virtual bool visible(Element element) const = 0;
  // The content of a text box (Text1, Text2).
  virtual void setText(Element element, const std::string& text) = 0;
  // A text box's content; for a list or combo box the current item's text,
  // empty when no item is current.
  virtual std::string text(Element element) const = 0;
  // List and combo boxes, unsorted: `item` becomes the new last item.
  virtual void addItem(Element element, const std::string& item) = 0;
  // Removes every item; no item is current afterwards.
  virtual void clear(Element element) = 0;
  virtual std::vector<std::string> items(Element element) const = 0;
};

}  // namespace analyser

/*
 * Holds the screen's fixed layout as two constant tables, one of elements and one of lines, each
 * built on first use and then shared by reference. Names and kinds are looked up through the
 * element table, whose rows are found by the enum's numeric value, so nothing is searched.
 */
#include "analyser/surface.h"

namespace analyser {

const std::array<ElementDesign, elementCount>& design() {
  // Row order must follow Element: a row moved here without the enum would give elements each
  // other's name, kind and place. The three buttons start hidden and stay so until something shows
  // them.
  static const std::array<ElementDesign, elementCount> elements = {{
      {Element::Label4, "Label4", Kind::Label, 240, 240, 2415, 255, 9, "File selected for verification", true},
      {Element::Text1, "Text1", Kind::TextBox, 1560, 600, 5415, 285, 10, "no file selected", true},
      {Element::Label1, "Label1", Kind::Label, 360, 1080, 3135, 255, 4, "Bad Key words", true},
      {Element::List1, "List1", Kind::ListBox, 240, 1440, 7575, 2400, 8, "", true},
      {Element::Label2, "Label2", Kind::Label, 240, 4200, 3255, 255, 5, "Explications", true},
      {Element::Text2, "Text2", Kind::TextBox, 240, 4560, 7575, 2655, 7, "", true},
      {Element::Label3, "Label3", Kind::Label, 8160, 360, 2295, 495, 6, "Name of the table concerned by the file",
       true},
      {Element::Combo1, "Combo1", Kind::ComboBox, 8160, 960, 2295, 315, 3, "", true},
      {Element::Command1, "Command1", Kind::Button, 8160, 1800, 2295, 735, 0, "Open the document to parse", false},
      {Element::Command2, "Command2", Kind::Button, 8160, 2640, 2295, 735, 1, "Start verification", false},
      {Element::Command3, "Command3", Kind::Button, 8160, 3480, 2295, 735, 2, "Store the file in the server", false},
  }};
  return elements;
}

// Element::Text1 has the value 1 and so picks the second row. The index is not checked, so the
// argument must be one of the declared elements.
const ElementDesign& designOf(Element element) { return design()[static_cast<std::size_t>(element)]; }

const char* elementName(Element element) { return designOf(element).name; }

const std::array<LineDesign, 11>& designLines() {
  // These coordinates have to move together with the element table. The box around the table
  // choice spans 8040 to 10560, which leaves room for Combo1, whose right edge is 8160 + 2295 =
  // 10455.
  static const std::array<LineDesign, 11> lines = {{
      {120, 120, 10680, 120},  // frame
      {10680, 120, 10680, 7320},
      {120, 7320, 10680, 7320},
      {120, 120, 120, 7320},
      {7920, 120, 7920, 7320},  // work area | command column
      {120, 960, 7920, 960},    // work area dividers
      {120, 3960, 7920, 3960},
      {8040, 240, 10560, 240},  // box around the table choice
      {10560, 240, 10560, 1680},
      {8040, 1680, 10560, 1680},
      {8040, 240, 8040, 1680},
  }};
  return lines;
}

}  // namespace analyser

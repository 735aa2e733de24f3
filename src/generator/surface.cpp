#include "generator/surface.h"

namespace generator {

const char* elementName(Element element) {
  static const char* const names[elementCount] = {
      "Label8", "Label3", "Label1", "Label2",   "Label4",   "Label5",   "Label6",   "Label7",
      "Check1", "Check2", "Text1",  "Command5", "Command4", "Command1", "Command2", "Command3",
  };
  return names[static_cast<int>(element)];
}

}  // namespace generator

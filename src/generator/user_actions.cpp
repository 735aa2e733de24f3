#include "generator/user_actions.h"

namespace generator {

bool clickable(Element element) {
  switch (element) {
    case Element::Check1:
    case Element::Check2:
    case Element::Command1:
    case Element::Command2:
    case Element::Command3:
    case Element::Command4:
    case Element::Command5: return true;
    default: return false;
  }
}

void runClickHandler(ValueReaderActiveX& control, Element element) {
  switch (element) {
    case Element::Check1: control.Check1_Click(); break;
    case Element::Check2: control.Check2_Click(); break;
    case Element::Command1: control.Command1_Click(); break;
    case Element::Command2: control.Command2_Click(); break;
    case Element::Command3: control.Command3_Click(); break;
    case Element::Command4: control.Command4_Click(); break;
    case Element::Command5: control.Command5_Click(); break;
    default: break;
  }
}

bool elementNamed(const std::string& name, Element& element) {
  for (int i = 0; i < elementCount; ++i) {
    if (name == elementName(static_cast<Element>(i))) {
      element = static_cast<Element>(i);
      return true;
    }
  }
  return false;
}

}  // namespace generator

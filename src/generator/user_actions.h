// The handler a user's click on an element runs, for every screen: the
// check boxes and buttons of the control's surface.
#pragma once

#include "generator/surface.h"
#include "generator/value_reader_activex.h"

namespace generator {

// True for the elements a user can click (check boxes and buttons).
bool clickable(Element element);
// Runs the element's click handler; nothing for other elements.
void runClickHandler(ValueReaderActiveX& control, Element element);
// The element named `name` ("Command5"); false when there is none.
bool elementNamed(const std::string& name, Element& element);

}  // namespace generator

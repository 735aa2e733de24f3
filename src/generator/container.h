// The page that holds the control: the controls' common container.
#pragma once

#include "platform/container.h"

namespace generator {

using platform::Container;
using platform::HeadlessContainer;
using platform::MousePointer;

}  // namespace generator

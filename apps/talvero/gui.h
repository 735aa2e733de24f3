// The commands' Qt screen: a QApplication, the generator control's screen
// and its dialogs, for `talvero host --gui` and `talvero generate --gui`.
#pragma once

#include <functional>

#include "host_screen.h"

namespace app {

// Creates the QApplication and a screen, runs `use` with it and returns
// what `use` returns. The platform's message pump delivers Qt's events.
int withGuiScreen(const std::function<int(HostScreen&)>& use);

}  // namespace app

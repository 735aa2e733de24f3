// The commands' Qt screens, for `talvero host --gui`, `talvero generate
// --gui`, `talvero open-url` and `talvero properties`. They live in the
// module talvero-gui.so of the program's modules folder
// (platform/program_module.h), loaded at the first call.
#pragma once

#include <functional>
#include <string>

#include "host_screen.h"
#include "platform/failure.h"

namespace app {

// Creates the QApplication and a screen, runs `use` with it and returns
// what `use` returns. The platform's message pump delivers Qt's events.
// When the screens' module cannot be loaded, says why on stderr and
// returns 1 without running `use`.
int withGuiScreen(const std::function<int(HostScreen&)>& use);

// The property page General on the property bag `path`; the exit status.
// A failure to save goes to `failed`, one to read the bag is thrown as
// platform::Failure; a module that cannot be loaded as for withGuiScreen.
int editProperties(const std::string& path, const std::function<void(const platform::Failure&)>& failed);

}  // namespace app

// vezezivaz gui: the analyser's screen in a window of its own. The screen
// lives in the module vezezivaz-gui.so of the modules folder, loaded only
// by this command: the other commands never load Qt.
#pragma once

#include <optional>
#include <string>

namespace app {

// Opens the screen with the properties kept in the user's configuration
// folder, `host` replacing the kept one for this run; returns when the
// window is closed, with the exit status. When the module cannot be
// loaded, says why on stderr and returns 1.
int screenCommand(const std::optional<std::string>& host);

// The module's entry point, which screenCommand calls.
using ScreenEntry = int(const std::optional<std::string>& host);
inline constexpr const char* kScreenEntry = "vezezivaz_gui_screen";
inline constexpr const char* kGuiModule = "vezezivaz-gui.so";

}  // namespace app

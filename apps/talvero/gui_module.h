// The entry points of talvero-gui.so, the module that holds the program's
// Qt screens. The program loads it from its modules folder when a command
// shows a screen (see gui.h); the headless commands never load Qt.
#pragma once

#include <functional>
#include <string>

#include "host_screen.h"
#include "platform/failure.h"

namespace app {

// Creates the QApplication and a screen, runs `use` with it and returns
// what `use` returns.
using WithGuiScreen = int(const std::function<int(HostScreen&)>& use);
inline constexpr const char* kWithGuiScreen = "talvero_gui_with_screen";

// Opens the property page General on the property bag `path`; OK or Apply
// save the control's properties into it. A failure to read the bag is
// thrown; each failure to save goes to `failed`, and makes the returned
// exit status 1.
using EditProperties = int(const std::string& path, const std::function<void(const platform::Failure&)>& failed);
inline constexpr const char* kEditProperties = "talvero_gui_edit_properties";

inline constexpr const char* kGuiModule = "talvero-gui.so";

}  // namespace app

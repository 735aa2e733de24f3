// Whether a screen can be shown at all. Without a display Qt ends the
// process when the application is created; the programs ask first and say
// what is missing instead.
#pragma once

#include <optional>
#include <string>

namespace ui {

// Empty when Qt has somewhere to show windows: a platform named by
// QT_QPA_PLATFORM, an X display (DISPLAY) or a Wayland one
// (WAYLAND_DISPLAY). Otherwise what the user is to set.
std::optional<std::string> missingDisplay();

}  // namespace ui

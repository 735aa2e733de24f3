/*
 * Looks for a display in the environment alone and opens no connection, so a display that is set
 * but unreachable still counts.
 */
#include "ui/display.h"

#include <cstdlib>

namespace ui {

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts as unset.
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::string> missingDisplay() {
  if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return std::nullopt;
  return std::string("no display to show the screen on: set DISPLAY (or QT_QPA_PLATFORM=offscreen)");
}

}  // namespace ui

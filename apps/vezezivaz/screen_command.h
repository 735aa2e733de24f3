// vezezivaz gui: the analyser's screen in a window of its own.
#pragma once

#include <optional>
#include <string>

namespace app {

// Opens the screen with the properties kept in the user's configuration
// folder, `host` replacing the kept one for this run; returns when the
// window is closed, with the exit status.
int screenCommand(const std::optional<std::string>& host);

}  // namespace app

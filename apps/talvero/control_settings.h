// The generator control's settings for the commands that generate: the
// user's control.properties (or the file of --properties) over the site's
// (platform/site_settings.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/site_settings.h"

namespace app {

inline constexpr const char* kControlSettings = "talvero/control.properties";

// Runs `use` on the settings: `ownFile` in the user's place when given.
// False after telling `command`'s user (on standard error) why the
// settings could not be read or saved; `use` may throw platform::Failure.
bool withControlSettings(const std::string& command, const std::optional<std::string>& ownFile,
                         const std::function<void(platform::SiteSettings&)>& use);

}  // namespace app

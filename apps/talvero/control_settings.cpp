#include "control_settings.h"

#include <cstdio>

#include "platform/failure.h"

namespace app {

bool withControlSettings(const std::string& command, const std::optional<std::string>& ownFile,
                         const std::function<void(platform::SiteSettings&)>& use) {
  try {
    platform::SiteSettings settings =
        ownFile ? platform::SiteSettings(*ownFile, kControlSettings) : platform::SiteSettings(kControlSettings);
    use(settings);
    return true;
  } catch (const platform::Failure& failure) {
    const std::string where = ownFile ? *ownFile : "the settings";
    std::fprintf(stderr, "%s: %s: %s\n", command.c_str(), where.c_str(), failure.what());
    return false;
  }
}

}  // namespace app

// talvero config: each effective setting of the generator control and
// where it comes from, for the administrator of a site.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "control_settings.h"
#include "host_page.h"
#include "platform/command_line.h"
#include "platform/line_escape.h"
#include "platform/message_box.h"

namespace app {

namespace {

const char* const kSynopsis = "[--properties FILE]";

// The properties as the control persists them, in its order.
class ListingBag : public platform::PropertyBag {
 public:
  std::string ReadProperty(const std::string&, const std::string& defaultValue) override { return defaultValue; }
  void WriteProperty(const std::string& name, const std::string& value, const std::string&) override {
    entries.emplace_back(name, value);
  }
  std::vector<std::pair<std::string, std::string>> entries;
};

int configCommand(const std::vector<std::string>& args) {
  std::optional<std::string> ownFile;
  platform::CommandLine line("talvero config", kSynopsis);
  line.describe(
          "Prints each setting of the generator control as the commands that generate\n"
          "take it, and where it comes from: the user's file (or FILE), a site's file\n"
          "under XDG_CONFIG_DIRS (/etc/xdg/talvero/control.properties by default), or\n"
          "the default. A command's options override them all.\n")
      .option("--properties", "FILE", "FILE in place of the user's file",
              [&ownFile](const std::string& value) -> std::optional<std::string> {
                ownFile = value;
                return std::nullopt;
              })
      .epilogue(
          "A line a setting: NAME=VALUE, a tab, then the file it comes from or\n"
          "\"(default)\". Exit status: 0, 1 when a file cannot be read, 2 for a usage\n"
          "error.\n");
  if (std::optional<int> status = line.parse(args)) return *status;

  // The control alone: no Word, no server, no screen.
  platform::ConsoleMessageBox box;
  HostPage page(box);
  ListingBag listing;
  const bool read = withControlSettings("talvero config", ownFile, [&](platform::SiteSettings& settings) {
    page.control().ReadProperties(settings);
    page.control().WriteProperties(listing);
    for (const auto& [name, value] : listing.entries) {
      const std::string source = settings.sourceOf(name);
      std::printf("%s=%s\t%s\n", name.c_str(), platform::escapeLineBreaks(value).c_str(),
                  source.empty() ? "(default)" : source.c_str());
    }
  });
  return read ? 0 : 1;
}

}  // namespace

static const bool registered = registerCommand({"config", std::string("config ") + kSynopsis, configCommand});

}  // namespace app

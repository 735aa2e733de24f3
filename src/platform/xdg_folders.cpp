#include "platform/xdg_folders.h"

#include <cstdlib>

namespace platform {

namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string folderOr(const char* name, const std::string& underHome) {
  const std::string value = variable(name);
  if (isAbsolute(value)) return value;
  return variable("HOME") + underHome;
}

}  // namespace

std::string userConfigHome() { return folderOr("XDG_CONFIG_HOME", "/.config"); }

std::string userStateHome() { return folderOr("XDG_STATE_HOME", "/.local/state"); }

std::vector<std::string> siteConfigFolders() {
  std::vector<std::string> folders;
  const std::string list = variable("XDG_CONFIG_DIRS");
  for (std::string::size_type begin = 0; begin <= list.size();) {
    std::string::size_type end = list.find(':', begin);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(begin, end - begin);
    if (isAbsolute(folder)) folders.push_back(folder);
    begin = end + 1;
  }
  if (folders.empty()) folders.push_back("/etc/xdg");
  return folders;
}

}  // namespace platform

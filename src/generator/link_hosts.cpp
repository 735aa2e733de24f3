#include "generator/link_hosts.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "generator/generation_link.h"
#include "platform/failure.h"
#include "platform/temp_files.h"
#include "platform/xdg_folders.h"

namespace generator {

std::string userConfigFolder() { return platform::userConfigHome() + "/talvero"; }

std::string userPropertiesFile() { return userConfigFolder() + "/control.properties"; }

// Only whole lines that are well-formed URLs count: a line with a carriage
// return, a blank or anything else around its URL trusts nothing.
TrustedHosts::TrustedHosts(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (isWebUrl(line)) hosts_.push_back(line);
  }
}

TrustedHosts TrustedHosts::ofUser() { return TrustedHosts(userConfigFolder() + "/trusted-hosts"); }

bool TrustedHosts::contains(const std::string& host) const {
  return std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end();
}

void TrustedHosts::add(const std::string& host) {
  if (!isWebUrl(host)) throw platform::errors::invalidArgument("not a server to trust: \"" + host + "\"");
  if (contains(host)) return;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (error) throw platform::Failure(76, "Path not found (" + folder.string() + ")");
    ::chmod(folder.c_str(), 0700);
  }
  hosts_.push_back(host);
  std::string text;
  for (const std::string& each : hosts_) text += each + "\n";
  platform::writePrivateFile(path_, text);
}

bool allowLinkHost(const std::string& requested, const std::string& saved, TrustedHosts& trusted,
                   platform::MessageBox& box) {
  if (requested == saved || trusted.contains(requested)) return true;
  const platform::Message question{"Ce lien demande de générer les documents avec le serveur\r\n" + requested +
                                       "\r\nqui n'est pas le vôtre (" + saved +
                                       ").\r\nFaire confiance à ce serveur pour les liens ?",
                                   platform::Buttons::YesNo, platform::Icon::Exclamation, "talvero"};
  if (box.show(question) != platform::Answer::Yes) return false;
  trusted.add(requested);
  return true;
}

}  // namespace generator

// Which value servers links may send the user's documents to. A link names
// a server (generation_link.h); the user's own is the `host` of the
// control's saved properties. Another server is used only once the user has
// agreed to it, and the agreement is remembered, one server a line, in the
// user's configuration folder.
#pragma once

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace generator {

// $XDG_CONFIG_HOME/talvero, else $HOME/.config/talvero.
std::string userConfigFolder();
// The control's properties as the user saved them: control.properties in
// the user's configuration folder.
std::string userPropertiesFile();

class TrustedHosts {
 public:
  // The servers remembered in `path`, one a line: only lines that isWebUrl
  // accepts whole (none when there is no such file).
  explicit TrustedHosts(std::string path);
  // trusted-hosts in the user's configuration folder.
  static TrustedHosts ofUser();

  bool contains(const std::string& host) const;
  // Remembers `host`: the file (mode 0600, its folder 0700) is written at
  // once. Throws platform::Failure when it cannot be, and failure 5 for a
  // host that isWebUrl refuses (it is never written).
  void add(const std::string& host);

 private:
  std::string path_;
  std::vector<std::string> hosts_;
};

// Whether a link may use `requested` when the user's own server is
// `saved`: the same server, one agreed to before, or the user's Yes now to
// the question (then remembered).
bool allowLinkHost(const std::string& requested, const std::string& saved, TrustedHosts& trusted,
                   platform::MessageBox& box);

}  // namespace generator

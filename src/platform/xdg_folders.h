// The folders where a program keeps its files, as the XDG base directory
// rules place them. A variable that is unset, empty or not an absolute path
// counts as unset, and its default applies. Read from the environment at each
// call; thread-safe as long as nobody changes the environment meanwhile.
#pragma once

#include <string>
#include <vector>

namespace platform {

// $XDG_CONFIG_HOME, else $HOME/.config: the user's settings.
std::string userConfigHome();
// The folders of $XDG_CONFIG_DIRS (":" between them), most important first;
// /etc/xdg when none is usable: the site's settings.
std::vector<std::string> siteConfigFolders();
// $XDG_STATE_HOME, else $HOME/.local/state: what a program keeps between
// runs that is not worth a backup (logs, for one).
std::string userStateHome();

}  // namespace platform

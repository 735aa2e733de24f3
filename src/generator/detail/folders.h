// The folder checks of the batch save option, on the one file-system tree
// of the machine: an absolute path lies on the drive "/", a relative path
// names no drive (as on systems with drive letters, where a relative path's
// drive name is empty and no such drive exists).
#pragma once

#include <string>

namespace generator {

bool folderExists(const std::string& path);
// "/" for an absolute path, "" otherwise.
std::string driveName(const std::string& path);
bool driveExists(const std::string& drive);
// Creates the folder `path` itself: its parent must exist (failure 76), and
// the folder must not (failure 58).
void createFolder(const std::string& path);

}  // namespace generator

/*
 * Answers questions about folders and creates them through std::filesystem; the questions give
 * false for a path that cannot be examined, while creation reports its refusals as numbered
 * failures.
 */
#include "generator/detail/folders.h"

#include <filesystem>
#include <system_error>

#include "platform/failure.h"

namespace generator {

namespace fs = std::filesystem;

bool folderExists(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && fs::is_directory(path, ignored);
}

std::string driveName(const std::string& path) { return !path.empty() && path[0] == '/' ? "/" : ""; }

bool driveExists(const std::string& drive) { return folderExists(drive); }

void createFolder(const std::string& path) {
  std::error_code error;
  // symlink_status looks at the link itself, so even a dangling link counts as existing.
  if (fs::exists(fs::symlink_status(path, error))) throw platform::Failure(58, "File already exists (" + path + ")");
  fs::path folder(path);
  // "/a/b/" first becomes "/a/b", so that the parent checked next is "/a".
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing "/"
  if (!folderExists(folder.parent_path().string())) {
    throw platform::Failure(76, "Path not found (" + path + ")");
  }
  if (!fs::create_directory(path, error) || error) {
    throw platform::Failure(75, "Path/File access error (" + path + ": " + error.message() + ")");
  }
}

}  // namespace generator

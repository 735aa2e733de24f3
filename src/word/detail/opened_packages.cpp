/*
 * Keeps package bytes in a map by path and hands them out only while the file's identity is
 * unchanged. A caller takes the identity with FileIdentity::of, asks find, and after a miss reads
 * the file and stores the result with keep.
 */
#include "word/detail/opened_packages.h"

#include <sys/stat.h>

namespace word::detail {

bool FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<FileIdentity> FileIdentity::of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileIdentity identity;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = status.st_size;
  identity.modified = status.st_mtim;
  return identity;
}

const std::string* OpenedPackages::find(const std::string& path, const FileIdentity& identity) const {
  const auto it = entries_.find(path);
  // The pointer leads into the map: clear() invalidates it, and keep() for the same path changes
  // the string behind it.
  return it != entries_.end() && it->second.identity == identity ? &it->second.bytes : nullptr;
}

void OpenedPackages::keep(const std::string& path, const FileIdentity& identity, std::string bytes) {
  // One entry per path: a new identity replaces the outdated bytes.
  entries_.insert_or_assign(path, Entry{identity, std::move(bytes)});
}

}  // namespace word::detail

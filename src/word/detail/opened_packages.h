// The packages an application has opened, kept so that opening the same
// file again (the merger after the scanner, the next object's run) reads
// the package from memory, and a legacy file is converted only once.
//
// An entry is found by the file's path and its identity (device, inode,
// size, modification time): a file replaced or rewritten since is opened
// afresh, as Word would open it again. The bytes are a .docx package's,
// the converted package for a legacy file. The owning application clears
// the cache when it quits. Not thread-safe: used by the application's
// thread.
#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>

namespace word::detail {

struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = 0;
  std::timespec modified{};

  bool operator==(const FileIdentity& other) const;
  // The identity of the file at `path` (symbolic links followed); none when
  // it cannot be stat'ed or is not a regular file.
  static std::optional<FileIdentity> of(const std::string& path);
};

class OpenedPackages {
 public:
  // The bytes kept for `path` when its file is still `identity`; null
  // otherwise.
  const std::string* find(const std::string& path, const FileIdentity& identity) const;
  void keep(const std::string& path, const FileIdentity& identity, std::string bytes);
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    FileIdentity identity;
    std::string bytes;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace word::detail

#include "generator/detail/stamped_names.h"

#include <filesystem>
#include <system_error>

#include "platform/failure.h"

namespace generator {

namespace {

// More stamps than a whole day of runs within one stamp could use.
constexpr int kMostTries = 10000;

// A dangling symbolic link counts as present: writing there would follow it.
// A path that cannot be looked at (a folder without access) is a failure:
// no other stamp would do better.
bool presentOnDisk(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return false;
  if (error) throw platform::Failure(75, "Path/File access error (" + path + ": " + error.message() + ")");
  return true;
}

}  // namespace

std::string StampedNames::take(const std::string& directory, const std::string& prefix, const std::string& extension) {
  if ((directory + prefix + extension).find('\0') != std::string::npos) {
    throw platform::Failure(52, "Bad file name or number (a NUL in a file name)");
  }
  const std::string pattern = directory + '\0' + prefix + '\0' + extension;
  RunStamp stamp = clock_();
  auto last = lastStamp_.find(pattern);
  if (last != lastStamp_.end() && !(last->second < stamp)) stamp = last->second.next();
  const auto nameOf = [&](const RunStamp& s) {
    std::string name = directory;
    name += '/';
    name += prefix;
    name += s.text(decimalPoint_);
    name += extension;
    return name;
  };
  std::string name = nameOf(stamp);
  for (int tries = 1; handedOut_.count(name) != 0 || presentOnDisk(name); ++tries) {
    if (tries == kMostTries) {
      throw platform::Failure(67, "Too many files (" + std::to_string(kMostTries) + " names taken after " + name + ")");
    }
    stamp = stamp.next();
    name = nameOf(stamp);
  }
  handedOut_.insert(name);
  lastStamp_.insert_or_assign(pattern, stamp);
  return name;
}

std::string StampedNames::takeNamed(const std::string& directory, const std::string& name,
                                    const std::string& extension) {
  std::string plain = directory + "/" + name + extension;
  // take() refuses a name holding a NUL before any look at the disk.
  const bool taken = plain.find('\0') != std::string::npos || handedOut_.count(plain) != 0 || presentOnDisk(plain);
  if (taken) return take(directory, name + "-", extension);
  handedOut_.insert(plain);
  return plain;
}

}  // namespace generator

#include "generator/detail/stamped_names.h"

#include <filesystem>
#include <system_error>

namespace generator {

namespace {

// A dangling symbolic link counts as present: writing there would follow it.
bool presentOnDisk(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace

std::string StampedNames::take(const std::string& directory, const std::string& prefix,
                               const std::string& extension) {
  const std::string pattern = directory + '\0' + prefix + '\0' + extension;
  RunStamp stamp = clock_();
  auto last = lastStamp_.find(pattern);
  if (last != lastStamp_.end() && !(last->second < stamp)) stamp = last->second.next();
  std::string name = directory + "/" + prefix + stamp.text(decimalPoint_) + extension;
  while (handedOut_.count(name) != 0 || presentOnDisk(name)) {
    stamp = stamp.next();
    name = directory + "/" + prefix + stamp.text(decimalPoint_) + extension;
  }
  handedOut_.insert(name);
  lastStamp_.insert_or_assign(pattern, stamp);
  return name;
}

std::string StampedNames::takeNamed(const std::string& directory, const std::string& name,
                                    const std::string& extension) {
  const std::string plain = directory + "/" + name + extension;
  if (handedOut_.count(plain) != 0 || presentOnDisk(plain)) return take(directory, name + "-", extension);
  handedOut_.insert(plain);
  return plain;
}

}  // namespace generator

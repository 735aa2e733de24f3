// The temporary directory, and files written readable by their owner alone.
//
// Temporary files hold business data (templates, value documents) in a
// folder that other users may write to, so they are created with mode 0600
// and never written through a symbolic link planted in their place.
#pragma once

#include <string>

namespace platform {

// TEMP when set and not empty, else TMPDIR when set and not empty, else "/tmp".
std::string temporaryDirectory();

// Writes `bytes` to `path`, replacing any regular file of that name; the file
// ends with mode 0600. Refuses (failure 75) a symbolic link or anything that
// is not a regular file at `path`; a missing folder is failure 76, a refused
// access failure 70.
void writePrivateFile(const std::string& path, const std::string& bytes);

// A folder of its own (mode 0700) in the temporary directory, named `prefix`
// and a random suffix; removed with everything in it when the object goes.
// Failure 75 when it cannot be made.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& prefix);
  ~PrivateFolder();
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }
  // `name` inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  void remove();
  std::string path_;
};

// The bytes of the regular file at `path`: failure 53 when there is none,
// 70 when access is refused, 75 for anything else that cannot be read.
std::string readFileBytes(const std::string& path);

}  // namespace platform

// The temporary directory, and files and folders readable by their owner
// alone. Every temporary file or folder of the system is made here.
//
// Temporary files hold business data (templates, value documents) in a
// folder that other users may write to, so they are created with mode 0600
// and never written through a symbolic link planted in their place; private
// folders are made with mode 0700 under a fresh unguessable name.
#pragma once

#include <string>

namespace platform {

// The one rule for the temporary directory: TEMP when set and not empty,
// else TMPDIR when set and not empty, else "/tmp".
std::string temporaryDirectory();

// A fresh folder of its own in temporaryDirectory(), mode 0700, named
// `prefix` and six random characters; removed with everything in it when the
// object goes (a failure to remove is ignored). Fails with 75 when it cannot
// be made. Movable, not copyable; a moved-from object owns nothing.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& prefix);
  ~PrivateFolder();
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  void remove();

  std::string path_;
};

// Writes `bytes` to `path` atomically (atomic_file.h), replacing any regular
// file of that name; the file ends with mode 0600. Refuses (failure 75) a
// symbolic link or anything that is not a regular file at `path`; a missing
// folder is failure 76, a refused access failure 70. A failed write leaves
// the old file as it was.
void writePrivateFile(const std::string& path, const std::string& bytes);

// Writes `bytes` into a new file at `path`, mode 0600, which this call
// creates: whatever is already there (a file, a symbolic link, even a
// dangling one) is failure 58, "File already exists", and is left alone. A
// failed write removes the new file.
void writeNewPrivateFile(const std::string& path, const std::string& bytes);

// The bytes of the regular file at `path`: failure 53 when there is none,
// 70 when access is refused, 75 for anything else that cannot be read.
std::string readFileBytes(const std::string& path);

}  // namespace platform

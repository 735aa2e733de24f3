/*
 * Replaces a file in one step by filling a locked sibling and renaming it over the target.
 * writeFileAtomically checks the folder and the target, clears leftovers of killed writes, then
 * creates, sets the mode, writes, syncs, checks the target again and renames. A Temporary owns the
 * sibling throughout, so a throw at any step after its creation removes it. The lock it holds is
 * what removeStaleTemporaries tests to tell a running write's file from an abandoned one.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/removal_on_interrupt.h"
#include "platform/temp_files.h"
#include "platform/write_calls.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string describe(std::int32_t number, const std::string& path, const std::string& cause) {
  if (number == 76) return "Path not found (" + path + ")";
  if (number == 70) return "Permission denied (" + path + ")";
  return "Path/File access error (" + path + ": " + cause + ")";
}

FileWriteFailure systemFailure(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return FileWriteFailure(76, path, std::strerror(error));
    case EACCES:
    case EPERM:
    case EROFS: return FileWriteFailure(70, path, std::strerror(error));
    default: return FileWriteFailure(75, path, std::strerror(error));
  }
}

// Temporary files of a write are hidden siblings of the target: "." + its
// name + "." + six random characters.
std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }
constexpr std::size_t kRandomPart = 6;

// Compares device and inode, so two spellings of one folder, or a link to it, count as the same.
// When either cannot be read the answer is false.
bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Removes the temporary files of earlier writes of `target` that were killed
// before they could clean up: the user's own regular files that no running
// write holds locked.
void removeStaleTemporaries(const fs::path& folder, const fs::path& target) {
  const std::string prefix = temporaryPrefix(target);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length is checked too, so that a longer target's files are spared: for "a.txt" the
    // prefix ".a.txt." and six characters make 13, while ".a.txt.b.XXXXXX", which belongs to
    // "a.txt.b", has 15.
    if (name.size() != prefix.size() + kRandomPart || name.compare(0, prefix.size(), prefix) != 0) continue;
    // O_NONBLOCK keeps a FIFO of a matching name from blocking the open until a writer comes.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(it->path().c_str());
    }
    ::close(fd);
  }
}

// A file in the shared temporary folder is readable by its owner alone, as
// the other files the system puts there.
mode_t modeFor(FileMode mode, const fs::path& folder, const std::string& path) {
  if (mode == FileMode::Private || sameFile(folder, temporaryDirectory())) return 0600;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // The umask can only be read by setting it, so it is put back at once. A umask of 022 gives a
  // new file 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void requireReplaceable(const std::string& path) {
  struct stat existing {};
  // lstat looks at a link itself, where stat would report the file it points to. A path that does
  // not exist passes.
  if (::lstat(path.c_str(), &existing) != 0) return;
  if (S_ISDIR(existing.st_mode)) throw FileWriteFailure(75, path, "it is a folder");
  if (S_ISLNK(existing.st_mode)) throw FileWriteFailure(75, path, "it is a symbolic link, which is not replaced");
  if (!S_ISREG(existing.st_mode)) throw FileWriteFailure(75, path, "it is not a regular file, which is not replaced");
}

// The temporary file of one write: removed unless it was renamed.
class Temporary {
 public:
  // The members are initialised in the order they are declared, and this relies on it: mkstemp
  // writes the final name into path_, errno is read straight after, and removal_ then gets the
  // finished name.
  Temporary(const fs::path& folder, const fs::path& target)
      : path_((folder / (temporaryPrefix(target) + std::string(kRandomPart, 'X'))).string()),
        fd_(::mkstemp(path_.data())),
        error_(errno),
        removal_(path_) {
    if (fd_ < 0) {
      path_.clear();
      return;
    }
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    // The lock tells a later write that this file is not stale.
    ::flock(fd_, LOCK_EX);
  }
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  bool made() const { return fd_ >= 0; }
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // With the path empty the destructor unlinks nothing; the temporary name no longer exists after
  // the rename.
  void renamed() { path_.clear(); }

 private:
  std::string path_;
  int fd_;
  int error_;  // mkstemp's
  RemovalOnInterrupt removal_;
};

}  // namespace

// The base is initialised first, so describe reads the cause before it is moved into cause_.
FileWriteFailure::FileWriteFailure(std::int32_t number, const std::string& path, std::string cause)
    : Failure(number, describe(number, path, cause)), cause_(std::move(cause)) {}

void writeFileAtomically(const std::string& path, const std::string& bytes, FileMode mode) {
  const fs::path target(path);
  // A bare file name has an empty parent path, which is no folder, so the current one stands in.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw FileWriteFailure(76, path, "the folder does not exist");
  requireReplaceable(path);
  removeStaleTemporaries(folder, target);

  Temporary file(folder, target);
  if (!file.made()) throw systemFailure(file.error(), path);
  // mkstemp makes the file with mode 0600; the final mode is set on the descriptor, where the
  // umask does not apply.
  if (::fchmod(file.fd(), modeFor(mode, folder, path)) != 0) throw systemFailure(errno, path);
  if (const int error = writeAllBytes(file.fd(), bytes); error != 0) throw systemFailure(error, path);
  // Synced before the rename, so that a crash cannot leave the target's name on a file whose bytes
  // never reached the disk.
  if (writeCalls().fsync(file.fd()) != 0) throw systemFailure(errno, path);
  requireReplaceable(path);
  if (writeCalls().rename(file.path().c_str(), path.c_str()) != 0) throw systemFailure(errno, path);
  file.renamed();
}

}  // namespace platform

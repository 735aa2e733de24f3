/*
 * Finds the temporary directory, makes self-removing private folders, and reads and writes whole
 * files, turning system errors into numbered Failures. PrivateFolder owns its folder through
 * path_, where an empty path means it owns none. Descriptors opened here are closed by a guard
 * object, also when an exception passes; replacing an existing file is left to
 * writeFileAtomically.
 */
#include "platform/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/failure.h"
#include "platform/write_calls.h"

namespace platform {

namespace {

// An empty variable counts as unset; used as a folder, it would put temporary paths directly under
// "/".
const char* nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

Failure openFailure(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Failure(76, "Path not found (" + path + ")");
    case EACCES:
    case EPERM:
    case EROFS: return Failure(70, "Permission denied (" + path + ")");
    case ELOOP: return Failure(75, "Path/File access error (" + path + " is a symbolic link)");
    default: return Failure(75, "Path/File access error (" + path + ": " + std::strerror(error) + ")");
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string temporaryDirectory() {
  if (const char* temp = nonEmptyVariable("TEMP")) return temp;
  if (const char* tmpdir = nonEmptyVariable("TMPDIR")) return tmpdir;
  return "/tmp";
}

PrivateFolder::PrivateFolder(const std::string& prefix) {
  // mkdtemp writes the chosen name over the six X's in place, so pattern itself becomes the path.
  std::string pattern = temporaryDirectory() + "/" + prefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw Failure(75, "Path/File access error (no private folder " + pattern + ": " + std::strerror(errno) + ")");
  }
  path_ = std::move(pattern);
}

PrivateFolder::~PrivateFolder() { remove(); }

// exchange leaves the source's path empty, so its destructor removes nothing; a plain string move
// does not promise an empty source.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void PrivateFolder::remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void writePrivateFile(const std::string& path, const std::string& bytes) {
  writeFileAtomically(path, bytes, FileMode::Private);
}

void writeNewPrivateFile(const std::string& path, const std::string& bytes) {
  // O_EXCL makes the check for an existing name and the creation one step, so no file or link can
  // appear in between.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) throw Failure(58, "File already exists (" + path + ")");
    throw openFailure(errno, path);
  }
  Descriptor file(fd);
  if (const int error = writeAllBytes(fd, bytes); error != 0) {
    ::unlink(path.c_str());
    throw Failure(75, "Path/File access error (" + path + ": " + std::strerror(error) + ")");
  }
}

std::string readFileBytes(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, before fstat can refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw errors::fileNotFound(path);
    throw openFailure(errno, path);
  }
  Descriptor file(fd);
  struct stat info {};
  // fstat asks about the opened descriptor, so the file checked is the file read even if the path
  // is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    throw Failure(75, "Path/File access error (" + path + " is not a regular file)");
  }
  // Read straight into the result, sized for the whole file; a file that
  // grows meanwhile is read on to its end.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    // A full buffer must grow before the read, since asking for 0 bytes would return 0 and look
    // like the end. The extra byte avoids this for an unchanged file: 10 bytes get a buffer of 11,
    // a full first read leaves room for 1 and the next returns 0.
    if (size == bytes.size()) bytes.resize(2 * bytes.size());
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(75, "Path/File access error (" + path + ": " + std::strerror(errno) + ")");
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace platform

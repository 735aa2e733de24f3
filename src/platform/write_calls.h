// The system calls through which files are written (atomic_file.h), so that
// tests can make them fail: a write that fails, comes up short or finds the
// disk full, an fsync or a rename that fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform {

struct WriteCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;
};

// The calls the calling thread writes files with: the system's own unless a
// ScopedWriteCalls replaced them.
const WriteCalls& writeCalls();

// Writes all of `bytes` to `fd` through writeCalls(), going on after a
// short write or EINTR. Returns 0, or the errno of the write that failed
// (EIO for a write that wrote nothing).
int writeAllBytes(int fd, std::string_view bytes);

// Replaces, for the calling thread and while it lives, the calls given in
// `calls` (those left empty stay the system's). For tests; scopes nest.
class ScopedWriteCalls {
 public:
  explicit ScopedWriteCalls(WriteCalls calls);
  ~ScopedWriteCalls();
  ScopedWriteCalls(const ScopedWriteCalls&) = delete;
  ScopedWriteCalls& operator=(const ScopedWriteCalls&) = delete;

 private:
  const WriteCalls* previous_;
  WriteCalls calls_;
};

}  // namespace platform

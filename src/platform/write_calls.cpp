#include "platform/write_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

const WriteCalls& systemCalls() {
  static const WriteCalls calls{
      [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](const char* from, const char* to) { return std::rename(from, to); },
  };
  return calls;
}

thread_local const WriteCalls* current = nullptr;

}  // namespace

const WriteCalls& writeCalls() { return current != nullptr ? *current : systemCalls(); }

int writeAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = writeCalls().write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

ScopedWriteCalls::ScopedWriteCalls(WriteCalls calls) : previous_(current), calls_(std::move(calls)) {
  const WriteCalls& outer = writeCalls();
  if (!calls_.write) calls_.write = outer.write;
  if (!calls_.fsync) calls_.fsync = outer.fsync;
  if (!calls_.rename) calls_.rename = outer.rename;
  current = &calls_;
}

ScopedWriteCalls::~ScopedWriteCalls() { current = previous_; }

}  // namespace platform

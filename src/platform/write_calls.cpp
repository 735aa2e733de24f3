#include "platform/write_calls.h"

#include <unistd.h>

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

ScopedWriteCalls::ScopedWriteCalls(WriteCalls calls) : previous_(current), calls_(std::move(calls)) {
  const WriteCalls& outer = writeCalls();
  if (!calls_.write) calls_.write = outer.write;
  if (!calls_.fsync) calls_.fsync = outer.fsync;
  if (!calls_.rename) calls_.rename = outer.rename;
  current = &calls_;
}

ScopedWriteCalls::~ScopedWriteCalls() { current = previous_; }

}  // namespace platform

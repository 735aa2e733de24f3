// Files that must not outlive an interrupted process: a half-written
// temporary file is removed when SIGINT or SIGTERM arrives.
//
//   platform::RemovalOnInterrupt guard(temporaryPath);
//   ... write, rename ...   // the guard forgets the path when it goes
//
// On the first guard the process's SIGINT and SIGTERM handlers are replaced
// by one that removes every guarded path and then does what the previous
// handler did: the default action (the process ends by the signal), nothing
// when it was ignored, or the previous function. Guards may be made and
// dropped on any thread; at most kSlots paths are guarded at once, beyond
// which a guard protects nothing (its path is only removed by its owner).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class RemovalOnInterrupt {
 public:
  static constexpr std::size_t kSlots = 16;

  explicit RemovalOnInterrupt(const std::string& path);
  // Puts the handler in place now, as the first guard would; for code that
  // replaces the handlers for a while and must find this one to restore.
  static void installHandlers();
  ~RemovalOnInterrupt();
  RemovalOnInterrupt(const RemovalOnInterrupt&) = delete;
  RemovalOnInterrupt& operator=(const RemovalOnInterrupt&) = delete;

 private:
  int slot_;  // -1: every slot was taken
};

}  // namespace platform

#include "platform/removal_on_interrupt.h"

#include <linux/limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// A slot is claimed (Busy) while its path is copied in, then Armed; the
// handler removes only Armed paths, so it never reads a half-copied one.
enum State : int { Free, Busy, Armed };

struct Slot {
  std::atomic<int> state{Free};
  char path[PATH_MAX]{};
};

Slot slots[RemovalOnInterrupt::kSlots];
struct sigaction previousInt;
struct sigaction previousTerm;

void passOn(int signal, const struct sigaction& previous) {
  if (previous.sa_flags & SA_SIGINFO) {
    // Such a handler expects details the kernel gave us; none are passed on.
    previous.sa_sigaction(signal, nullptr, nullptr);
  } else if (previous.sa_handler == SIG_IGN) {
    return;
  } else if (previous.sa_handler == SIG_DFL) {
    ::sigaction(signal, &previous, nullptr);
    ::raise(signal);
  } else {
    previous.sa_handler(signal);
  }
}

void onInterrupt(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.state.load() == Armed) ::unlink(slot.path);
  }
  passOn(signal, signal == SIGINT ? previousInt : previousTerm);
  errno = savedErrno;
}

void installOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
  });
}

int claimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < RemovalOnInterrupt::kSlots; ++i) {
    int expected = Free;
    if (slots[i].state.compare_exchange_strong(expected, Busy)) {
      std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
      slots[i].state.store(Armed);
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

void RemovalOnInterrupt::installHandlers() { installOnce(); }

RemovalOnInterrupt::RemovalOnInterrupt(const std::string& path) {
  installOnce();
  slot_ = claimSlot(path);
}

RemovalOnInterrupt::~RemovalOnInterrupt() {
  if (slot_ >= 0) slots[slot_].state.store(Free);
}

}  // namespace platform

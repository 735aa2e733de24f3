#include "platform/interruption.h"

#include <atomic>
#include <csignal>

#include "platform/message_pump.h"
#include "platform/removal_on_interrupt.h"

namespace platform {

namespace {

std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

Interruption* active = nullptr;
struct sigaction previousInt;
struct sigaction previousTerm;

void onSignal(int) { signalled.store(true); }

// Pump sources cannot be removed, so one source serves every Interruption
// in turn.
void addPumpSourceOnce() {
  static const bool added = [] {
    addPumpSource([] {
      if (active != nullptr && signalled.load()) active->requested();
    });
    return true;
  }();
  (void)added;
}

}  // namespace

Interruption::Interruption(std::function<void()> onRequest) : onRequest_(std::move(onRequest)) {
  addPumpSourceOnce();
  // Installed first, the removal of half-written files would run under this
  // handler and take a file that is still being written, since the process
  // goes on.
  RemovalOnInterrupt::installHandlers();
  signalled.store(false);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &previousInt);
  ::sigaction(SIGTERM, &action, &previousTerm);
  active = this;
}

Interruption::~Interruption() {
  active = nullptr;
  ::sigaction(SIGINT, &previousInt, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
}

bool Interruption::requested() {
  if (!signalled.load()) return false;
  if (!delivered_) {
    delivered_ = true;
    if (onRequest_) onRequest_();
  }
  return true;
}

}  // namespace platform

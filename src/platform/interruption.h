// Ctrl-C and SIGTERM as a request to stop, for work that ends cleanly after
// its current step instead of dying in the middle of it.
//
//   platform::Interruption interruption([&] { stopAfterThisStep(); });
//   ... long work that pumps messages or checks interruption.requested() ...
//
// While an Interruption lives, SIGINT and SIGTERM only set its flag; the
// handlers in place before (RemovalOnInterrupt's among them) come back when
// it goes. `onRequest` runs once, on the owner thread: from the next pump of
// the message queue after the signal (platform/message_pump.h), or from
// requested(). One
// Interruption at a time; make and drop it on the owner thread.
#pragma once

#include <functional>

namespace platform {

class Interruption {
 public:
  explicit Interruption(std::function<void()> onRequest);
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // A signal arrived since this Interruption was made; the first time it is
  // seen, onRequest runs first.
  bool requested();

 private:
  std::function<void()> onRequest_;
  bool delivered_ = false;
};

}  // namespace platform

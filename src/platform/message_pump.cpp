#include "platform/message_pump.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {
std::mutex& queueMutex() {
  static std::mutex mutex;
  return mutex;
}
std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> pending;
  return pending;
}
// Touched by the owner thread only.
std::vector<std::function<void()>>& sources() {
  static std::vector<std::function<void()>> all;
  return all;
}
}  // namespace

void postMessage(std::function<void()> message) {
  std::lock_guard<std::mutex> lock(queueMutex());
  queue().push_back(std::move(message));
}

int pumpMessages() {
  std::deque<std::function<void()>> pending;
  {
    std::lock_guard<std::mutex> lock(queueMutex());
    pending.swap(queue());
  }
  for (auto& message : pending) message();
  for (auto& source : sources()) source();
  return static_cast<int>(pending.size());
}

void addPumpSource(std::function<void()> source) { sources().push_back(std::move(source)); }

void sleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform

#include "platform/message_pump.h"

#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "platform/mutex.h"

namespace platform {

namespace {
// Messages posted from any thread, taken by the owner thread's pump.
struct PostedMessages {
  Mutex mutex;
  std::deque<std::function<void()>> pending GUARDED_BY(mutex);
};
PostedMessages& posted() {
  static PostedMessages messages;
  return messages;
}
// Touched by the owner thread only.
std::vector<std::function<void()>>& sources() {
  static std::vector<std::function<void()>> all;
  return all;
}
}  // namespace

void postMessage(std::function<void()> message) {
  PostedMessages& messages = posted();
  MutexLock lock(messages.mutex);
  messages.pending.push_back(std::move(message));
}

int pumpMessages() {
  std::deque<std::function<void()>> pending;
  {
    PostedMessages& messages = posted();
    MutexLock lock(messages.mutex);
    pending.swap(messages.pending);
  }
  for (auto& message : pending) message();
  for (auto& source : sources()) source();
  return static_cast<int>(pending.size());
}

void addPumpSource(std::function<void()> source) { sources().push_back(std::move(source)); }

void sleepMilliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform

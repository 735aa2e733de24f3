// A mutex and its scoped lock that clang's thread-safety analysis knows
// (platform/thread_annotations.h): members declared GUARDED_BY(mutex_) are
// then checked at every use. Same cost and semantics as std::mutex and
// std::unique_lock, which they wrap.
//
// A condition is awaited with an explicit loop, so the analysis sees the
// guarded members read with the lock held (it does not follow a predicate
// lambda):
//
//   platform::MutexLock lock(mutex_);
//   while (queue_.empty()) lock.wait(changed_);
//
// Thread safety: a Mutex is shared by the threads it serialises; a
// MutexLock belongs to the thread that made it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

namespace platform {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds the mutex from construction to destruction, except between an
// unlock() and the next lock(), and while wait() waits.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void lock() ACQUIRE() { lock_.lock(); }
  void unlock() RELEASE() { lock_.unlock(); }

  // Releases the mutex until `condition` is notified (or wakes spuriously),
  // then holds it again.
  void wait(std::condition_variable& condition) { condition.wait(lock_); }
  // The same, returning std::cv_status::timeout once `deadline` has passed.
  template <class Clock, class Duration>
  std::cv_status waitUntil(std::condition_variable& condition,
                           const std::chrono::time_point<Clock, Duration>& deadline) {
    return condition.wait_until(lock_, deadline);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace platform

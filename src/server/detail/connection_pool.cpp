/*
 * Hands out the read connection returned last and opens another when none is idle.
 */
#include "server/detail/connection_pool.h"

namespace valueserver {

ConnectionPool::Lease ConnectionPool::lease() {
  {
    platform::MutexLock lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<ReadConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  // Opened after the lock is released, so a slow open does not hold up other threads.
  return Lease(*this, std::make_unique<ReadConnection>(path_));
}

void ConnectionPool::giveBack(std::unique_ptr<ReadConnection> connection) {
  platform::MutexLock lock(mutex_);
  idle_.push_back(std::move(connection));
}

}  // namespace valueserver

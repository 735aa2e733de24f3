// Read connections shared by the server's threads: each exchange leases one
// and gives it back, so schemas and prepared statements outlive a request.
// Grows to the number of exchanges running at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "server/read_connection.h"

namespace valueserver {

class ConnectionPool {
 public:
  explicit ConnectionPool(std::string path) : path_(std::move(path)) {}

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<ReadConnection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    ~Lease() { pool_.giveBack(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ReadConnection& operator*() { return *connection_; }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<ReadConnection> connection_;
  };

  // An idle connection, or a new one (which may fail as Database does).
  Lease lease() EXCLUDES(mutex_);

 private:
  void giveBack(std::unique_ptr<ReadConnection> connection) EXCLUDES(mutex_);

  std::string path_;
  platform::Mutex mutex_;
  std::vector<std::unique_ptr<ReadConnection>> idle_ GUARDED_BY(mutex_);
};

}  // namespace valueserver

// What the generator's benchmarks stand on: the reference server on a fresh
// demo database of a given number of orders, in a private folder that is
// also the run's TEMP. The server answers from construction until stop() or
// destruction; the folder goes with the object.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/temp_files.h"
#include "server/demo_database.h"
#include "server/value_server.h"

namespace bench {

class DemoBench {
 public:
  DemoBench(const char* prefix, int orders)
      : folder_(prefix), server_(prepare(folder_.path(), orders)), oids_(valueserver::demoOrderIds(orders)) {
    server_.start();
  }

  const std::string& dir() const { return folder_.path(); }
  std::string url() const { return server_.url(); }
  const std::vector<std::string>& oids() const { return oids_; }
  // The first `count` ids at most, for a warm-up.
  std::vector<std::string> firstOids(int count) const {
    return {oids_.begin(), oids_.begin() + std::min<std::ptrdiff_t>(count, static_cast<std::ptrdiff_t>(oids_.size()))};
  }
  void stop() { server_.stop(); }

 private:
  static valueserver::ServerOptions prepare(const std::string& dir, int orders) {
    ::setenv("TEMP", dir.c_str(), 1);
    valueserver::initDemo(dir + "/demo.db", orders);
    valueserver::ServerOptions options;
    options.port = 0;
    options.database = dir + "/demo.db";
    return options;
  }

  platform::PrivateFolder folder_;
  valueserver::ValueServer server_;
  std::vector<std::string> oids_;
};

}  // namespace bench

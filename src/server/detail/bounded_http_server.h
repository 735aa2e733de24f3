// An HTTP server that clients reading or writing slowly cannot exhaust.
//
// A connection gets a worker thread only once its request head (and a body
// of up to 64 KiB, whole) has arrived: until then it waits in one gate
// thread, within the bounds of ConnectionLimits, and a connection that
// comes when every slot is taken pushes out the one that has waited longest
// for its head, so that clients trickling their heads cannot keep others
// out. The routes and the other settings are httplib::Server's.
//
// Only value_server.cpp includes this header (the HTTP library is a private
// dependency of the server).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include "server/detail/connection_limits.h"

namespace valueserver {

class BoundedHttpServer : public httplib::Server {
 public:
  explicit BoundedHttpServer(const ConnectionLimits& limits);
  // Stops listening, closes every connection and waits for the workers.
  ~BoundedHttpServer() override;

  // Binds to `host`:`port` (0: a free port) without sharing the port with
  // another listener (no SO_REUSEPORT); returns the port bound, or -1 with
  // errno set.
  int bindExclusively(const std::string& host, int port);
  // Stops listening and closes every connection.
  void shutdown();

 private:
  class Gate;
  // Called on the listening thread for every accepted connection: hands it
  // to the gate, or refuses it.
  bool process_and_close_socket(socket_t sock) override;
  // On a worker: answers the connection's next request, then gives it back
  // to the gate or closes it.
  void serve(int fd);

  ConnectionLimits limits_;
  std::unique_ptr<Gate> gate_;
  std::unique_ptr<httplib::ThreadPool> workers_;
  std::atomic<bool> shutDown_{false};
  int listening_ = -1;  // the socket bindExclusively bound
};

}  // namespace valueserver

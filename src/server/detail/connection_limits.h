// How long and how many: the bounds that keep slow or numerous clients from
// exhausting the value server.
#pragma once

#include <chrono>
#include <cstddef>

namespace valueserver {

struct ConnectionLimits {
  // Threads answering requests; a request gets one only once it has come in.
  std::size_t workers = 8;
  // Connections open at once. One more takes the slot of the connection that
  // has waited longest for its request head (closed, told 503 when it had
  // begun one); when every open connection is being answered, the new one
  // is answered 503 and closed.
  std::size_t maxConnections = 256;
  // From the connection (or the end of the previous request) to the end of
  // the request head; beyond it the connection is closed (408 when part of
  // a request had come).
  std::chrono::milliseconds headTimeout{10'000};
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idleTimeout{5'000};
  // From the end of the head to the end of the body.
  std::chrono::milliseconds bodyTimeout{60'000};
  // For each write of a reply to make progress.
  std::chrono::milliseconds writeTimeout{30'000};
};

}  // namespace valueserver

// Small raw-socket HTTP peers on 127.0.0.1 for tests of the transfer
// components and their callers: a canned reply (recording each request),
// one that stalls, one that resets the connection, and faulty ones.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Reply: sends the reply and closes. Stall: reads the request, never answers.
// Reset: resets the connection at once. ResetAfterHead: sends the reply's
// head, then resets. Trickle: sends the reply one byte every 100 ms.
// Flood: after the reply (a head), sends bytes until the client goes.
enum class Behaviour { Reply, Stall, Reset, ResetAfterHead, Trickle, Flood };

struct PeerAnswer {
  Behaviour behaviour;
  std::string reply;  // for Reply: the whole response, head and body
};

// Accepts connections on a free loopback port and answers each as told:
// the k-th connection gets the k-th answer, the last answer repeating.
class RawPeer {
 public:
  explicit RawPeer(Behaviour behaviour, std::string reply = {})
      : RawPeer(std::vector<PeerAnswer>{{behaviour, std::move(reply)}}) {}
  explicit RawPeer(std::vector<PeerAnswer> answers) : answers_(std::move(answers)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawPeer() {
    stop_ = true;
    thread_.join();
    for (int client : held_) close(client);
    close(listener_);
  }

  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // The last request received, head and body.
  std::string request() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.empty() ? std::string() : requests_.back();
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // From the next connection on, every one gets `answer`.
  void answerFromNowOn(PeerAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = {std::move(answer)};
    requests_.clear();
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      int client = accept(listener_, nullptr, nullptr);
      if (client >= 0) answer(client);
    }
  }

  // Reads the head and a Content-Length body.
  std::string readRequest(int client) {
    std::string text;
    char buffer[4096];
    while (text.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t head = text.find("\r\n\r\n") + 4;
    std::size_t length = 0;
    std::size_t at = text.find("Content-Length: ");
    if (at != std::string::npos && at < head) length = std::stoul(text.substr(at + 16));
    while (text.size() < head + length) {
      ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  void answer(int client) {
    std::string text = readRequest(client);
    PeerAnswer answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answer = answers_[std::min(requests_.size(), answers_.size() - 1)];
      requests_.push_back(text);
    }
    const auto& [behaviour, reply] = answer;
    if (behaviour == Behaviour::Stall) {
      held_.push_back(client);
      return;
    }
    if (behaviour == Behaviour::ResetAfterHead) {
      send(client, reply.data(), reply.find("\r\n\r\n") + 4, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } else if (behaviour == Behaviour::Trickle) {
      for (std::size_t at = 0; at < reply.size() && !stop_; ++at) {
        if (send(client, reply.data() + at, 1, MSG_NOSIGNAL) < 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    } else if (behaviour == Behaviour::Flood) {
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      const std::string block(64 * 1024, 'x');
      while (!stop_ && send(client, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
      }
    }
    if (behaviour == Behaviour::Reset || behaviour == Behaviour::ResetAfterHead) {
      linger abort{1, 0};
      setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else if (behaviour == Behaviour::Reply) {
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      shutdown(client, SHUT_WR);
    }
    close(client);
  }

  std::vector<PeerAnswer> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> held_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

inline std::string httpReply(const std::string& status, const std::string& body, const std::string& headers = {}) {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         headers + "\r\n" + body;
}

// A port nobody listens on: bound, then released.
inline int closedPort() {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

}  // namespace testsupport

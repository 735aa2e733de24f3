#include "server/detail/bounded_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "platform/mutex.h"

namespace valueserver {

namespace {

using Clock = std::chrono::steady_clock;

// A request head longer than the HTTP library reads is let through, to be
// refused there; a body up to kWholeBody is waited for before a worker
// takes the request.
constexpr std::size_t kLongestHead = CPPHTTPLIB_HEADER_MAX_LENGTH + CPPHTTPLIB_REQUEST_URI_MAX_LENGTH;
constexpr std::size_t kWholeBody = std::size_t{64} * 1024;
constexpr int kListenBacklog = 1024;
constexpr std::size_t kTrimAfter = std::size_t{1024} * 1024;

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits for `events` on `fd` until `deadline`; false on a time-out.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0 && Clock::now() >= deadline) return false;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void sendAndClose(int fd, std::string_view reply) {
  if (!reply.empty()) (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
}

constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 20\r\n"
    "Connection: close\r\n\r\nToo many connections";
constexpr std::string_view kHeadTooSlow =
    "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 31\r\n"
    "Connection: close\r\n\r\nThe request did not come in time";

// Where the value of the header `name` ("\r\nname:", lower case) begins
// in `head`; npos when it has none.
std::size_t headerValue(std::string_view head, std::string_view name) {
  auto it = std::search(head.begin(), head.end(), name.begin(), name.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  if (it == head.end()) return std::string_view::npos;
  std::size_t at = static_cast<std::size_t>(it - head.begin()) + name.size();
  while (at < head.size() && head[at] == ' ') ++at;
  return at;
}

// The value of Content-Length in `head`, 0 when it has none. A client that
// asks to be told to go on (Expect: 100-continue) sends no body before it
// is told, so its body is not waited for.
std::size_t contentLength(std::string_view head) {
  const std::size_t expect = headerValue(head, "\r\nexpect:");
  if (expect != std::string_view::npos && head.substr(expect, 3) == "100") return 0;
  std::size_t at = headerValue(head, "\r\ncontent-length:");
  if (at == std::string_view::npos) return 0;
  std::size_t length = 0;
  for (; at < head.size() && head[at] >= '0' && head[at] <= '9'; ++at) {
    length = std::min<std::size_t>(length * 10 + static_cast<std::size_t>(head[at] - '0'), kWholeBody);
  }
  return length;
}

// Whether a part of a request waits on `fd`; the gate may not have looked yet.
bool hasInput(int fd) {
  char byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

enum class Arrival { Incomplete, Complete, Closed };

// Whether the request at the front of `fd`'s input has come in far enough
// for a worker, read without taking it from the socket.
Arrival arrival(int fd, std::size_t& seen) {
  static thread_local std::string buffer(kLongestHead + kWholeBody, '\0');
  const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
  if (n == 0) return Arrival::Closed;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Arrival::Incomplete : Arrival::Closed;
  seen = static_cast<std::size_t>(n);
  const std::string_view input(buffer.data(), seen);
  const std::size_t headEnd = input.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return seen >= kLongestHead ? Arrival::Complete : Arrival::Incomplete;
  const std::size_t wanted = headEnd + 4 + contentLength(input.substr(0, headEnd + 2));
  return seen >= wanted ? Arrival::Complete : Arrival::Incomplete;
}

// One request's reading and writing, each bounded in time.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(int fd, Clock::time_point readDeadline, std::chrono::milliseconds writeTimeout)
      : fd_(fd), readDeadline_(readDeadline), writeTimeout_(writeTimeout) {}

  bool is_readable() const override { return waitFor(fd_, POLLIN, readDeadline_); }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    for (;;) {
      const ssize_t n = ::recv(fd_, ptr, size, 0);
      if (n >= 0) {
        bytesRead_ += static_cast<std::size_t>(n);
        return n;
      }
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd_, POLLIN, readDeadline_)) {
        cutShort_ = true;
        return -1;
      }
    }
  }

  // A read failed or came too late: what follows on the connection is not
  // the start of a request.
  bool cutShort() const { return cutShort_; }
  std::size_t bytesRead() const { return bytesRead_; }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd_, POLLOUT, Clock::now() + writeTimeout_)) {
        return -1;
      }
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  template <class Query>
  void address(Query query, std::string& ip, int& port) const {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (query(fd_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = "";
    if (storage.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (storage.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  int fd_;
  Clock::time_point readDeadline_;
  std::chrono::milliseconds writeTimeout_;
  bool cutShort_ = false;
  std::size_t bytesRead_ = 0;
};

// Runs the listener's task at once, on its own thread: handing a connection
// to the gate never blocks.
class InlineQueue : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

}  // namespace

// The connections waiting for their next request, watched by one thread.
class BoundedHttpServer::Gate {
 public:
  using Ready = std::function<void(int fd)>;

  Gate(std::size_t maxConnections, Ready ready)
      : maxConnections_(maxConnections),
        ready_(std::move(ready)),
        epoll_(::epoll_create1(EPOLL_CLOEXEC)),
        wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    thread_ = std::thread([this] { watch(); });
  }

  ~Gate() {
    stop();
    ::close(epoll_);
    ::close(wake_);
  }

  // A new connection. When every slot is taken, the connection that has
  // waited longest for its request gives up its slot; false when none is
  // waiting (every connection is being answered). Called on the listening
  // thread only.
  bool admit() EXCLUDES(mutex_) {
    if (open_.fetch_add(1) < maxConnections_) return true;
    open_.fetch_sub(1);
    if (!closeLongestWaiting()) return false;
    open_.fetch_add(1);
    return true;
  }

  // Watches `fd` until its next request has come in, for at most `timeout`.
  void wait(int fd, std::chrono::milliseconds timeout) EXCLUDES(mutex_) {
    {
      platform::MutexLock lock(mutex_);
      if (stopping_) {
        closeConnection(fd);
        return;
      }
      const Clock::time_point now = Clock::now();
      waiting_[fd] = {now, now + timeout, 0};
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.fd = fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    notify();  // the nearest deadline may have changed
  }

  // A connection a worker is reading or answering.
  void busy(int fd, bool on) EXCLUDES(mutex_) {
    platform::MutexLock lock(mutex_);
    if (on) busy_.insert(fd);
    else busy_.erase(fd);
  }

  // Counted out first, so that a client who sees the close can connect again.
  void closeConnection(int fd, std::string_view reply = {}) {
    open_.fetch_sub(1);
    sendAndClose(fd, reply);
  }

  bool stopping() EXCLUDES(mutex_) {
    platform::MutexLock lock(mutex_);
    return stopping_;
  }

  // Closes the waiting connections and cuts the busy ones short.
  void stop() EXCLUDES(mutex_) {
    {
      platform::MutexLock lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      for (int fd : busy_) ::shutdown(fd, SHUT_RDWR);
    }
    notify();
    thread_.join();
    platform::MutexLock lock(mutex_);
    for (const auto& [fd, waiting] : waiting_) closeConnection(fd);
    waiting_.clear();
  }

 private:
  struct Waiting {
    Clock::time_point since;
    Clock::time_point deadline;
    std::size_t seen = 0;  // bytes of the request already in
  };

  void notify() {
    const std::uint64_t one = 1;
    (void)::write(wake_, &one, sizeof one);
  }

  void watch() EXCLUDES(mutex_) {
    epoll_event events[64];
    for (;;) {
      const int count = ::epoll_wait(epoll_, events, 64, nearestDeadline());
      std::vector<int> ready;
      {
        platform::MutexLock lock(mutex_);
        if (stopping_) return;
        for (int i = 0; i < count; ++i) {
          const int fd = events[i].data.fd;
          if (fd == wake_) {
            std::uint64_t drained;
            (void)::read(wake_, &drained, sizeof drained);
            continue;
          }
          auto found = waiting_.find(fd);
          if (found == waiting_.end()) continue;
          const Arrival state = arrival(fd, found->second.seen);
          if (state == Arrival::Incomplete) continue;
          release(found);
          if (state == Arrival::Closed) closeConnection(fd);
          else ready.push_back(fd);
        }
        expire();
      }
      for (int fd : ready) ready_(fd);
    }
  }

  void release(std::map<int, Waiting>::iterator at) REQUIRES(mutex_) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, at->first, nullptr);
    waiting_.erase(at);
  }

  void expire() REQUIRES(mutex_) {
    const Clock::time_point now = Clock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      auto next = std::next(it);
      if (it->second.deadline <= now) {
        const int fd = it->first;
        const bool partial = it->second.seen > 0;
        release(it);
        closeConnection(fd, partial ? kHeadTooSlow : std::string_view());
      }
      it = next;
    }
  }

  // A client that had begun its request is told why it is cut off.
  bool closeLongestWaiting() EXCLUDES(mutex_) {
    platform::MutexLock lock(mutex_);
    if (waiting_.empty()) return false;
    auto longest = std::min_element(waiting_.begin(), waiting_.end(),
                                    [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
    const int fd = longest->first;
    release(longest);
    closeConnection(fd, hasInput(fd) ? kTooManyConnections : std::string_view());
    return true;
  }

  int nearestDeadline() EXCLUDES(mutex_) {
    platform::MutexLock lock(mutex_);
    if (waiting_.empty()) return -1;
    Clock::time_point nearest = Clock::time_point::max();
    for (const auto& [fd, waiting] : waiting_) nearest = std::min(nearest, waiting.deadline);
    return millisecondsUntil(nearest) + 1;
  }

  const std::size_t maxConnections_;
  const Ready ready_;
  const int epoll_;
  const int wake_;
  std::atomic<std::size_t> open_{0};
  platform::Mutex mutex_;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::map<int, Waiting> waiting_ GUARDED_BY(mutex_);
  std::set<int> busy_ GUARDED_BY(mutex_);
  std::thread thread_;
};

BoundedHttpServer::BoundedHttpServer(const ConnectionLimits& limits)
    : limits_(limits), workers_(std::make_unique<httplib::ThreadPool>(std::max<std::size_t>(limits.workers, 1))) {
  gate_ =
      std::make_unique<Gate>(limits.maxConnections, [this](int fd) { workers_->enqueue([this, fd] { serve(fd); }); });
  new_task_queue = [] { return new InlineQueue; };
}

BoundedHttpServer::~BoundedHttpServer() { shutdown(); }

int BoundedHttpServer::bindExclusively(const std::string& host, int port) {
  // SO_REUSEADDR alone lets a restarted server bind while old connections
  // linger, yet never next to a listener that still runs.
  set_socket_options([this](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening_ = sock;
  });
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  // The HTTP library's queue of 5 unaccepted connections would refuse a
  // burst in the kernel, before the gate can choose whom to let go.
  if (bound >= 0) ::listen(listening_, kListenBacklog);
  return bound;
}

void BoundedHttpServer::shutdown() {
  if (shutDown_.exchange(true)) return;
  stop();
  gate_->stop();
  workers_->shutdown();
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
  if (!gate_->admit()) {
    sendAndClose(sock, kTooManyConnections);
    return false;
  }
  ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // replies go out in several writes
  gate_->wait(sock, limits_.headTimeout);
  return true;
}

void BoundedHttpServer::serve(int fd) {
  if (gate_->stopping()) return gate_->closeConnection(fd);
  gate_->busy(fd, true);
  DeadlineStream stream(fd, Clock::now() + limits_.bodyTimeout, limits_.writeTimeout);
  bool closed = false;
  const bool answered = process_request(stream, false, closed, nullptr);
  gate_->busy(fd, false);
  // The request, its answer and whatever its handler made are freed; after a
  // large one that is megabytes the allocator would otherwise keep.
  if (stream.bytesRead() >= kTrimAfter) ::malloc_trim(0);
  if (!answered || closed || stream.cutShort() || gate_->stopping()) return gate_->closeConnection(fd);
  gate_->wait(fd, limits_.idleTimeout);
}

}  // namespace valueserver

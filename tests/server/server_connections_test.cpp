// Slow, idle and numerous clients against the server's connection limits,
// over raw sockets on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "demo_server.h"
#include "platform/failure.h"

using testing::HasSubstr;
using testing::StartsWith;
using namespace std::chrono_literals;

namespace {

// A client connection that sends what it is told and reads what comes back.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval wait{10, 0};  // a reply that never comes fails the test, not the suite
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  // Whether the server has closed the connection (or answered it), without waiting.
  bool closedByPeer() {
    char byte;
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
  }
  bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }
  // What the server sent first (after at most 10 s of silence).
  std::string readSome() {
    char buffer[4096];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }
  // Everything until the server closes (or 10 s of silence).
  std::string readAll() {
    std::string reply;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
      reply.append(buffer, static_cast<std::size_t>(got));
    return reply;
  }

 private:
  int fd_;
  bool connected_ = false;
};

const std::string kTableList = "GET /Corvane-dev/ValueParser HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// A server whose limits are those of `adjust`, from 2 workers.
std::unique_ptr<testsupport::DemoServer> serverWith(const std::function<void(valueserver::ConnectionLimits&)>& adjust) {
  return std::make_unique<testsupport::DemoServer>(16 << 20, [&](valueserver::ServerOptions& options) {
    options.limits.workers = 2;
    adjust(options.limits);
  });
}

TEST(ServerConnections, ClientsTricklingTheirHeadsLeaveTheWorkersToOthers) {
  auto server = serverWith([](auto&) {});
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 20; ++i) slow.push_back(std::make_unique<RawClient>(server->port()));
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    const std::string head = "GET /Corvane-dev/ValueParser HTTP/1.1\r\nHost: x\r\n";
    for (std::size_t at = 0; !done && at < head.size(); ++at) {
      for (auto& client : slow) client->send(head.substr(at, 1));
      std::this_thread::sleep_for(100ms);
    }
  });
  for (int i = 0; i < 5; ++i) {
    templating::XmlHttpRequest request;
    request.setTimeout(5);
    request.open("GET", server->host() + "/ValueParser");
    request.send();
    EXPECT_EQ(request.status(), 200);
    EXPECT_THAT(request.responseText(), HasSubstr("Order"));
  }
  done = true;
  trickle.join();
}

TEST(ServerConnections, AHeadThatDoesNotComeInTimeIsAnswered408AndClosed) {
  auto server = serverWith([](auto& limits) { limits.headTimeout = 300ms; });
  RawClient partial(server->port());
  ASSERT_TRUE(partial.send("GET /Corvane-dev/ValueParser HTTP/1.1\r\nHost: x\r\n"));
  EXPECT_THAT(partial.readAll(), StartsWith("HTTP/1.1 408 "));
  RawClient silent(server->port());
  EXPECT_EQ(silent.readAll(), "") << "a connection that sent nothing is closed without a word";
}

TEST(ServerConnections, ABodyThatDoesNotComeInTimeFreesItsWorker) {
  auto server = serverWith([](auto& limits) {
    limits.workers = 1;
    limits.bodyTimeout = 300ms;
  });
  RawClient uploader(server->port());
  ASSERT_TRUE(uploader.send("POST /Corvane-dev/ValueParser HTTP/1.1\r\nHost: x\r\nContent-Length: 200000\r\n\r\n" +
                            std::string(70000, 'x')));
  uploader.readAll();
  RawClient next(server->port());
  ASSERT_TRUE(next.send(kTableList));
  EXPECT_THAT(next.readAll(), StartsWith("HTTP/1.1 200 "));
}

TEST(ServerConnections, ANewConnectionTakesTheSlotOfTheOneWaitingLongest) {
  auto server = serverWith([](auto& limits) { limits.maxConnections = 3; });
  RawClient oldest(server->port());
  ASSERT_TRUE(oldest.send("GET /Corvane-dev/ValueParser HTTP/1.1\r\n"));
  RawClient second(server->port());
  RawClient third(server->port());
  RawClient newcomer(server->port());
  ASSERT_TRUE(newcomer.send(kTableList));
  EXPECT_THAT(newcomer.readAll(), StartsWith("HTTP/1.1 200 "));
  EXPECT_THAT(oldest.readAll(), StartsWith("HTTP/1.1 503 ")) << "it had begun its request";
  ASSERT_TRUE(third.send(kTableList));
  EXPECT_THAT(third.readAll(), StartsWith("HTTP/1.1 200 ")) << "a later connection keeps its slot";
}

TEST(ServerConnections, WhenEveryConnectionIsBeingAnsweredANewOneIsAnswered503) {
  auto server = serverWith([](auto& limits) {
    limits.maxConnections = 1;
    limits.bodyTimeout = 2s;
  });
  {
    // Told to send its body, the uploader holds a worker and its slot.
    RawClient uploader(server->port());
    ASSERT_TRUE(
        uploader.send("POST /Corvane-dev/ValueParser HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n"
                      "Expect: 100-continue\r\n\r\n"));
    ASSERT_THAT(uploader.readSome(), StartsWith("HTTP/1.1 100 Continue"));
    RawClient another(server->port());
    ASSERT_TRUE(another.send(kTableList));
    EXPECT_THAT(another.readAll(), StartsWith("HTTP/1.1 503 "));
  }
  // The server sees the close in its own time: on a loaded machine that can
  // take a while, so the admission is awaited rather than timed.
  std::string reply;
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
    RawClient later(server->port());
    ASSERT_TRUE(later.send(kTableList));
    reply = later.readAll();
    if (!reply.starts_with("HTTP/1.1 503 ")) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_THAT(reply, StartsWith("HTTP/1.1 200 "));
}

// 300 connections from one client, each sending a byte of a head that never
// ends every 100 ms and connecting again as soon as it is closed.
class Trickle {
 public:
  Trickle(int port, std::size_t connections) : port_(port) {
    for (std::size_t i = 0; i < connections; ++i) clients_.push_back(std::make_unique<RawClient>(port_));
    thread_ = std::thread([this] { run(); });
  }
  ~Trickle() {
    done_ = true;
    thread_.join();
  }
  std::size_t reconnections() const { return reconnections_; }

 private:
  void run() {
    const std::string head = "GET /Corvane-dev/ValueParser HTTP/1.1\r\nX-Slow: ";
    for (std::size_t at = 0; !done_; ++at) {
      for (auto& client : clients_) {
        if (client->closedByPeer() || !client->send(head.substr(at % head.size(), 1))) {
          client = std::make_unique<RawClient>(port_);
          ++reconnections_;
        }
      }
      std::this_thread::sleep_for(100ms);
    }
  }

  int port_;
  std::vector<std::unique_ptr<RawClient>> clients_;
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> reconnections_{0};
  std::thread thread_;
};

TEST(ServerConnections, ATrickleOfMoreConnectionsThanSlotsLeavesOtherClientsServed) {
  testsupport::DemoServer server;  // the default limits: 256 connections
  Trickle trickle(server.port(), 300);
  std::this_thread::sleep_for(300ms);
  constexpr int kProbes = 200;
  int served = 0;
  for (int i = 0; i < kProbes; ++i) {
    try {
      templating::XmlHttpRequest request;
      request.setTimeout(5);
      request.open("GET", server.host() + "/ValueParser");
      request.send();
      if (request.status() == 200 && request.responseText().find("Order") != std::string::npos) ++served;
    } catch (const platform::Failure&) {
    }
    std::this_thread::sleep_for(20ms);
  }
  const double share = 100.0 * served / kProbes;
  std::printf("slow-loris: %d of %d probes served (%.1f %%) beside 300 trickling connections (%zu reconnections)\n",
              served, kProbes, share, trickle.reconnections());
  RecordProperty("probes_served_percent", std::to_string(share));
  EXPECT_GE(share, 99.0);
}

TEST(ServerConnections, AClientWaitingToBeToldToSendItsBodyIsTold) {
  auto server = serverWith([](auto&) {});
  RawClient client(server->port());
  ASSERT_TRUE(
      client.send("POST /Corvane-dev/ValueReader HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\n"
                  "Content-Length: 200000\r\nExpect: 100-continue\r\n\r\n"));
  EXPECT_THAT(client.readSome(), StartsWith("HTTP/1.1 100 Continue"));
}

TEST(ServerConnections, KeptAliveConnectionsAnswerRequestAfterRequest) {
  auto server = serverWith([](auto& limits) { limits.workers = 1; });
  RawClient client(server->port());
  const std::string keepAlive = "GET /Corvane-dev/ValueParser HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_TRUE(client.send(keepAlive + keepAlive + kTableList));
  const std::string replies = client.readAll();
  std::size_t count = 0;
  for (std::size_t at = replies.find("HTTP/1.1 200 "); at != std::string::npos;
       at = replies.find("HTTP/1.1 200 ", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << replies;
}

TEST(ServerConnections, APortAnotherServerListensOnFailsTheStart) {
  testsupport::DemoServer first;
  valueserver::ServerOptions options;
  options.port = first.port();
  options.database = first.database();
  valueserver::ValueServer second(options);
  try {
    second.start();
    FAIL() << "a second server shares port " << first.port();
  } catch (const platform::Failure& failure) {
    EXPECT_THAT(failure.description(), HasSubstr("in use by another program"));
  }
  EXPECT_THAT(first.get("/ValueParser").body, HasSubstr("Order"));
}

}  // namespace

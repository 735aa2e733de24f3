// The talvero-server program: usage, the demo database, serving on a free
// port until it is told to stop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "docx_builder.h"
#include "process.h"

namespace {

using testsupport::Outcome;

Outcome runServer(const std::vector<std::string>& args) { return testsupport::runProgram(TALVERO_SERVER_BINARY, args); }

// The whole reply to one GET on 127.0.0.1, read until the server closes.
std::string httpGet(int port, const std::string& path) {
  int peer = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  send(peer, request.data(), request.size(), 0);
  std::string reply;
  char buffer[4096];
  while (ssize_t got = recv(peer, buffer, sizeof buffer, 0)) {
    if (got < 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  close(peer);
  return reply;
}

TEST(ServerProgram, ExplainsItselfAndRefusesBadArguments) {
  Outcome help = runServer({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, testing::HasSubstr("--init-demo DB"));
  EXPECT_EQ(runServer({}).status, 2);
  EXPECT_EQ(runServer({"--port", "70000", "--db", "x.db"}).status, 2);
  EXPECT_EQ(runServer({"--base", "nope/", "--db", "x.db"}).status, 2);
  EXPECT_EQ(runServer({"--db", "/nonexistent/x.db", "--port", "0"}).status, 1);
}

TEST(ServerProgram, ServesTheDemoDatabaseOnAFreePortUntilTerminated) {
  testsupport::TempDir dir;
  std::string db = dir / "demo.db";
  EXPECT_EQ(runServer({"--init-demo", db}).status, 0);
  EXPECT_EQ(runServer({"--init-demo", db}).status, 1);  // never overwrites

  testsupport::RunningProgram server(TALVERO_SERVER_BINARY, {"--db", db, "--port", "0"});
  const std::string first = server.readLine();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(first, match, std::regex("listening on (http://127\\.0\\.0\\.1:([0-9]+)/Corvane-dev)")))
      << first;

  std::string reply = httpGet(std::stoi(match[2].str()), "/Corvane-dev/ValueParser");
  EXPECT_THAT(reply, testing::StartsWith("HTTP/1.1 200"));
  EXPECT_THAT(reply, testing::EndsWith("\r\n\r\nORDOrders#CLIClients#LINOrder lines"));

  EXPECT_EQ(server.terminate(), 0);
}

}  // namespace

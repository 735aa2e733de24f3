// The talvero-server program: usage, the demo database, serving on a free
// port until it is told to stop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "docx_builder.h"
#include "process.h"

namespace {

using testsupport::Outcome;

// Starts the talvero-server binary as a child process and judges it from outside: exit statuses,
// printed text, raw HTTP replies and resident memory. Runs that end by themselves go through
// runServer. Tests that need a live server give it port 0, read the port the system chose from its
// first output line, and send requests with httpExchange. ServingProgram bundles those steps in
// the order they need: demo database, process, port. Its port stays 0 when the start failed, so
// tests assert a positive port before they upload.
Outcome runServer(const std::vector<std::string>& args) { return testsupport::runProgram(TALVERO_SERVER_BINARY, args); }

// The whole reply to one request on 127.0.0.1, read until the server closes.
std::string httpExchange(int port, const std::string& method, const std::string& path, const std::string& body = {}) {
  int peer = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
  // Connection: close makes the server end the connection after its reply, and that end is what
  // stops the receive loop below. On a connection kept alive the loop would go on waiting.
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n" + body;
  // send may take only part of the data, which is usual with bodies of many megabytes, so each
  // pass goes on from where the last one ended. MSG_NOSIGNAL turns a peer's early close into an
  // error return instead of a SIGPIPE that would end the test program. After such a break the
  // reply is still read, as a refusal may come before the whole body is sent.
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(peer, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  char buffer[4096];
  // Zero is the peer's orderly close and ends the loop; a negative count is an error, and what has
  // arrived so far is still returned.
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
  // 70000 is above 65535, the highest TCP port, so this is a usage error with status 2.
  EXPECT_EQ(runServer({"--port", "70000", "--db", "x.db"}).status, 2);
  EXPECT_EQ(runServer({"--base", "nope/", "--db", "x.db"}).status, 2);
  // These arguments are well formed and the database cannot be opened, hence status 1 and not 2.
  EXPECT_EQ(runServer({"--db", "/nonexistent/x.db", "--port", "0"}).status, 1);
}

// The administrator's manual page names every option the program takes.
TEST(ServerProgram, TheManualPageNamesEveryOption) {
  const std::string page = testsupport::readFile(std::string(TALVERO_MANUAL_PAGES) + "/talvero-server.8");
  const std::string help = runServer({"--help"}).out;
  const std::regex option("--[a-z][a-z-]*");
  // The iterator points into the help text, so that must stay a named string while the loop runs.
  // An option such as --init-demo matches whole and is sought in the page as \-\-init\-demo.
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
    if (it->str() == "--help") continue;
    // roff writes each "-" of an option as "\-".
    EXPECT_THAT(page, testing::HasSubstr(std::regex_replace(it->str(), std::regex("-"), "\\-"))) << it->str();
  }
}

TEST(ServerProgram, ServesTheDemoDatabaseOnAFreePortUntilTerminated) {
  testsupport::TempDir dir;
  std::string db = dir / "demo.db";
  EXPECT_EQ(runServer({"--init-demo", db}).status, 0);
  EXPECT_EQ(runServer({"--init-demo", db}).status, 1);  // never overwrites

  testsupport::RunningProgram server(TALVERO_SERVER_BINARY, {"--db", db, "--port", "0"});
  const std::string first = server.readLine();
  std::smatch match;
  // Group 2 is the port alone. The assertion must stop the test on a mismatch, because stoi below
  // would throw on an empty match.
  ASSERT_TRUE(std::regex_search(first, match, std::regex("listening on (http://127\\.0\\.0\\.1:([0-9]+)/Corvane-dev)")))
      << first;

  std::string reply = httpExchange(std::stoi(match[2].str()), "GET", "/Corvane-dev/ValueParser");
  EXPECT_THAT(reply, testing::StartsWith("HTTP/1.1 200"));
  // The blank line that ends the headers is part of the expected ending, so the list must be the
  // whole body, with nothing before it.
  EXPECT_THAT(reply, testing::EndsWith("\r\n\r\nORDOrders#CLIClients#LINOrder lines"));

  EXPECT_EQ(server.terminate(), 0);
}

// The program on a fresh demo database, with `options` besides.
class ServingProgram {
 public:
  explicit ServingProgram(std::vector<std::string> options = {}) {
    const std::string db = dir_ / "demo.db";
    // The database has to exist before the server is started on it.
    runServer({"--init-demo", db});
    std::vector<std::string> args = {"--db", db, "--port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    server_ = std::make_unique<testsupport::RunningProgram>(TALVERO_SERVER_BINARY, args);
    std::smatch match;
    const std::string first = server_->readLine();
    if (std::regex_search(first, match, std::regex("port ([0-9]+)"))) port_ = std::stoi(match[1].str());
  }
  ~ServingProgram() { server_->terminate(); }

  int port() const { return port_; }
  std::string upload(const std::string& code, const std::string& bytes) const {
    return httpExchange(port_, "POST", "/Corvane-dev/UploadDocument?ObjSql=" + code, bytes);
  }
  // Resident memory, in bytes.
  long resident() const {
    std::ifstream status("/proc/" + std::to_string(server_->pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
      // The kernel gives this value in kB: "VmRSS: 2048 kB" becomes 2048 * 1024 = 2097152. stol
      // skips the blanks before the number and stops at the unit.
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    }
    return -1;
  }

 private:
  // Declared before server_ so that it is destroyed after it: the directory must outlast the
  // process whose database it holds.
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::RunningProgram> server_;
  int port_ = 0;
};

std::string noise(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // Unsigned overflow wraps by definition, so a seed gives the same bytes on every run. Bits 16 to
  // 23 are taken because the low bits of such a generator repeat quickly. Seed 0 gives 12345 and
  // then 3554416254, hence the bytes 0x00 and 0xDC.
  for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}

TEST(ServerProgram, ABodyThatOnlyBeginsLikeALegacyTemplateIsRefused) {
  ServingProgram server;
  ASSERT_GT(server.port(), 0);
  for (const std::string& signature : {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), std::string("{\\rtf1 ")}) {
    EXPECT_THAT(server.upload("ORD", signature + noise(1 << 20, 7)), testing::StartsWith("HTTP/1.1 415 "));
  }
  // The counterpart: a real .doc is accepted, so the refusals above do not come from turning away
  // the whole format.
  const std::string doc = testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures/merge_template.doc");
  EXPECT_THAT(server.upload("ORD", doc), testing::StartsWith("HTTP/1.1 200 "));
}

TEST(ServerProgram, TheStorageQuotaIsASetting) {
  std::string small;
  {
    testsupport::TempDir dir;
    testsupport::writeDocx(dir / "t.docx", testsupport::p("$$Line:Product$$"));
    small = testsupport::readFile(dir / "t.docx");
  }
  // One byte more than a single copy: a file of 2,000 bytes gets a quota of 2,001, so the first
  // upload fits and the second, at 4,000 in all, does not.
  ServingProgram server({"--table-quota", std::to_string(small.size() + 1)});
  EXPECT_THAT(server.upload("LIN", small), testing::StartsWith("HTTP/1.1 200 "));
  const std::string beyond = server.upload("LIN", small);
  EXPECT_THAT(beyond, testing::StartsWith("HTTP/1.1 507 "));
  EXPECT_THAT(beyond, testing::HasSubstr("Storage quota exceeded"));
  EXPECT_EQ(runServer({"--db", "x.db", "--quota", "lots"}).status, 2);
}

// The largest template the server takes: nearly the 16 MiB of a body, in
// 10,000 entries, none of which compresses.
std::string largestTemplate() {
  testsupport::TempDir dir;
  std::map<std::string, std::string> parts;
  // The payload alone is 9,990 * 1,540 = 15,384,600 bytes, and the zip headers bring it over 15
  // MiB. Change either number only with the size limits asserted in the memory test in mind.
  for (unsigned i = 0; i < 9'990; ++i) parts["word/media/part" + std::to_string(i) + ".bin"] = noise(1'540, i);
  testsupport::writeDocx(dir / "large.docx", testsupport::p("$$Order:Number$$"), parts);
  return testsupport::readFile(dir / "large.docx");
}

// A 14 MB package of 150,000 entries, which the server refuses.
std::string packageOfManyEntries() {
  testsupport::TempDir dir;
  std::map<std::string, std::string> parts;
  // An empty entry still costs a local and a central zip header, 30 and 46 bytes, each with the
  // name: 92 bytes for m/100000.
  for (unsigned i = 0; i < 150'000; ++i) parts["m/" + std::to_string(i)] = "";
  testsupport::writeDocx(dir / "many.docx", testsupport::p("x"), parts);
  return testsupport::readFile(dir / "many.docx");
}

TEST(ServerProgram, MemoryAfterTwentyOfTheLargestUploadsStaysNearItsStart) {
  const std::string largest = largestTemplate();
  ASSERT_GT(largest.size(), 15u << 20);
  ASSERT_LE(largest.size(), 16u << 20);
  const std::string many = packageOfManyEntries();
#ifdef __SANITIZE_ADDRESS__
  // AddressSanitizer's allocator keeps what is freed in a quarantine of its
  // own: the bound is on what the server holds, so it gives memory back at once.
  const char* asan = std::getenv("ASAN_OPTIONS");
  ::setenv(
      "ASAN_OPTIONS",
      ((asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=0:allocator_release_to_os_interval_ms=0").c_str(),
      1);
#endif
  // Started only now because a child process takes its environment when it starts.
  ServingProgram server;
  ASSERT_GT(server.port(), 0);
  const long start = server.resident();
  for (int i = 0; i < 17; ++i) {
    ASSERT_THAT(server.upload("ORD", many), testing::StartsWith("HTTP/1.1 415 "));
  }
  const char* codes[] = {"ORD", "CLI", "LIN"};
  for (int i = 0; i < 20; ++i) ASSERT_THAT(server.upload(codes[i % 3], largest), testing::StartsWith("HTTP/1.1 200 "));
  const long after = server.resident();
  std::printf(
      "server memory: %.1f MB at its start, %.1f MB after 17 refused uploads of %.1f MB (150,000 entries) "
      "and 20 stored ones of %.1f MB\n",
      static_cast<double>(start) / 1e6, static_cast<double>(after) / 1e6, static_cast<double>(many.size()) / 1e6,
      static_cast<double>(largest.size()) / 1e6);
  // Twenty uploads of over 15 MiB come to more than 300 MB, so a server that kept each body in
  // memory would go far past this bound.
  EXPECT_LT(after - start, 50'000'000L);
}

}  // namespace

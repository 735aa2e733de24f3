// talvero-server: the reference value server on a SQLite database.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/failure.h"
#include "platform/message_pump.h"
#include "platform/version.h"
#include "server/database.h"
#include "server/demo_database.h"
#include "server/template_store.h"
#include "server/value_server.h"
#include "word/package_check.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

// A whole number from 0 to 65535 (a port, a count of demo orders).
bool parseSmallNumber(const std::string& text, int& number) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
  number = static_cast<int>(value);
  return true;
}

// A count of bytes, in decimal digits only.
bool parseBytes(const std::string& text, std::uint64_t& bytes) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  bytes = std::stoull(text);
  return true;
}

// The storage quota's options, each a count of bytes.
platform::CommandLine::Take quotaOption(std::uint64_t& bytes, const char* name) {
  return [&bytes, name](const std::string& value) -> std::optional<std::string> {
    if (!parseBytes(value, bytes)) return std::string(name) + " wants a number of bytes";
    return std::nullopt;
  };
}

int serve(const valueserver::ServerOptions& options) {
  valueserver::ValueServer server(options);
  // Before the line that tells the port: a stop asked for as soon as it is
  // read is a clean stop.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  int port = server.start();
  std::printf("talvero-server: listening on %s (port %d)\n", server.url().c_str(), port);
  std::fflush(stdout);
  while (!stopRequested) platform::sleepMilliseconds(50);
  server.stop();
  return 0;
}

// The stored templates, a line each: id, table code, bytes and date, tab
// between them.
int listTemplates(const std::string& database) {
  valueserver::Database db(database, valueserver::Database::Mode::ReadOnly);
  valueserver::TemplateStore store(db);
  store.check();
  for (const valueserver::StoredTemplate& stored : store.templateList()) {
    std::printf("%s\t%s\t%zu\t%s\n", stored.id.c_str(), stored.code.c_str(), stored.bytes, stored.stored.c_str());
  }
  return 0;
}

int run(const std::vector<std::string>& args) {
  valueserver::ServerOptions options;
  // Only what the generator's engine opens is stored: a template that cannot
  // be opened would fail every later generation.
  options.checkPackage = [](const std::string& bytes) { word::checkPackage("uploaded.docx", bytes); };
  std::string demo;
  bool templates = false;
  int orders = valueserver::kDemoOrders;
  bool version = false;
  platform::CommandLine line("talvero-server",
                             "--db DB [--bind ADDRESS] [--port PORT] [--base PATH]\n"
                             "       talvero-server --db DB --templates\n"
                             "       talvero-server --init-demo DB [--orders N]");
  line.describe(
          "Answers the value server's exchanges (templates, values, table list,\n"
          "verification, upload) from the SQLite database DB.\n")
      .option("--db", "DB", "the database to serve (make one with --init-demo)", options.database)
      .option("--bind", "ADDRESS", "address to listen on (default 127.0.0.1)", options.bind)
      .option("--port", "PORT", "port to listen on (default 8080; 0 picks a free one)",
              [&options](const std::string& value) -> std::optional<std::string> {
                if (!parseSmallNumber(value, options.port)) return "--port wants a number from 0 to 65535";
                return std::nullopt;
              })
      .option("--base", "PATH", "base path of every exchange (default /Corvane-dev)",
              [&options](const std::string& value) -> std::optional<std::string> {
                if (!value.empty() && (value.front() != '/' || value.back() == '/')) {
                  return "--base wants a path that starts with / and does not end with one, or nothing";
                }
                options.base = value;
                return std::nullopt;
              })
      .option("--quota", "BYTES",
              "the most bytes all stored templates may take (default 1073741824); beyond it an upload gets 507",
              quotaOption(options.quota.totalBytes, "--quota"))
      .option("--table-quota", "BYTES", "the most bytes the templates of one table may take (default 268435456)",
              quotaOption(options.quota.tableBytes, "--table-quota"))
      .flag("--templates",
            "list the templates stored in DB, a line each: id, table code,\n"
            "bytes and date (UTC), a tab between them, and exit",
            templates)
      .option("--init-demo", "DB", "create the demo database DB (which must not exist) and exit", demo)
      .option("--orders", "N", "with --init-demo: the number of orders (default 4)",
              [&orders](const std::string& value) -> std::optional<std::string> {
                if (!parseSmallNumber(value, orders) || orders < 1) return "--orders wants a number from 1 to 65535";
                return std::nullopt;
              })
      .flag("--version", "print the version and exit", version);
  if (std::optional<int> status = line.parse(args)) return *status;
  if (version) {
    std::fputs(platform::versionText("talvero-server").c_str(), stdout);
    return 0;
  }
  if (orders != valueserver::kDemoOrders && demo.empty()) return line.usageError("--orders needs --init-demo");
  if (!demo.empty()) {
    valueserver::initDemo(demo, orders);
    std::printf("talvero-server: demo database written to %s\n", demo.c_str());
    return 0;
  }
  if (options.database.empty()) return line.usageError("--db is required");
  if (templates) return listTemplates(options.database);
  return serve(options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (...) {
    platform::Failure failure = platform::asFailure(std::current_exception());
    std::fprintf(stderr, "talvero-server: %d : %s\n", failure.number(), failure.description().c_str());
    return 1;
  }
}

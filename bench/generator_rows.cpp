// The product's path over the peers' template: one whole `talvero generate`
// (a process that downloads the template from the reference server on
// loopback, scans it, asks for the values, merges and saves) beside one whole
// `talvero merge` of the same value document, for an order of 1,000, 10,000
// and 30,000 table rows. The generation may cost at most 1.15 times the merge
// plus the server's own time for the exchange (the template's download and
// the value request, timed alone in this process).
//
//   bench_generator_rows TEMPLATE [ROWS...]   (TEMPLATE: the peers' templates/ours.docx)
//
// The database is the demo one with what the peers' template names: 50
// fields Doc:Field01..Field50 and two totals reached through a Doc column of
// the order, and the Line columns Name, Price and Code. Runs of the two
// commands alternate; each figure is the best of 9 (the
// machine may be shared). Both documents are
// checked: every row there, no keyword left.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "platform/temp_files.h"
#include "server/database.h"
#include "server/demo_database.h"
#include "server/value_server.h"
#include "template/internet_transfer.h"
#include "template/xml_http_request.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFields = 50;
constexpr int kRepeats = 9;
constexpr double kTarget = 1.15;
const char* const kTemplateId = "0000000000000901";

// The peers' template's data for one order of `rows` lines, its id returned.
std::string addBenchOrder(const std::string& database, const std::string& templatePath, int rows) {
  valueserver::Database db(database, valueserver::Database::Mode::ReadWrite);
  std::string fields;
  for (int i = 1; i <= kFields; ++i) fields += ", Field" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " TEXT";
  db.execute("CREATE TABLE Doc (Id TEXT PRIMARY KEY" + fields +
             ", TotalQty TEXT, TotalAmount TEXT);"
             "ALTER TABLE \"Order\" ADD COLUMN Doc TEXT REFERENCES Doc(Id);"
             "ALTER TABLE Line ADD COLUMN Name TEXT; ALTER TABLE Line ADD COLUMN Price TEXT;"
             "ALTER TABLE Line ADD COLUMN Code TEXT;");
  const std::string oid = "0000000000500000";
  valueserver::Transaction transaction(db);
  long long totalQty = 0;
  double totalAmount = 0;
  auto qtyOf = [](int i) { return static_cast<long long>((i * 7) % 100 + 1); };
  auto unitOf = [](int i) { return ((i * 37) % 10000) / 100.0; };
  for (int i = 0; i < rows; ++i) {
    totalQty += qtyOf(i);
    totalAmount += static_cast<double>(qtyOf(i)) * unitOf(i);
  }
  std::string placeholders = "?";
  for (int i = 0; i < kFields + 2; ++i) placeholders += ", ?";
  valueserver::Statement doc = db.prepare("INSERT INTO Doc VALUES (" + placeholders + ")");
  doc.bind(1, oid);
  for (int i = 1; i <= kFields; ++i) doc.bind(i + 1, "Value " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.2f", totalAmount);
  doc.bind(kFields + 2, std::to_string(totalQty)).bind(kFields + 3, std::string_view(amount));
  doc.step();
  db.prepare(
        "INSERT INTO \"Order\" (Id, Client, Number, Date, Total, Doc) "
        "VALUES (?, '0000000000000001', 'BENCH', '01/01/2024', 0.0, ?)")
      .bind(1, oid)
      .bind(2, oid)
      .step();
  valueserver::Statement line = db.prepare(
      "INSERT INTO Line (Id, \"Order\", Number, Product, Qty, Amount, Name, Price, Code) "
      "VALUES (?, ?, ?, 'bench', ?, 0.0, ?, ?, ?)");
  for (int i = 0; i < rows; ++i) {
    char id[32], name[32], price[32], code[32];
    std::snprintf(id, sizeof id, "%016d", 9000000 + i);
    std::snprintf(name, sizeof name, "Item %05d", i);
    std::snprintf(price, sizeof price, "%.2f", unitOf(i));
    std::snprintf(code, sizeof code, "C%03d", i % 1000);
    line.bind(1, std::string_view(id)).bind(2, oid).bind(3, static_cast<long long>(i + 1)).bind(4, qtyOf(i));
    line.bind(5, std::string_view(name)).bind(6, std::string_view(price)).bind(7, std::string_view(code));
    line.step();
    line.reset();
  }
  db.prepare("INSERT INTO templates (id, code, name, bytes) VALUES (?, 'ORD', 'bench rows', ?)")
      .bind(1, kTemplateId)
      .bindBlob(2, platform::readFileBytes(templatePath))
      .step();
  transaction.commit();
  return oid;
}

// Runs `args` with standard output into `out` (or nowhere) and the rest of
// the environment as it is but TEMP; its wall time in seconds, or a negative
// one when it failed.
double timedRun(const std::vector<std::string>& args, const std::string& temp, const std::string& out = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables{"TEMP=" + temp};
  for (char** variable = environ; *variable; ++variable) {
    if (std::string(*variable).rfind("TEMP=", 0) != 0) variables.emplace_back(*variable);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct Figures {
  double generate = 0, merge = 0, exchange = 0;
  bool failed = false;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Both documents hold every row, and no keyword is left.
bool holdsEveryRow(const fs::path& docx, int rows) {
  const std::string text = testsupport::visibleText(docx);
  return occurrences(text, "Item ") == static_cast<std::size_t>(rows) && occurrences(text, "$$") == 0;
}

void checkDocuments(const std::string& dir, int rows, Figures& figures) {
  int generated = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.path().filename().string().starts_with("Order")) continue;
    ++generated;
    if (!holdsEveryRow(entry.path(), rows)) figures.failed = true;
  }
  if (generated != 1 || !holdsEveryRow(fs::path(dir) / "merged.docx", rows)) figures.failed = true;
}

double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// What the generation's process asks of the server, done by this process:
// the template's download and the value request, the reply left unparsed.
double exchangeSeconds(const std::string& host, const std::string& request, std::string* reply) {
  const auto start = Clock::now();
  templating::InternetTransfer transfer;
  transfer.OpenURL(host + "/ValueReader?mid=" + kTemplateId, templating::InternetTransfer::icByteArray);
  templating::XmlHttpRequest post;
  post.open("POST", host + "/ValueReader", false);
  post.setRequestHeader("Content-Type", "text/xml");
  post.send(request);
  if (reply) *reply = post.responseText();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Figures measure(const std::string& programs, const std::string& templatePath, int rows) {
  const platform::PrivateFolder folder("bench-generator-rows-");
  const std::string dir = folder.path();
  const std::string database = dir + "/bench.db";
  valueserver::initDemo(database, 1);
  const std::string oid = addBenchOrder(database, templatePath, rows);
  valueserver::ServerOptions options;
  options.port = 0;
  options.database = database;
  options.maxBodyBytes = 256 * 1024 * 1024;
  valueserver::ValueServer server(options);
  server.start();

  const std::string talvero = programs + "/talvero";
  Figures figures;
  const std::string requestFile = dir + "/request.xml";
  if (timedRun({talvero, "scan", templatePath, "--type", "Order", "--id", oid}, dir, requestFile) < 0) {
    figures.failed = true;
    return figures;
  }
  std::string request = platform::readFileBytes(requestFile);
  while (!request.empty() && request.back() == '\n') request.pop_back();
  std::string reply;
  exchangeSeconds(server.url(), request, &reply);
  const std::string values = dir + "/values.xml";
  platform::writePrivateFile(values, reply);

  std::vector<double> generate, merge, exchange;
  for (int r = 0; r < kRepeats; ++r) {
    generate.push_back(timedRun(
        {talvero, "generate", "--type", "Order", "--template", kTemplateId, "--oid", oid, "--host", server.url()},
        dir));
    merge.push_back(timedRun({talvero, "merge", templatePath, values, "-o", dir + "/merged.docx"}, dir));
    exchange.push_back(exchangeSeconds(server.url(), request, nullptr));
    if (r == 0) checkDocuments(dir, rows, figures);
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename();
      if (name.starts_with("Order") || name.starts_with("object")) fs::remove(entry.path());
    }
  }
  server.stop();
  const auto failed = [](const std::vector<double>& times) {
    return std::any_of(times.begin(), times.end(), [](double t) { return t < 0; });
  };
  figures.failed = figures.failed || failed(generate) || failed(merge);
  figures.generate = best(generate);
  figures.merge = best(merge);
  figures.exchange = best(exchange);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_generator_rows TEMPLATE [ROWS...]\n");
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 30000};

  std::printf("whole talvero generate against the server on loopback, beside talvero merge of the same values\n");
  std::printf("(best of %d; exchange: the template's download and the value request alone)\n", kRepeats);
  std::printf("%8s %10s %10s %10s %8s\n", "rows", "generate", "merge", "exchange", "ratio");
  bool allMet = true;
  for (int rows : sizes) {
    const Figures f = measure(TALVERO_PROGRAMS, argv[1], rows);
    if (f.failed) {
      std::printf("%8d  a command failed\n", rows);
      allMet = false;
      continue;
    }
    const double ratio = f.generate / (f.merge + f.exchange);
    allMet = allMet && ratio <= kTarget;
    std::printf("%8d %9.3fs %9.3fs %9.3fs %8.3f  (target <= %.2f: %s)\n", rows, f.generate, f.merge, f.exchange, ratio,
                kTarget, ratio <= kTarget ? "met" : "NOT MET");
  }
  return allMet ? 0 : 1;
}

// talvero demo: the whole round on the embedded reference server: a fresh
// demo database, one order in single mode, every order in batch mode.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "host_page.h"
#include "pdf_beside.h"
#include "platform/command_line.h"
#include "platform/failure.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"
#include "server/demo_database.h"
#include "server/value_server.h"

namespace app {

namespace {

namespace fs = std::filesystem;

const char* const kSynopsis = "[--out DIR]";

void generateSingle(platform::MessageBox& box, const std::string& host, const std::string& oid) {
  HostPage page(box);
  page.logAs("talvero demo");
  page.control().InitProperties();
  if (!page.display()) return;
  page.control().host(host);
  page.cycle("Order", valueserver::kDemoOrderTemplate, {oid});
  for (const std::string& path : page.remainingDocuments()) {
    std::printf("single mode, order %s:\n  %s\n", oid.c_str(), path.c_str());
  }
}

// False when a PDF of the batch could not be written.
bool generateBatch(platform::MessageBox& box, const std::string& host, const std::vector<std::string>& oids,
                   const std::string& outDir) {
  HostPage page(box);
  page.logAs("talvero demo");
  page.control().InitProperties();
  if (!page.display()) return true;
  page.control().host(host);
  page.control().batchProcess(true);
  generator::BatchAnswers answers;
  answers.save = true;
  answers.saveDirectory = outDir;
  page.cycle("Order", valueserver::kDemoOrderTemplate, oids, answers);
  const std::vector<std::string> documents = page.remainingDocuments();
  std::printf("batch mode, %zu orders, saved in %s:\n", documents.size(), outDir.c_str());
  for (const std::string& path : documents) std::printf("  %s\n", path.c_str());
  std::printf("their PDFs, for reading without a word processor:\n");
  std::fflush(stdout);
  const bool pdfs = writePdfsBeside(documents, "talvero demo: ");
  for (const std::string& path : documents) {
    if (fs::exists(pdfBeside(path))) std::printf("  %s\n", pdfBeside(path).c_str());
  }
  return pdfs;
}

int demo(const std::string& out) {
  const std::string outDir = typedFolder(out);
  std::error_code error;
  fs::create_directories(outDir, error);
  if (error) {
    std::fprintf(stderr, "talvero demo: cannot create %s: %s\n", outDir.c_str(), error.message().c_str());
    return 1;
  }
  const platform::PrivateFolder data("talvero-demo-");  // the demo's database
  const std::string database = data / "demo.db";
  valueserver::initDemo(database);
  valueserver::ServerOptions options;
  options.port = 0;
  options.database = database;
  valueserver::ValueServer server(options);
  server.start();
  std::printf("reference value server on %s\n", server.url().c_str());

  // Written to standard error, answered as a user who accepts.
  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  const std::vector<std::string> orders = valueserver::demoOrderIds();
  generateSingle(box, server.url(), orders.front());
  const bool pdfs = generateBatch(box, server.url(), orders, outDir);
  server.stop();
  return box.reports() == 0 && pdfs ? 0 : 1;
}

int demoCommand(const std::vector<std::string>& args) {
  std::string out = "talvero-demo";
  platform::CommandLine line("talvero demo", kSynopsis);
  line.describe(
          "Starts the reference value server on a free loopback port with a fresh demo\n"
          "database, generates one order's document in single mode and every demo\n"
          "order's in batch mode into DIR (default ./talvero-demo), writes the PDF of\n"
          "each batch document beside it (through LibreOffice), prints where the\n"
          "documents are and stops the server.\n")
      .option("--out", "DIR", "the folder of the batch's documents (default ./talvero-demo)", out);
  if (std::optional<int> status = line.parse(args)) return *status;
  try {
    return demo(out);
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "talvero demo: %s\n", failure.what());
    return 1;
  }
}

}  // namespace

static const bool registered = registerCommand({"demo", std::string("demo ") + kSynopsis, demoCommand});

}  // namespace app

// Verifies a template of 500 distinct keywords in 20 table blocks and
// around them against the reference server on loopback, and splits the
// click's time in one run:
//   click      Command2_Click as the user starts it, on a control already
//              set up: starting the engine, opening the template, the scan
//              and request building, the exchange, reading the reply
//              (parsing it included), listing, closing, quitting;
//   exchange   the same request posted by the bare transfer (the HTTP
//              exchange and the server's work, the reply left unparsed);
//   open       starting an engine, opening and closing the template in it;
//   listing    the click's changes to the lists, made on a headless surface;
//   own        click - exchange - open - listing: the analyser's scan,
//              request building and reply reading (target < 20% of click),
//              and the part of it beyond the engine's search pass;
// and compares the offline scan (open, scan, build, close) with opening the
// template plus one search pass (target <= 2). Best of 60 interleaved
// rounds of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyser/common_dialog.h"
#include "analyser/headless_surface.h"
#include "analyser/vezezivaz.h"
#include "demo_server.h"
#include "docx_builder.h"
#include "platform/container.h"
#include "platform/message_box.h"
#include "recording_message_box.h"
#include "template/keyword.h"
#include "template/transfer_request.h"
#include "word/application.h"
#include "word/document.h"
#include "word/find.h"
#include "word/selection.h"

namespace {

using testsupport::p;

constexpr int kTables = 20;
constexpr int kCellsPerTable = 10;
constexpr int kKeywords = 500;

// Fields between the tables, each table block with its own cells; every
// keyword text distinct, most of them written twice.
std::string largeTemplate() {
  std::string body;
  const int fields = kKeywords - kTables * kCellsPerTable;
  const int fieldsBetween = fields / kTables;
  int field = 0;
  for (int t = 0; t < kTables; ++t) {
    for (int k = 0; k < fieldsBetween; ++k, ++field) {
      const std::string name = "$$Order:F" + std::to_string(field) + "$$";
      body += p("Field " + name + " and once more " + name + ", with $$Client:Name$$ nearby.");
    }
    body += p("$$table condition=\"Line:Order=Order:Id\"$$");
    std::vector<std::vector<std::string>> rows = {{}, {}};
    for (int c = 0; c < kCellsPerTable; ++c) {
      const std::string cell = "$$Line:C" + std::to_string(t) + "_" + std::to_string(c) + "$$";
      rows[0].push_back("Head " + std::to_string(c));
      rows[1].push_back(cell + " " + cell);
    }
    body += testsupport::table(rows) + p("$$end$$");
  }
  return body;
}

double seconds(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Page {
  explicit Page(const std::string& host, const std::string& path) {
    control.InitProperties();
    control.host(host);
    control.tableRadical("ORD");
    dialog.FileName(path);
  }
  testsupport::RecordingMessageBox box;
  platform::HeadlessContainer container;
  analyser::HeadlessSurface surface;
  analyser::ScriptedDialog dialog;
  analyser::vezezivaz control{box, container, surface, dialog};
};

int searchPass(const std::string& path) {
  word::Application app;
  auto document = app.Documents().Open(path);
  document->Select();
  word::Find& find = app.Selection().Find();
  find.ClearFormatting();
  find.Text(templating::keywordPattern);
  find.MatchWildcards(true);
  word::ExecuteOptions options;
  options.Forward = true;
  int found = 0;
  while (find.Execute(options)) {
    if (!app.Selection().Text().empty()) ++found;
  }
  document->Close(0);
  app.Quit();
  return found;
}

}  // namespace

int main() {
  testsupport::TempDir dir;
  const testsupport::DemoServer reference;
  const std::string host = reference.host();

  const std::string path = (dir / "large.docx").string();
  testsupport::writeDocx(path, largeTemplate());

  Page offline(host, path);
  const std::string request = offline.control.requestText();
  int found = 0;
  std::size_t listed = 0, boxes = 0, replySize = 0;

  std::unique_ptr<Page> page;
  const auto click = [&] { page->control.Command2_Click(); };
  const auto exchange = [&] {
    templating::TransferRequest transfer;
    transfer.method = "POST";
    transfer.url = host + "/ValueParser";
    transfer.body = request;
    replySize = templating::performTransfer(transfer).body.size();
  };
  const auto openClose = [&] {
    word::Application app;
    app.Documents().Open(path)->Close(0);
    app.Quit();
  };
  std::vector<std::string> lines;
  analyser::HeadlessSurface listSurface;
  const auto listing = [&] {
    listSurface.clear(analyser::Element::List1);
    listSurface.setText(analyser::Element::Text2, "");
    for (const std::string& line : lines) listSurface.addItem(analyser::Element::List1, line);
  };
  const auto scan = [&] { offline.control.requestText(); };
  const auto floor = [&] { found = searchPass(path); };

  double tClick = 1e300, tExchange = 1e300, tOpen = 1e300, tList = 1e300, tScan = 1e300, tFloor = 1e300;
  for (int round = 0; round < 60; ++round) {
    page = std::make_unique<Page>(host, path);
    tClick = std::min(tClick, seconds(click));
    lines = page->surface.items(analyser::Element::List1);
    listed = lines.size();
    boxes = page->box.messages().size();
    tExchange = std::min(tExchange, seconds(exchange));
    tOpen = std::min(tOpen, seconds(openClose));
    tList = std::min(tList, seconds(listing));
    tScan = std::min(tScan, seconds(scan));
    tFloor = std::min(tFloor, seconds(floor));
  }
  const double own = tClick - tExchange - tOpen - tList;
  const double beyondEngine = tClick - tExchange - tFloor - tList;

  std::printf("template: %d distinct keywords in %d tables, %d occurrences found by one pass\n", kKeywords, kTables,
              found);
  std::printf("request %zu bytes, reply %zu bytes, %zu lines listed, %zu boxes\n", request.size(), replySize, listed,
              boxes);
  std::printf("click:                    %.2f ms\n", tClick * 1e3);
  std::printf("  exchange (HTTP+server): %.2f ms\n", tExchange * 1e3);
  std::printf("  open + close:           %.2f ms\n", tOpen * 1e3);
  std::printf("  listing:                %.2f ms\n", tList * 1e3);
  std::printf("  analyser's own (scan with its searches, request, reply reading):\n");
  std::printf("                          %.2f ms = %.1f%% of the click (target < 20%%)\n", own * 1e3,
              100.0 * own / tClick);
  std::printf("  of it beyond the engine's open and search pass:\n");
  std::printf("                          %.2f ms = %.1f%% of the click\n", beyondEngine * 1e3,
              100.0 * beyondEngine / tClick);
  std::printf("scan (open, scan, build): %.2f ms\n", tScan * 1e3);
  std::printf("open + one search pass:   %.2f ms\n", tFloor * 1e3);
  std::printf("ratio scan / floor:       %.2f (target <= 2)\n", tScan / tFloor);
  return 0;
}

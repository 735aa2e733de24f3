// A batch of orders against the reference value server on loopback: the
// documents per second of the control, and the control's own share of each
// document's cost, beyond what the scan, the HTTP exchange and the merge
// cost when the same work is done by those components alone.
//
//   bench_generator_batch [OBJECTS]   (default 1000)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/batch_answers.h"
#include "generator/container.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/value_reader_activex.h"
#include "merger/xml_parser.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"
#include "scanner/doc_parser.h"
#include "template/internet_transfer.h"
#include "template/xml_http_request.h"
#include "word/application.h"

#include "demo_bench.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Parts {
  double total = 0, scan = 0, exchange = 0, merge = 0;
};

// The components alone, as the control drives them, without the control:
// one document at a time, so that its runs interleave with the control's.
class BarePipeline {
 public:
  BarePipeline(const std::string& host, const std::string& dir, platform::MessageBox& box)
      : host_(host), dir_(dir), box_(box), word_(std::make_shared<word::Application>()) {
    auto start = Clock::now();
    word_->Visible(false);
    templating::InternetTransfer transfer;
    platform::writePrivateFile(templatePath_,
                               transfer.OpenURL(host + "/ValueReader?mid=" + valueserver::kDemoOrderTemplate,
                                                templating::InternetTransfer::icByteArray));
    parts_.total += seconds(Clock::now() - start);
  }

  void generate(const std::string& oid) {
    auto start = Clock::now();
    Clock::duration inHandler{};
    scanner::DocParser scan(box_);
    merger::XmlParser merge(box_);
    scan.wo(word_);
    merge.wo(word_);
    scan.templateFilenameLocation(templatePath_);
    merge.word_filename(templatePath_);
    scan.idPage(oid);
    scan.nomPage("Order");
    outputs_.push_back(dir_ + "/bare" + std::to_string(outputs_.size()) + ".doc");
    scan.xmlGenerated.subscribe([&] {
      auto handlerStart = Clock::now();
      templating::XmlHttpRequest request;
      request.open("POST", host_ + "/ValueReader", false);
      request.setRequestHeader("Content-Type", "text/xml");
      request.send(scan.getXMLDoc());
      auto replied = Clock::now();
      parts_.exchange += seconds(replied - handlerStart);
      merger::ValueDocument values;
      values.load(request.responseText());
      merge.xDoc(std::move(values));
      merge.save_as_location(outputs_.back());
      merge.find_replace_in_Word();
      parts_.merge += seconds(Clock::now() - replied);
      inHandler = Clock::now() - handlerStart;
    });
    scan.parser();
    auto end = Clock::now();
    parts_.scan += seconds(end - start - inHandler);
    parts_.total += seconds(end - start);
  }

  Parts finish() {
    auto start = Clock::now();
    word_->Quit(0);
    for (const std::string& path : outputs_) fs::remove(path);
    fs::remove(templatePath_);
    parts_.total += seconds(Clock::now() - start);
    return parts_;
  }

 private:
  std::string host_, dir_;
  platform::MessageBox& box_;
  std::shared_ptr<word::Application> word_;
  std::string templatePath_ = dir_ + "/bare-template.doc";
  std::vector<std::string> outputs_;
  Parts parts_;
};

struct Round {
  Parts bare;
  double control = 0;
  int documents = 0;
};

// One batch cycle of the control on a headless page, without saving, each
// of its documents followed by the same document made by the components.
Round interleaved(const std::string& host, const std::string& dir, const std::vector<std::string>& oids,
                  platform::MessageBox& box) {
  Round round;
  BarePipeline bare(host, dir, box);
  generator::HeadlessContainer container;
  generator::HeadlessSurface surface;
  generator::DefaultPrinterDialog dialog;
  auto timed = [&](auto&& work) {
    auto start = Clock::now();
    work();
    round.control += seconds(Clock::now() - start);
  };
  std::unique_ptr<generator::ValueReaderActiveX> control;
  timed([&] {
    control = std::make_unique<generator::ValueReaderActiveX>(box, container, surface, dialog);
    control->InitProperties();
    control->Show();
    control->host(host);
    control->batchProcess(true);
    generator::postBatchAnswers(*control, surface, {});
  });
  for (const std::string& oid : oids) {
    timed([&] {
      control->oid(oid);
      control->objectType("Order");
      control->download(valueserver::kDemoOrderTemplate);
      control->Start();
    });
    bare.generate(oid);
  }
  for (const std::string& path : control->documentFiles().Items()) round.documents += fs::exists(path) ? 1 : 0;
  timed([&] {
    control->finTraitement();
    control.reset();
  });
  round.bare = bare.finish();
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  const int objects = argc > 1 ? std::atoi(argv[1]) : 1000;
  bench::DemoBench demo("bench-generator-", objects);
  const std::string& dir = demo.dir();
  const std::vector<std::string>& oids = demo.oids();

  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  interleaved(demo.url(), dir, demo.firstOids(20), box);

  // Both rounds count: the disk's and the server's moods vary from one to
  // the next, and interleaving shares them out evenly.
  constexpr int rounds = 2;
  Round all;
  for (int r = 0; r < rounds; ++r) {
    Round round = interleaved(demo.url(), dir, oids, box);
    std::printf("  round %d: control %.3f s, components %.3f s\n", r + 1, round.control, round.bare.total);
    all.control += round.control / rounds;
    all.bare.total += round.bare.total / rounds;
    all.bare.scan += round.bare.scan / rounds;
    all.bare.exchange += round.bare.exchange / rounds;
    all.bare.merge += round.bare.merge / rounds;
    all.documents = r == 0 ? round.documents : std::min(all.documents, round.documents);
  }
  demo.stop();

  const double control = all.control;
  const Parts& bare = all.bare;
  const int documents = all.documents;
  const double share = (control - bare.total) / control;
  std::printf("\ngenerator batch, %d objects on loopback, interleaved with the components alone (mean of 2 rounds)\n",
              objects);
  std::printf("  documents generated by the control: %d, message boxes: %d\n", documents, box.count());
  std::printf("  control:    %.3f s, %.1f documents/s, %.3f ms a document\n", control, objects / control,
              1000 * control / objects);
  std::printf("  components: %.3f s (scan %.3f ms, exchange %.3f ms, merge %.3f ms a document)\n", bare.total,
              1000 * bare.scan / objects, 1000 * bare.exchange / objects, 1000 * bare.merge / objects);
  std::printf("  control's own share of a document's cost: %.1f%% (target under 10%%): %s\n", 100 * share,
              share < 0.10 ? "met" : "NOT MET");
  return documents == objects && box.count() == 0 ? 0 : 1;
}

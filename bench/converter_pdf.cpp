// PDFs of a batch of demo documents: the cost per document through the
// shared converter (a few office processes, each converting a share of the
// batch in one run) against converting each document with an office start
// of its own (a fresh profile, as a one-off conversion has), measured in
// the same run, and the cores the batch keeps busy (the offices' processor
// time over the batch's wall time).
//
//   bench_converter_pdf [DOCUMENTS [ALONE]]   (default 100 documents, 10 converted alone)
//
// The documents are the demo order template with every keyword replaced by
// a text of its own, one document per number.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "platform/failure.h"
#include "platform/temp_files.h"
#include "word/application.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/find.h"
#include "word/office_converter.h"
#include "word/selection.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double childProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::string> writeDocuments(const fs::path& dir, int count) {
  const std::string demo = (testsupport::sourceDir() / "src/server/demo/order.docx").string();
  std::vector<std::string> documents;
  for (int n = 1; n <= count; ++n) {
    word::Application app;
    auto document = app.Documents().Open(demo);
    word::Find& find = document->Selection().Find();
    find.Text("($$)?*($$)");
    find.MatchWildcards(true);
    word::ExecuteOptions replaceAll;
    replaceAll.ReplaceWith = "Order " + std::to_string(n);
    replaceAll.Replace = word::wdReplaceAll;
    replaceAll.Wrap = word::wdFindContinue;
    find.Execute(replaceAll);
    documents.push_back((dir / ("order-" + std::to_string(n) + ".docx")).string());
    document->SaveAs(documents.back());
    document->Close(0);
  }
  return documents;
}

int failed(const std::vector<std::exception_ptr>& failures) {
  int count = 0;
  for (const auto& failure : failures) {
    if (!failure) continue;
    ++count;
    std::fprintf(stderr, "  %s\n", platform::asFailure(failure).description().c_str());
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  const int alone = argc > 2 ? std::atoi(argv[2]) : 10;
  const platform::PrivateFolder folder("bench-converter-");
  const fs::path dir = folder.path();
  const std::vector<std::string> documents = writeDocuments(dir, count);

  int failures = 0;
  double shared = 0, cores = 0;
  unsigned slots = 0;
  {
    word::OfficeConverter converter;
    slots = converter.slots();
    std::vector<word::Conversion> jobs;
    for (const std::string& document : documents) jobs.push_back({document, document + ".pdf", "pdf"});
    const double processorBefore = childProcessorSeconds();
    const auto start = Clock::now();
    failures += failed(converter.convertAll(jobs));
    shared = seconds(Clock::now() - start);
    cores = (childProcessorSeconds() - processorBefore) / shared;
    std::printf(
        "shared converter: %d documents in %.2f s with %u office processes (%zu office runs): %.3f s a document, "
        "%.1f cores busy\n",
        count, shared, slots, converter.officeRuns(), shared / count, cores);
  }

  const auto start = Clock::now();
  for (int n = 0; n < alone; ++n) {
    word::OfficeConverter::Options options;
    options.slots = 1;
    word::OfficeConverter own(options);
    failures += failed(own.convertAll(
        {{documents[static_cast<std::size_t>(n)], documents[static_cast<std::size_t>(n)] + ".alone.pdf", "pdf"}}));
  }
  const double single = seconds(Clock::now() - start) / alone;
  std::printf("one office start a document: %d documents, %.3f s a document\n", alone, single);
  std::printf("ratio shared / alone per document: %.3f (target <= 0.200)\n", shared / count / single);
  std::printf("cores busy in the shared batch: %.1f (target > 1 where there are cores)\n", cores);

  if (failures) std::fprintf(stderr, "%d conversions failed\n", failures);
  return failures == 0 ? 0 : 1;
}

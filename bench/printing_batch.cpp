// Printing a batch on a private CUPS server with a PDF printer (needs root,
// as the printing tests do): what printing costs beyond the conversion of
// the documents to PDF, which it cannot avoid.
//
// The converter alone first converts the documents one after the other;
// then the same documents are printed as a batch prints them (PrintOut,
// then the wait on BackgroundPrintingStatus, document after document); then
// they are all submitted at once, and the time from the last submission (the
// batch's end) to the last job completed is taken. Each is compared with the
// converter's own time for the documents.
//
//   bench_printing_batch [DOCUMENTS]   (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "docx_builder.h"
#include "private_cups.h"
#include "word/converter.h"
#include "word/cups_printer.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// An order-like document of a page: a heading, a few paragraphs, a table.
std::string orderBody(int k) {
  std::string body = testsupport::p("Commande CMD-2024-" + std::to_string(100 + k));
  for (int i = 0; i < 6; ++i) body += testsupport::p("Ligne de texte " + std::to_string(i) + " de la commande.");
  std::vector<std::vector<std::string>> rows = {{"Produit", "Qté", "Montant"}};
  for (int i = 0; i < 8; ++i) rows.push_back({"Article " + std::to_string(i), std::to_string(i + 1), "12,50"});
  return body + testsupport::table(rows);
}

void waitForJobs(word::CupsPrinter& printer) {
  while (printer.pendingJobs() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  const int documents = argc > 1 ? std::atoi(argv[1]) : 20;
  try {
    testsupport::PrivateCups cups;
    cups.useInThisProcess();
    cups.addPdfPrinter("bench");
    testsupport::TempDir dir;
    std::vector<std::string> paths, packages;
    for (int k = 0; k < documents; ++k) {
      paths.push_back((dir / ("order-" + std::to_string(k) + ".docx")).string());
      testsupport::writeDocx(paths.back(), orderBody(k));
      packages.push_back(testsupport::readFile(paths.back()));
    }
    // The office starts once for the process, before anything is timed.
    word::convertToPdf(paths[0], (dir / "warm-up.pdf").string());

    auto start = Clock::now();
    for (const std::string& path : paths) word::convertToPdf(path, path + ".pdf");
    const double converter = seconds(Clock::now() - start);

    word::CupsPrinter printer("bench");
    start = Clock::now();
    for (int k = 0; k < documents; ++k) {
      printer.submit(packages[static_cast<std::size_t>(k)], "order-" + std::to_string(k) + ".docx");
      waitForJobs(printer);
    }
    const double oneByOne = seconds(Clock::now() - start);

    for (int k = 0; k < documents; ++k) {
      printer.submit(packages[static_cast<std::size_t>(k)], "order-" + std::to_string(k) + ".docx");
    }
    const Clock::time_point batchEnd = Clock::now();
    waitForJobs(printer);
    const double tail = seconds(Clock::now() - batchEnd);
    if (!cups.waitForPdfs(static_cast<std::size_t>(2 * documents), std::chrono::seconds(60))) {
      std::fprintf(stderr, "bench_printing_batch: the printer wrote %zu PDFs of %d\n", cups.pdfs().size(),
                   2 * documents);
      return 1;
    }

    const double ratio = oneByOne / converter;
    std::printf("\nprinting a batch of %d documents on a private CUPS PDF printer\n", documents);
    std::printf("  converter alone, one after the other:          %.3f s (%.3f s a document)\n", converter,
                converter / documents);
    std::printf("  printed one after the other, each waited for:  %.3f s (%.3f s a document)\n", oneByOne,
                oneByOne / documents);
    std::printf("  submitted at once: batch's end to last job completed: %.3f s (%.2fx the converter's time)\n", tail,
                tail / converter);
    std::printf("  printing / converter alone: %.2fx (target at most 1.5x): %s\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "bench_printing_batch: %s\n", failure.what());
    return 1;
  }
}

// What a batch's count costs: a batch of orders against the reference value
// server on loopback, driven as a page drives it (generator::BatchRun), the
// count "Document k sur N" written before some documents (one line, flushed,
// to /dev/null as to a terminal) and not before the others.
//
// A whole batch with the count and another without differ by far less than
// two batches in a row on a shared machine differ, so the two are
// interleaved document by document: each document's time runs from its
// count to the next one's, the count written before every other document,
// and a second batch swaps which, so that every order is made once each
// way. Within a batch the ratio of the documents' times with the count to
// those without is free of the batch's own pace (a loaded machine runs one
// batch slower than the next), but holds the cost difference of the orders
// picked each way; the second batch holds its inverse, so the geometric
// mean of the two batches' ratios is the count's alone: the ratio of a whole
// batch with a count to one without. It is printed, and again without each
// side's slowest 1% of documents (stalls dealt out at random). The first
// document (made on leaving the batch's options) and the last (timed with
// finTraitement) are left out of both sides.
//
//   bench_generator_batch_progress [OBJECTS]   (default 1000)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_bench.h"
#include "generator/batch_answers.h"
#include "generator/batch_run.h"
#include "generator/batch_summary.h"
#include "generator/container.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/value_reader_activex.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sides {
  std::vector<double> with, without;  // each document's seconds
  int made = 0;
};

double sum(std::vector<double> seconds) {
  double total = 0;
  for (double s : seconds) total += s;
  return total;
}

// Without the slowest 1%.
double trimmedSum(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  seconds.resize(seconds.size() - seconds.size() / 100);
  return sum(seconds);
}

// One batch cycle over `oids` on a headless page, without saving; the count
// written before the documents `counted` picks (numbered from 1).
Sides batch(const std::string& host, const std::vector<std::string>& oids, bool (*counted)(int), std::FILE* terminal,
            platform::MessageBox& box) {
  generator::HeadlessContainer container;
  generator::HeadlessSurface surface;
  generator::DefaultPrinterDialog dialog;
  generator::ValueReaderActiveX control(box, container, surface, dialog);
  generator::BatchSummary summary(control);
  control.InitProperties();
  control.Show();
  control.host(host);
  control.batchProcess(true);

  Sides sides;
  Clock::time_point previous;
  bool previousCounted = false;
  generator::BatchRun::Observer observer;
  observer.progress = [&](int current, int total) {
    const Clock::time_point now = Clock::now();
    // The document before this count, unless it was the first.
    if (current > 2) {
      (previousCounted ? sides.with : sides.without).push_back(std::chrono::duration<double>(now - previous).count());
    }
    previousCounted = counted(current);
    if (previousCounted) {
      std::fprintf(terminal, "%s\n", generator::progressLine(current, total).c_str());
      std::fflush(terminal);
    }
    previous = now;  // the count is timed with the document it announces
  };
  observer.beforeFirstStart = [&] { generator::postBatchAnswers(control, surface, {}); };
  generator::BatchRun(control, summary, observer).run("Order", valueserver::kDemoOrderTemplate, oids);
  sides.made = summary.made();
  return sides;
}

bool odd(int k) { return k % 2 == 1; }
bool even(int k) { return k % 2 == 0; }
bool never(int) { return false; }

}  // namespace

int main(int argc, char** argv) {
  const int objects = argc > 1 ? std::atoi(argv[1]) : 1000;
  bench::DemoBench demo("bench-generator-progress-", objects);
  const std::vector<std::string>& oids = demo.oids();
  std::FILE* terminal = std::fopen("/dev/null", "w");

  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  batch(demo.url(), demo.firstOids(20), never, terminal, box);  // warm-up
  const Sides first = batch(demo.url(), oids, odd, terminal, box);
  const Sides second = batch(demo.url(), oids, even, terminal, box);
  std::fclose(terminal);
  demo.stop();

  auto ratioOf = [&](double (*total)(std::vector<double>)) {
    return std::sqrt(total(first.with) / total(first.without) * (total(second.with) / total(second.without)));
  };
  const double ratio = ratioOf([](std::vector<double> s) { return sum(s); });
  const double trimmedRatio = ratioOf(trimmedSum);
  std::printf("generator batch with and without its count, %d objects on loopback (interleaved by document)\n",
              objects);
  std::printf("  documents made: %d and %d, message boxes: %d\n", first.made, second.made, box.count());
  std::printf("  first batch: %.3f s with the count, %.3f s without; second: %.3f s with, %.3f s without\n",
              sum(first.with), sum(first.without), sum(second.with), sum(second.without));
  std::printf("  ratio without each side's slowest 1%% of documents: %.4f\n", trimmedRatio);
  std::printf("  ratio of a batch with the count to one without: %.4f (target at most 1.02): %s\n", ratio,
              ratio <= 1.02 ? "met" : "NOT MET");
  return first.made == objects && second.made == objects && box.count() == 0 ? 0 : 1;
}

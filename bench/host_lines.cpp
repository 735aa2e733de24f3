// talvero host serving a script of short lines: the time to answer
// 1,000,000 `get` lines, start-up included, against the 10 s it may take,
// and the lines served a second.
//
//   bench_host_lines [LINES]   (default 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "docx_builder.h"
#include "process.h"

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  std::string script;
  for (long i = 0; i < lines; ++i) script += "{\"get\": \"oid\"}\n";
  testsupport::TempDir temp;
  const auto start = std::chrono::steady_clock::now();
  const testsupport::Outcome run =
      testsupport::runProgram(TALVERO_BINARY, {"host"}, temp.path(), {"TEMP=" + temp.path().string()}, script);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long answered = static_cast<long>(run.outLines().size()) - 1;  // the ready event
  if (run.status != 0 || answered != lines) {
    std::fprintf(stderr, "talvero host answered %ld of %ld lines (status %d): %s\n", answered, lines, run.status,
                 run.err.c_str());
    return 1;
  }
  std::printf("talvero host: %ld get lines answered in %.2f s, %.0f lines a second\n", lines, seconds,
              static_cast<double>(lines) / seconds);
  std::printf("time / 10 s allowed for 1,000,000 lines: %.3f\n",
              seconds / 10.0 * 1'000'000.0 / static_cast<double>(lines));
  return 0;
}

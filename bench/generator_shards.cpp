// Mass generation beyond one process: a batch of OBJECTS orders generated
// by one `talvero generate --batch` process, then by PROCESSES processes
// at once, each with its shard (--shard K/N) of the same list, against one
// reference server. Prints the wall-clock time of each and their ratio
// (the sharded run's time over the single run's), the best of five rounds
// each, the two kinds taking turns so that both meet the same machine load.
//
//   bench_generator_shards [OBJECTS [PROCESSES [FOLDER]]]   (default 400, 4, /dev/shm)
//
// The processes work and save in FOLDER, memory-backed by default: each
// document saved is flushed to its disk (fsync), and on a machine whose disk
// other programs keep busy those flushes, not the processes, would decide
// the ratio. Give a folder on a disk to measure that disk too.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string orderId(int k) {
  char text[17];
  std::snprintf(text, sizeof text, "%016d", 121 + k);
  return text;
}

// `processes` runs of generate at once, the k-th with shard k/processes
// (none for a single process), each saving into and working in its own
// folders under `dir`; their wall-clock seconds.
double generateAll(const std::string& host, const fs::path& ids, const fs::path& dir, int processes) {
  const auto start = Clock::now();
  std::vector<std::future<testsupport::Outcome>> runs;
  for (int k = 0; k < processes; ++k) {
    const fs::path own = dir / (std::to_string(processes) + "-" + std::to_string(k));
    fs::create_directories(own / "temp");
    fs::create_directories(own / "out");
    std::vector<std::string> args = {"generate",   "--type",    "Order",   "--template", "0000000000000001",
                                     "--host",     host,        "--batch", "--save-dir", (own / "out").string(),
                                     "--oid-file", ids.string()};
    if (processes > 1) args.insert(args.end(), {"--shard", std::to_string(k) + "/" + std::to_string(processes)});
    runs.push_back(std::async(std::launch::async, [args, own] {
      return testsupport::runProgram(TALVERO_BINARY, args, own,
                                     {"TEMP=" + (own / "temp").string(), "XDG_STATE_HOME=" + own.string()});
    }));
  }
  for (auto& run : runs) {
    const testsupport::Outcome outcome = run.get();
    if (outcome.status != 0) throw std::runtime_error("generate failed: " + outcome.err);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t documentsIn(const fs::path& dir) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) count += entry.path().extension() == ".doc";
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int objects = argc > 1 ? std::atoi(argv[1]) : 400;
  const int processes = argc > 2 ? std::atoi(argv[2]) : 4;
  const std::string folder = argc > 3 ? argv[3] : fs::is_directory("/dev/shm") ? "/dev/shm" : "";
  if (!folder.empty()) ::setenv("TEMP", folder.c_str(), 1);
  testsupport::TempDir dir;
  const std::string db = (dir / "demo.db").string();
  if (testsupport::runProgram(TALVERO_SERVER_BINARY, {"--init-demo", db, "--orders", std::to_string(objects)}).status !=
      0) {
    std::fprintf(stderr, "no demo database\n");
    return 1;
  }
  testsupport::RunningProgram server(TALVERO_SERVER_BINARY, {"--db", db, "--port", "0"});
  std::smatch match;
  const std::string line = server.readLine();
  if (!std::regex_search(line, match, std::regex("on (http://\\S+) "))) {
    std::fprintf(stderr, "server not started: %s\n", line.c_str());
    return 1;
  }
  std::string ids;
  for (int k = 0; k < objects; ++k) ids += orderId(k) + "\n";
  testsupport::writeFile(dir / "ids", ids);

  const std::string host = match[1];
  generateAll(host, dir / "ids", dir / "warm-up", 1);  // the page cache and the server's first connections
  double single = 1e9, sharded = 1e9;
  for (int round = 0; round < 5; ++round) {
    fs::remove_all(dir / "single");
    fs::remove_all(dir / "sharded");
    single = std::min(single, generateAll(host, dir / "ids", dir / "single", 1));
    sharded = std::min(sharded, generateAll(host, dir / "ids", dir / "sharded", processes));
  }
  std::printf(
      "generate --batch, %d orders: one process %.2f s (%zu documents), %d processes with --shard %.2f s "
      "(%zu documents)\n",
      objects, single, documentsIn(dir / "single"), processes, sharded, documentsIn(dir / "sharded"));
  std::printf("ratio sharded / single: %.2f (target at most 0.35), in %s\n", sharded / single,
              dir.path().parent_path().c_str());
  return 0;
}

// Mass generation shared by several processes, as the pods of an indexed
// job share it: each takes its shard of one list of objects, and together
// they leave every object's document exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "apps_program.h"

using namespace appstest;
namespace fs = std::filesystem;

namespace {

TEST(ShardedBatch, ProcessesWithTheirShardsLeaveEveryDocumentExactlyOnce) {
  constexpr int kOrders = 11, kShards = 4;  // shards of unequal size
  DemoServerProcess server(kOrders);
  testsupport::TempDir dir;
  std::string ids;
  for (int k = 0; k < kOrders; ++k) ids += orderId(k) + "\n";
  testsupport::writeFile(dir / "ids", ids);

  // As pods do: a temporary folder each, a folder of its own each on the
  // shared volume.
  fs::create_directories(dir / "out");
  std::vector<std::future<Outcome>> runs;
  for (int shard = 0; shard < kShards; ++shard) {
    const std::string name = std::to_string(shard);
    fs::create_directories(dir / ("temp/" + name));
    fs::create_directories(dir / ("out/" + name));  // no folder question, which would make the status 1
    runs.push_back(std::async(std::launch::async, [&, name] {
      return talvero({"generate", "--type", "Order", "--template", orderTemplate, "--host", server.url(), "--batch",
                      "--save-dir", "out/" + name, "--oid-file", "ids", "--shard", name + "/4"},
                     dir.path(), {"TEMP=" + (dir / ("temp/" + name)).string()});
    }));
  }
  for (auto& run : runs) {
    const Outcome outcome = run.get();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
  }

  std::map<std::string, int> documentsOf;  // by order number
  const std::regex number("Order (CMD-2024-[0-9]+)");
  for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(entry.path().extension(), ".doc") << entry.path();
    const std::string text = testsupport::visibleText(entry.path());
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, number)) << entry.path();
    ++documentsOf[found[1]];
  }
  ASSERT_EQ(documentsOf.size(), std::size_t{kOrders});
  for (int k = 0; k < kOrders; ++k) EXPECT_EQ(documentsOf[orderNumber(k)], 1) << orderNumber(k);
}

}  // namespace

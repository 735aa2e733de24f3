// The line reader of talvero host on arbitrary streams, cut into arbitrary
// chunks: the lines are those of the stream, none beyond the limit is kept,
// and each one reaches the JSON reader as the session hands it over.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/line_splitter.h"

namespace {

constexpr std::size_t kLimit = 64;  // small, so that overlong lines are common

struct Expected {
  std::string text;
  bool overlong;
};

// The stream's lines by the plain rule: split at "\n", a last piece only
// when it is not empty.
std::vector<Expected> plainLines(std::string_view stream) {
  std::vector<Expected> lines;
  while (!stream.empty()) {
    const std::size_t end = stream.find('\n');
    const std::string_view line = stream.substr(0, end);
    if (line.size() > kLimit) lines.push_back({"", true});
    else lines.push_back({std::string(line), false});
    if (end == std::string_view::npos) break;
    stream.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 17 + 1;  // the first byte sets the chunking
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<Expected> got;
  platform::LineSplitter splitter(kLimit);
  auto deliver = [&](platform::LineSplitter::Line line) {
    if (!line.overlong) {
      const nlohmann::json request = nlohmann::json::parse(line.text, nullptr, /*allow_exceptions=*/false);
      if (!request.is_discarded() && request.dump().empty()) std::abort();
    }
    got.push_back({std::move(line.text), line.overlong});
  };
  for (std::size_t at = 0; at < stream.size(); at += chunk) splitter.feed(stream.substr(at, chunk), deliver);
  splitter.finish(deliver);
  const std::vector<Expected> expected = plainLines(stream);
  if (got.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].overlong != expected[i].overlong || got[i].text != expected[i].text) std::abort();
  }
  return 0;
}

// Lines cut from a stream whatever its chunks, and lines past the limit
// dropped as they come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_splitter.h"

namespace {

// The lines of `stream` fed `chunk` bytes at a time, overlong ones as "!".
std::vector<std::string> linesOf(const std::string& stream, std::size_t chunk, std::size_t limit) {
  std::vector<std::string> lines;
  auto deliver = [&](platform::LineSplitter::Line line) { lines.push_back(line.overlong ? "!" : line.text); };
  platform::LineSplitter splitter(limit);
  for (std::size_t at = 0; at < stream.size(); at += chunk)
    splitter.feed(std::string_view(stream).substr(at, chunk), deliver);
  splitter.finish(deliver);
  return lines;
}

TEST(LineSplitter, GivesTheSameLinesWhateverTheChunks) {
  const std::string stream = "one\n\ntwo words\n" + std::string(10, 'l') + "\n" + std::string(11, 'o') + "\nlast";
  const std::vector<std::string> expected{"one", "", "two words", std::string(10, 'l'), "!", "last"};
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 11u, 12u, 100u}) EXPECT_EQ(linesOf(stream, chunk, 10), expected) << chunk;
}

TEST(LineSplitter, AnEndWithoutBytesAfterTheLastLineAddsNoLine) {
  EXPECT_EQ(linesOf("a\nb\n", 1, 10), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(linesOf("", 1, 10), std::vector<std::string>{});
  EXPECT_EQ(linesOf(std::string(20, 'x'), 3, 10), std::vector<std::string>{"!"}) << "overlong up to the end";
}

}  // namespace

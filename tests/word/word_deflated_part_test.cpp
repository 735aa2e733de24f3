// The main part deflated while it is serialised: what inflates back, its
// checksum and size, whatever the chunks it was written in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "word/detail/deflated_part.h"

namespace {

std::string inflateRaw(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - stream.avail_out);
  inflateEnd(&stream);
  return out;
}

// Text that does not repeat within a block, so that output spans many steps.
std::string sampleText(std::size_t size) {
  std::string text;
  std::uint32_t state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += "<w:t>" + std::to_string(state >> 8) + "</w:t>";
  }
  text.resize(size);
  return text;
}

struct Case {
  std::size_t size;
  std::size_t chunk;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.size << " bytes in chunks of " << c.chunk; }

class DeflatedPartTest : public testing::TestWithParam<Case> {};

TEST_P(DeflatedPartTest, InflatesBackToWhatWasWritten) {
  const std::string text = sampleText(GetParam().size);
  word::detail::DeflatedPart part(3);
  for (std::size_t at = 0; at < text.size(); at += GetParam().chunk) {
    const std::string_view chunk = std::string_view(text).substr(at, GetParam().chunk);
    part.write(chunk.data(), chunk.size());
  }
  part.finish();
  EXPECT_EQ(part.size(), text.size());
  EXPECT_EQ(part.crc(), crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  EXPECT_EQ(inflateRaw(part.compressed(), text.size() + 1), text);
}

// Empty, one chunk, many small chunks over several blocks, chunks larger
// than a block and than the queue.
INSTANTIATE_TEST_SUITE_P(Sizes, DeflatedPartTest,
                         testing::Values(Case{0, 1}, Case{100, 1000}, Case{3'000'000, 7'001},
                                         Case{5'000'000, 1'500'000}));

// The process's threads, as the kernel counts them.
int threadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// A part given up before finish() (a failed save) stops and joins its
// workers while blocks are still queued: none outlives it.
TEST(DeflatedPart, AnUnfinishedPartIsAbandonedCleanly) {
  const int before = threadCount();
  const std::string text = sampleText(2'000'000);
  {
    word::detail::DeflatedPart part(3);
    part.write(text.data(), text.size());
    ASSERT_GT(threadCount(), before) << "the part compresses on workers of its own";
  }
  EXPECT_EQ(threadCount(), before);
}

// A part that fits one block costs no thread: it is deflated by finish().
TEST(DeflatedPart, APartOfOneBlockStartsNoWorker) {
  const int before = threadCount();
  const std::string text = sampleText(100'000);
  word::detail::DeflatedPart part(7);
  part.write(text.data(), text.size());
  EXPECT_EQ(threadCount(), before);
  part.finish();
  EXPECT_EQ(inflateRaw(part.compressed(), text.size() + 1), text);
}

}  // namespace

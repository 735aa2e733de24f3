// Outside programs' output, shortened for failure descriptions.
#include <gtest/gtest.h>

#include <string>

#include "word/detail/program_output.h"

namespace {

using word::detail::shortenedOutput;

// Runs shortenedOutput over a table of outputs and limits and compares the text it returns, from
// blank input to text that has to be cut.
struct Case {
  const char* name;
  std::string output;
  std::size_t limit;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ShortenedOutput : public testing::TestWithParam<Case> {};

TEST_P(ShortenedOutput, KeepsWhatMatters) {
  EXPECT_EQ(shortenedOutput(GetParam().output, GetParam().limit), GetParam().expected);
}

// The limit counts bytes and leaves out the leading dots: "error: disk full" is exactly 16. Five
// bytes of two-byte "é" would start inside a character, so four are kept.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ShortenedOutput,
    testing::Values(Case{"Nothing", " \n\t\r\n", 40, ""},
                    Case{"LinesJoinedWithoutBlanksAround", "  first  \r\n\n\tsecond\n", 40, "first / second"},
                    Case{"ALongOutputKeepsItsEnd", "0123456789 error: disk full", 16, "...error: disk full"},
                    Case{"NoCharacterIsCut", "ééééé", 5, "...éé"}),
    [](const testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

}  // namespace

// The look into an RTF file before the converter sees it: one group, closed
// by its last brace, escaped braces and \bin data passed over.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "word/detail/rtf_check.h"

namespace {

// Feeds small RTF texts to rtfDamage, which returns an empty optional for a whole file; each case
// says whether that is expected.
struct RtfCase {
  const char* name;
  std::string bytes;
  bool whole;
};

void PrintTo(const RtfCase& c, std::ostream* out) { *out << c.name; }

class RtfCheck : public testing::TestWithParam<RtfCase> {};

TEST_P(RtfCheck, TellsAWholeFileFromADamagedOne) {
  EXPECT_EQ(!word::detail::rtfDamage(GetParam().bytes).has_value(), GetParam().whole);
}

// The NUL case gives its length, 12, because a string built from the literal alone would stop
// before the NUL. In "BinaryDataHoldingBraces" the blank ends the control word, the next four
// bytes "}}{{" are data, and the last two braces close the picture and the file.
// "BinaryDataPastTheEnd" announces far more bytes than the text holds.
INSTANTIATE_TEST_SUITE_P(Files, RtfCheck,
                         testing::Values(RtfCase{"Whole", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard Texte\\par}", true},
                                         RtfCase{"TrailingBlanksAndNul", std::string("{\\rtf1 x}\r\n\0", 12), true},
                                         RtfCase{"EscapedBraces", "{\\rtf1 \\{ not a group \\} \\\\}", true},
                                         RtfCase{"BinaryDataHoldingBraces", "{\\rtf1 {\\pict\\bin4 }}{{}}", true},
                                         RtfCase{"CutShort", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard Tex", false},
                                         RtfCase{"ClosedTooOften", "{\\rtf1 x}}", false},
                                         RtfCase{"BytesAfterTheEnd", "{\\rtf1 x} and more", false},
                                         RtfCase{"BinaryDataPastTheEnd", "{\\rtf1 \\bin99999999999999999999 x}", false},
                                         RtfCase{"EndsInABackslash", "{\\rtf1 \\", false}),
                         [](const testing::TestParamInfo<RtfCase>& named) { return std::string(named.param.name); });

}  // namespace

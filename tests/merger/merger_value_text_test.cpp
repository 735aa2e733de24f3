/*
 * Checks the string functions that cut, join, escape and format values for the merger. The plain
 * tests give literal input and compare the whole result, while joinElements and preparePicture run
 * through tables whose rows carry both the input and the expected output. In the value language
 * seen here "@@@" is the stronger separator and "@@" the weaker one, so most edge cases are runs
 * of "@" that could be cut in more than one way.
 */
#include <gtest/gtest.h>

#include "merger/value_text.h"

namespace merger {
namespace {

// A std::string and not a literal, so that the rows below can build their pictures with +.
const std::string nbsp = "\u00A0";

TEST(ValueText, SplitCutsAtEveryOccurrenceAndAnEmptyTextHasNoPieces) {
  // A separator at the end leaves an empty last piece, whereas an empty text gives no piece at all
  // rather than one empty piece.
  EXPECT_EQ(split("a@@b@@", "@@"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(split("abc", "@@"), (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(split("", "@@").empty());
  EXPECT_EQ(join({"a", "", "b"}, "$$$"), "a$$$$$$b");
  EXPECT_EQ(replaceAll("@@@@", "@@", ","), ",,");
  // An empty pattern matches nowhere and leaves the text as it is.
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
}

TEST(ValueText, EscapedNamesKeepOnlyOrdinaryCharactersBare) {
  EXPECT_EQ(escapeWildcards("Client:Name"), "Client:Name");
  EXPECT_EQ(escapeWildcards("Prix (HT)"), "Prix \\(HT\\)");
  EXPECT_EQ(escapeWildcards("Total*"), "Total\\*");
  // The backslash is escaped like the others, so an escaped name cannot be confused with one that
  // held a backslash.
  EXPECT_EQ(escapeWildcards("()[]{}<>?*@!\\"), "\\(\\)\\[\\]\\{\\}\\<\\>\\?\\*\\@\\!\\\\");
  EXPECT_EQ(escapeWildcards("Qté #1"), "Qté #1");
}

TEST(ValueText, NoValueMarkersAreWholeValuesOnly) {
  EXPECT_TRUE(isNoValue("<%UNKNOWN%>"));
  EXPECT_TRUE(isNoValue("[<%UNKNOWN%>]"));
  // The marker must be the whole value, bare or in square brackets; a leading blank or a further
  // element makes it ordinary text.
  EXPECT_FALSE(isNoValue(" <%UNKNOWN%>"));
  EXPECT_FALSE(isNoValue("<%UNKNOWN%>@@@x"));
}

struct ElementsCase {
  std::string value;
  std::string separator;
  std::string expected;
};

void PrintTo(const ElementsCase& c, std::ostream* os) {
  *os << '"' << c.value << "\" for " << (c.separator == "\r\n" ? "a cell" : "a multi-value keyword");
}

class JoinElements : public ::testing::TestWithParam<ElementsCase> {};

// Runs are read from the left, "@@@" before "@@". With "@@" as separator, "@@@@" gives "@@" for
// its first three characters and keeps the fourth, hence "@@@"; "@@@@@" gives "@@" and then a
// comma. The "@@" put in must not be cut again, so two replacements in a row over the whole text
// would be wrong.
TEST_P(JoinElements, CutsAtTheValueLanguageSeparatorsOnly) {
  EXPECT_EQ(joinElements(GetParam().value, GetParam().separator), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinElements,
                         ::testing::Values(
                             // Table cells: one line per element.
                             ElementsCase{"a@@@b@@c", "\r\n", "a\r\nb,c"}, ElementsCase{"a@@@b", "\r\n", "a\r\nb"},
                             ElementsCase{"x@@y", "\r\n", "x,y"}, ElementsCase{"plain", "\r\n", "plain"},
                             // "###" is the value's own text, not a marker.
                             ElementsCase{"a###b@@@c", "\r\n", "a###b\r\nc"}, ElementsCase{"#@@@", "\r\n", "#\r\n"},
                             // Multi-value keywords: "@@" between elements, commas inside them.
                             ElementsCase{"a@@b@@@c@@d", "@@", "a,b@@c,d"}, ElementsCase{"@@@@", "@@", "@@@"},
                             ElementsCase{"@@@@@", "@@", "@@,"}, ElementsCase{"x###y@@@z", "@@", "x###y@@z"}));

struct PictureCase {
  std::string picture;
  std::string value;
  std::string expectedPicture;
  std::string expectedValue;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.value << " through " << c.picture; }

class PreparePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PreparePicture, GivesTheFormulaItsPictureAndValue) {
  // preparePicture rewrites both arguments in place, and the parameter is const, so it works on
  // copies.
  std::string picture = GetParam().picture;
  std::string value = GetParam().value;
  preparePicture(picture, value);
  EXPECT_EQ(picture, GetParam().expectedPicture);
  EXPECT_EQ(value, GetParam().expectedValue);
}

// The switch, the quotes and the percent sign go, and inner blanks become no-break ones. A comma
// in the picture turns the value's point into a comma, so 1234.5 becomes 1234,5, while "#0.00"
// keeps 1.5. Dropping the percent sign does not scale the value: 0.25 becomes 0,25 and not 25.
INSTANTIATE_TEST_SUITE_P(Cases, PreparePicture,
                         ::testing::Values(PictureCase{"\\# \"# ##0,00\"", "1234.5", "#" + nbsp + "##0,00", "1234,5"},
                                           PictureCase{"# ##0,00", "99", "#" + nbsp + "##0,00", "99"},
                                           PictureCase{"0,00%", "0.25", "0,00", "0,25"},
                                           PictureCase{"0%", "12", "0", "12"},
                                           PictureCase{"#0.00", "1.5", "#0.00", "1.5"},
                                           PictureCase{"  \"0\" ", "3", "0" + nbsp, "3"}));

}  // namespace
}  // namespace merger

// Field keywords, and the value language as each of the three readers
// renders it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "merge_run.h"

namespace mergetest {
namespace {

using ::testing::ElementsAre;
using testsupport::p;

// A parser whose field procedures a test runs alone.
struct XmlParserProbe : merger::XmlParser {
  using XmlParser::contains;
  using XmlParser::findReplace;
  using XmlParser::XmlParser;
};

// One value and the three texts it must give, so that each row of the table below shows side by
// side where the readers differ. Each of the three tests uses value and just one of the
// expectations.
struct ReaderCase {
  std::string value;
  std::string asField;       // visible text of "[$$F$$]"
  std::string asCell;        // the cell's text, paragraphs joined by "\n"
  std::string asMultiValue;  // visible text of the paragraph(s) of "$$multival(F,"|")$$"
};

// Quotes around the value keep blanks at its ends visible in a failure report.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class ValueLanguage : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ValueLanguage, AsAFieldKeyword) {
  MergeRun run;
  EXPECT_EQ(run.merge(p("[$$F$$]"), values(field("F", GetParam().value))), GetParam().asField);
  EXPECT_TRUE(run.messages().empty());
}

TEST_P(ValueLanguage, AsATableCell) {
  MergeRun run;
  // The table stands between its condition keyword and $$fin$$, and the single value cell aims at
  // column 1, row 1, the only cell there is.
  run.merge(p("$$table condition=\"A=B\"$$") + testsupport::table({{"$$L$$"}}) + p("$$fin$$"),
            values(valueTable({row({cell("L", GetParam().value, 1, 1)})})));
  EXPECT_EQ(run.table(), (std::vector<std::vector<std::string>>{{GetParam().asCell}}));
  EXPECT_TRUE(run.messages().empty());
}

TEST_P(ValueLanguage, AsAMultiValueKeyword) {
  MergeRun run;
  EXPECT_EQ(run.merge(p("$$multival(F,\"|\")$$"), values(field("F", GetParam().value))), GetParam().asMultiValue);
  EXPECT_TRUE(run.messages().empty());
}

// Traced with "a@@b@@@c@@d": the field keeps what precedes "@@@" and turns "@@" into a comma,
// giving "a,b"; the cell and the multi-value give the two lines "a,b" and "c,d". Without "@@@" the
// multi-value splits at "@@" instead, so "x@@y" becomes two paragraphs there but "x,y" in the
// others. An unknown mark empties a cell only when no "@@@" follows it in these cases.
INSTANTIATE_TEST_SUITE_P(Cases, ValueLanguage,
                         ::testing::Values(ReaderCase{"Lyon", "[Lyon]\n", "Lyon", "Lyon\n"},
                                           ReaderCase{"a@@@b", "[a]\n", "a\nb", "a\nb\n"},
                                           ReaderCase{"x@@y", "[x,y]\n", "x,y", "x\ny\n"},
                                           ReaderCase{"a@@b@@@c@@d", "[a,b]\n", "a,b\nc,d", "a,b\nc,d\n"},
                                           ReaderCase{"a$$$b", "[a$$$b]\n", "a$$$b", "a\n"},
                                           ReaderCase{"<%UNKNOWN%>", "[]\n", "", "\n"},
                                           ReaderCase{"[<%UNKNOWN%>]", "[]\n", "", "\n"},
                                           ReaderCase{"<%UNKNOWN%>@@@x", "[]\n", "<%UNKNOWN%>\nx", "x\n"},
                                           // "###" is written as it stands.
                                           ReaderCase{"a###b", "[a###b]\n", "a###b", "a###b\n"},
                                           ReaderCase{"1###2@@@3", "[1###2]\n", "1###2\n3", "1###2\n3\n"}));

// Field "Missing" has no keyword and must pass without a message. Keyword $$B$$ has no field, so
// the clean-up leaves an empty paragraph.
TEST(FieldReplacement, ReplacesEveryOccurrenceTablesIncluded) {
  MergeRun run;
  EXPECT_EQ(run.merge(p("$$A$$ and $$A$$") + testsupport::table({{"x $$A$$"}}) + p("$$B$$"),
                      values(field("A", "1") + field("Missing", "2"))),
            "1 and 1\nx 1\n\n");
  EXPECT_TRUE(run.messages().empty());
}

// The first field uses up the plain keyword, so "second" has nowhere to go there. The multi-value
// keyword shows the later value.
TEST(FieldReplacement, ALaterFieldOfTheSameNameFindsNothingButFeedsTheMultiValues) {
  MergeRun run;
  EXPECT_EQ(run.merge(p("$$A$$") + p("$$multival(A,\"-\")$$"), values(field("A", "first") + field("A", "second"))),
            "first\nsecond\n");
}

// Order matters: were "*" a wildcard, field "Total*" would also take $$Totalx$$ and the first line
// would read "9 9" instead of "t 9".
TEST(FieldReplacement, NamesWithWildcardCharactersMatchOnlyThemselves) {
  MergeRun run;
  // Each name, written first, leaves the keywords it resembles to their own fields.
  EXPECT_EQ(run.merge(p("$$Totalx$$ $$Total*$$") + p("$$Prix (HT)$$ / $$Prix HT$$") + p("$$[a]$$ $$a$$"),
                      values(field("Total*", "9") + field("Prix (HT)", "12") + field("[a]", "b") +
                             field("Totalx", "t") + field("Prix HT", "p") + field("a", "x"))),
            "t 9\n12 / p\nb x\n");
}

// The search must go on behind the written value. Starting again inside it would find the keyword
// once more and nest without end. The keyword brought in by the value also survives the clean-up.
TEST(FieldReplacement, AValueHoldingItsOwnKeywordIsWrittenOnce) {
  MergeRun run;
  EXPECT_EQ(run.merge(p("$$Loop$$ and $$Loop$$"), values(field("Loop", "<$$Loop$$>"))), "<$$Loop$$> and <$$Loop$$>\n");
}

TEST(FieldReplacement, OccurrencesBeforeTheSelectionAreReplacedToo) {
  // Q is written first, so P's search starts in the middle of the text.
  for (const std::string value : {"5", "5 $"}) {
    MergeRun run;
    EXPECT_EQ(run.merge(p("$$P$$ $$Q$$ $$P$$"), values(field("Q", "q") + field("P", value))),
              value + " q " + value + "\n");
  }
}

TEST(FieldReplacement, ContainsTellsWhetherTheSeparatorOccurs) {
  testsupport::RecordingMessageBox box;
  XmlParserProbe parser(box);
  EXPECT_TRUE(parser.contains("a@@@b", "@@"));
  EXPECT_TRUE(parser.contains("@@", "@@"));
  // An empty separator counts as absent, unlike in std::string::find, which finds an empty string
  // at position 0.
  EXPECT_FALSE(parser.contains("abc", ""));
  EXPECT_FALSE(parser.contains("", "@@"));
  EXPECT_FALSE(parser.contains("a@b", "@@"));
  EXPECT_TRUE(box.texts().empty());
}

// The procedure is called alone, with no document open. It shows the error and returns normally,
// so no exception reaches the caller.
TEST(FieldReplacement, AFailureIsReportedAndEndsOnlyTheReplacement) {
  testsupport::RecordingMessageBox box;
  XmlParserProbe parser(box);
  parser.findReplace("v", "A");
  EXPECT_THAT(box.texts(), ElementsAre("[findReplace] Erreur #91 : Object variable not set (no document is open)\r\n"
                                       "à la ligne 4"));
}

}  // namespace
}  // namespace mergetest

// Multi-value keywords: blocks of lines from the fields they name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "merge_run.h"

namespace mergetest {
namespace {

using ::testing::ElementsAre;
using testsupport::p;

// "@@@" separates the items of a value. Items pair up by position, so these two fields give the
// rows 01 23 with office and 06 78 with mobile.
const std::string phones = field("Phone", "01 23@@@06 78") + field("Kind", "office@@@mobile");

// One template body, the fields sent for it, and the text the merged document must then show, with
// a newline after every line of it.
struct GridCase {
  std::string name;
  std::string body;
  std::string fields;
  std::string expected;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class MultiValueGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(MultiValueGrid, WritesOneLinePerElement) {
  MergeRun run;
  EXPECT_EQ(run.merge(GetParam().body, values(GetParam().fields)), GetParam().expected);
  EXPECT_TRUE(run.messages().empty());
}

// "$$$" cuts a value into parts that successive occurrences use up: with "01 23$$$04 56" the first
// keyword shows 01 23, the second 04 56, and the third repeats 04 56 because the last part stays.
// The first field sets the number of lines: two phones with three kinds give two lines, and the
// surplus kind joins the last one as "mobile,fax". A missing item leaves its cell empty but keeps
// the separator, as in "2||".
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiValueGrid,
    ::testing::Values(
        GridCase{"TwoFields", p("$$multival(Phone,Kind,\"; \")$$"), phones, "01 23; office\n06 78; mobile\n"},
        GridCase{"NamesWithBlanks", p("$$multival( Phone , Kind,\"; \")$$"), phones, "01 23; office\n06 78; mobile\n"},
        GridCase{"EachOccurrenceTakesTheNextPart",
                 p("$$multival(Phone,\"\")$$") + p("$$multival(Phone,\"\")$$") + p("$$multival(Phone,\"\")$$"),
                 field("Phone", "01 23$$$04 56"), "01 23\n04 56\n04 56\n"},
        GridCase{"TheRestIsStoredUnderATrimmedName",
                 p("$$multival(Phone, Kind,\"; \")$$") + p("$$multival(Kind,\"\")$$"),
                 field("Phone", "1") + field("Kind", "a$$$b"), "1; a\nb\n"},
        GridCase{"MoreItemsThanTheFirstField", p("$$multival(Phone,Kind,\"; \")$$"),
                 field("Phone", "01 23@@@06 78") + field("Kind", "office@@@mobile@@@fax"),
                 "01 23; office\n06 78; mobile,fax\n"},
        GridCase{"FewerItemsLeaveEmptyCells", p("$$multival(Phone,Kind,Other,\"|\")$$"),
                 field("Phone", "1@@@2") + field("Kind", "a"), "1|a|\n2||\n"},
        GridCase{"NoValueItemsAreEmpty", p("$$multival(Phone,Kind,\"; \")$$"),
                 field("Phone", "01 23") + field("Kind", "[<%UNKNOWN%>]"), "01 23; \n"},
        GridCase{"EmptyLinesAtTheStartAreDropped", p("$$multival(Phone,\"\")$$"), field("Phone", "@@@@@@x"), "x\n"},
        GridCase{"SubValuesBecomeCommas", p("$$multival(Phone,\" / \")$$"),
                 field("Phone", "01 23@@office@@@06 78@@mobile"), "01 23,office\n06 78,mobile\n"},
        GridCase{"InTheMiddleOfText", p("Tel: $$multival(Phone,\"-\")$$ end"), field("Phone", "1@@@2"),
                 "Tel: 1\n2 end\n"}),
    [](const auto& test) { return test.param.name; });

TEST(MultiValue, AFailedExpansionIsReportedTheWalkGoesOnAndTheCleanUpTakesTheKeyword) {
  // Two keywords fail between two that work. The first has no quoted separator and the last
  // paragraph names a field without a value; both must be gone from the text, while the blanks
  // beside them stay.
  MergeRun run;
  // The field written first leaves the search wrapping; the walk must still end.
  EXPECT_EQ(run.merge(p("$$A$$ $$multival(Phone,Kind)$$") + p("$$multival(Phone,\"-\")$$") +
                          p("$$multival(Nobody,Phone,\"-\")$$ $$multival(Kind,\"-\")$$"),
                      values(field("A", "a") + phones)),
            "a \n01 23\n06 78\n office\nmobile\n");
  // The failures are expected in the order of the walk, and each names its cause in the
  // parentheses.
  EXPECT_THAT(
      run.messages(),
      ElementsAre("Erreur findReplaceMultival 9 : Subscript out of range (no quoted separator in "
                  "\"$$multival(Phone,Kind)$$\")\r\nà la ligne 4",
                  "Erreur findReplaceMultival 9 : Subscript out of range (no value for Nobody)\r\nà la ligne 6"));
}

TEST(MultiValue, KeywordsInTablesOutsideBlocksAreNotExpandedAndGo) {
  MergeRun run;
  const std::string inTable = "$$multival(Phone,\"-\")$$";
  // The same keyword stands in a table, in a paragraph and in a table again. The paragraph between
  // them must still expand, so a keyword passed over in a table must not stop the search.
  run.merge(testsupport::table({{inTable}}) + p(inTable) + testsupport::table({{inTable}}) + p("end"), values(phones));
  EXPECT_EQ(testsupport::visibleText(run.outPath), "\n01 23\n06 78\n\nend\n");
  EXPECT_TRUE(run.messages().empty());
}

TEST(MultiValue, AValueHoldingAKeywordIsNotExpandedAgain) {
  MergeRun run;
  // The inserted text equals the keyword itself. A search that resumed at the start of the
  // insertion would expand it without end, and the clean-up must leave it because it came from a
  // value.
  EXPECT_EQ(run.merge(p("$$multival(Phone,\"\")$$"), values(field("Phone", "$$multival(Phone,\"\")$$"))),
            "$$multival(Phone,\"\")$$\n");
}

TEST(MultiValue, WithoutADocumentTheFailureIsReported) {
  testsupport::RecordingMessageBox box;
  merger::XmlParser parser(box);
  platform::Dictionary in, out;
  // No document was opened on this parser, so the call must turn the failure into one message and
  // return without throwing.
  parser.findReplaceMultis(in, out);
  EXPECT_THAT(box.texts(), ElementsAre("erreur dans findReplaceMultis :91 : Object variable not set (no document is "
                                       "open)\r\nà la ligne 1"));
}

}  // namespace
}  // namespace mergetest

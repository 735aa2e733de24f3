// The merge as a whole: the walk of the value document, the clean-up, the
// save, printing, the close and docGenerated, and how each phase fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "merge_run.h"
#include "platform/failure.h"
#include "word/print_backend.h"

namespace mergetest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testsupport::p;

TEST(MergeDriver, ARootWithoutChildrenStillCleansUpSavesAndRaisesTheEvent) {
  MergeRun run;
  // No keyword survives, whatever character it begins with.
  std::string text = run.merge(
      p("$$table condition=\"A=B\"$$") + p("a $$fin$$ b $$end$$ c") + p("$$xyz$$ $$name$$ $$Name$$"), values(""));
  // The first paragraph held only a keyword and becomes an empty line. Blanks around a removed
  // keyword stay: "a $$fin$$ b" gives two blanks between a and b, and three keywords parted by
  // single blanks leave just those two blanks.
  EXPECT_EQ(text, "\na  b  c\n  \n");
  EXPECT_TRUE(run.messages().empty());
  EXPECT_EQ(run.generated, 1);
}

// Only elements named exactly "field" may fill the keywords here. The value "no" sits on an
// element called "other" and on "field-x", so a match by prefix or by the name attribute alone
// would show up in the text. Loose text, a comment and a processing instruction between them must
// not stop the walk.
TEST(MergeDriver, PassesOverOtherElementsAndNodes) {
  MergeRun run;
  EXPECT_EQ(run.merge(p("$$A$$ $$B$$"), "<values attr=\"x\">text<!-- note --><other name=\"A\" value=\"no\"/><?pi x?>" +
                                            field("A", "1") + "<field-x name=\"B\" value=\"no\"/>" + field("B", "2") +
                                            "</values>"),
            "1 2\n");
  EXPECT_TRUE(run.messages().empty());
}

TEST(MergeDriver, TheTemplateIsNeverChanged) {
  MergeRun run;
  testsupport::writeDocx(run.templatePath, p("$$A$$"));
  const std::string before = testsupport::readFile(run.templatePath);
  EXPECT_EQ(run.mergeTemplate(values(field("A", "1"))), "1\n");
  EXPECT_EQ(testsupport::readFile(run.templatePath), before);
  // The merge must also close what it opened in the shared application, or documents would pile up
  // from one merge to the next.
  EXPECT_EQ(run.application->Documents().Count(), 0);
}

// One value document that makes the merge phase fail. The name becomes the end of the test's name,
// so it must be a plain identifier, and message is the full text of the single box expected.
struct MergeFailureCase {
  std::string name;
  std::string valuesText;
  std::string message;
};

// GoogleTest finds this overload through the argument's type and prints the short name instead of
// the raw bytes of the struct.
void PrintTo(const MergeFailureCase& c, std::ostream* os) { *os << c.name; }

class MergeFailure : public ::testing::TestWithParam<MergeFailureCase> {};

// The merge phase's failures: the document is closed unsaved, the event raised.
TEST_P(MergeFailure, ClosesUnsavedAndRaisesTheEvent) {
  MergeRun run;
  // The body offers both a field keyword and a one-cell table, so the same template serves the
  // field cases and the cell cases.
  run.merge(p("$$A$$") + testsupport::table({{"$$L$$"}}), GetParam().valuesText);
  EXPECT_THAT(run.messages(), ElementsAre(GetParam().message));
  EXPECT_FALSE(run.saved());
  EXPECT_EQ(run.generated, 1);
  EXPECT_EQ(run.application->Documents().Count(), 0);
}

// Shared start of the merge phase's messages. The expectations add the error number, its
// description and a step marker: 4 when the value document has no usable root, 5 when a field or
// cell is unreadable, 10 when printing fails.
const std::string kMerge = "Erreur lors de la fusion (";

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeFailure,
    ::testing::Values(
        MergeFailureCase{"Declaration", "<?xml version=\"1.0\"?><values>" + field("A", "1") + "</values>",
                         kMerge + "13 : Type mismatch (the value document does not begin with its root element)\r\n"
                                  " à la ligne : 4)"},
        MergeFailureCase{"Comment", "<!-- reply --><values/>",
                         kMerge + "13 : Type mismatch (the value document does not begin with its root element)\r\n"
                                  " à la ligne : 4)"},
        MergeFailureCase{"NotXml", "<html><body>502",
                         kMerge + "91 : Object variable not set (the value document is empty)\r\n à la ligne : 4)"},
        MergeFailureCase{"FieldWithoutValue", values("<field name=\"A\"/>"),
                         kMerge + "94 : Invalid use of Null (field without \"value\")\r\n à la ligne : 5)"},
        MergeFailureCase{"CellWithoutNumRow",
                         values(valueTable({row({"<cell name=\"L\" value=\"x\" numCol=\"1\"/>"})})),
                         kMerge + "94 : Invalid use of Null (cell without \"numRow\")\r\n à la ligne : 5)"},
        MergeFailureCase{"NumColNotANumber",
                         values(valueTable({row({"<cell name=\"L\" value=\"x\" numCol=\"one\" numRow=\"1\"/>"})})),
                         kMerge + "13 : Type mismatch (\"one\" is not a whole number)\r\n à la ligne : 5)"},
        MergeFailureCase{"NumRowOutOfRange",
                         values(valueTable({row({"<cell name=\"L\" value=\"x\" numCol=\"1\" numRow=\"32768\"/>"})})),
                         kMerge + "6 : Overflow (\"32768\" is outside -32768..32767)\r\n à la ligne : 5)"}),
    [](const auto& test) { return test.param.name; });

// The valid field A comes before the nameless one, so the failure strikes a document that is
// already partly filled. No partial result may reach the output path.
TEST(MergeDriver, FieldsBeforeAFailureStayWrittenButNothingIsSaved) {
  MergeRun run;
  run.merge(p("$$A$$"), values(field("A", "1") + "<field value=\"2\"/>"));
  EXPECT_THAT(run.messages(), ElementsAre(HasSubstr("(field without \"name\")")));
  EXPECT_FALSE(run.saved());
}

// A failure to open differs from a failure to merge: docGenerated is not raised at all, so the
// count stays 0 where the cases above expect 1. The path points into the run's fresh directory,
// where no such file was written.
TEST(MergeDriver, AnOpeningFailureEndsWithoutSaveNorEvent) {
  MergeRun run;
  run.parser.wo(run.application);
  run.parser.word_filename((run.dir / "missing.docx").string());
  run.parser.save_as_location(run.outPath.string());
  run.parser.find_replace_in_Word();
  // This must be an ASSERT, because the next lines index the first message and would read past the
  // end of an empty list.
  ASSERT_EQ(run.box.messages().size(), 1u);
  EXPECT_THAT(run.messages()[0], StartsWith("Erreur lors d'ouverture du document avant fusion ("));
  EXPECT_THAT(run.messages()[0], ::testing::EndsWith("\r\nà la ligne : 1)"));
  EXPECT_FALSE(run.saved());
  EXPECT_EQ(run.generated, 0);
}

// The parser is built by hand because MergeRun hands over its application before each merge.
// Without one, the same opening message appears with error 91, and the box's title, button and
// icon are checked too.
TEST(MergeDriver, WithoutAWordApplicationNothingOpens) {
  testsupport::RecordingMessageBox box;
  merger::XmlParser parser(box);
  int generated = 0;
  parser.docGenerated.subscribe([&] { ++generated; });
  parser.find_replace_in_Word();
  EXPECT_THAT(box.texts(), ElementsAre("Erreur lors d'ouverture du document avant fusion (91 : Object variable not "
                                       "set (wo)\r\nà la ligne : 1)"));
  EXPECT_EQ(box.messages()[0].title, "talvero");
  EXPECT_EQ(box.messages()[0].buttons, platform::Buttons::OK);
  EXPECT_EQ(box.messages()[0].icon, platform::Icon::None);
  EXPECT_EQ(generated, 0);
}

TEST(MergeDriver, TheValueDocumentIsACopyAndReadsBackAsText) {
  testsupport::RecordingMessageBox box;
  merger::XmlParser parser(box);
  EXPECT_EQ(parser.xDoc(), "");
  pugi::xml_document document;
  templating::loadXml(document, "<values><field name=\"A\" value=\"&lt;%UNKNOWN%&gt;\"/></values>");
  parser.xDoc(document);
  // Emptying the caller's document after the hand-over shows that the parser kept its own copy:
  // the field is still there when read back. The text returns with "&lt;" escaped but a bare ">",
  // so it equals the source in meaning, not byte for byte.
  document.first_child().remove_children();
  EXPECT_EQ(parser.xDoc(), "<values><field name=\"A\" value=\"&lt;%UNKNOWN%>\"/></values>");
  templating::loadXml(document, "<other/>");
  // A second hand-over replaces the first document and adds nothing to it.
  parser.xDoc(document);
  EXPECT_EQ(parser.xDoc(), "<other/>");
  EXPECT_TRUE(box.texts().empty());
}

TEST(MergeDriver, AValueDocumentHandedOverIsTakenWhole) {
  mergetest::MergeRun run;
  testsupport::writeDocx(run.templatePath, testsupport::p("A=$$A$$"));
  merger::ValueDocument document;
  ASSERT_TRUE(document.load(mergetest::values(mergetest::field("A", "1"))));
  run.parser.wo(run.application);
  run.parser.word_filename(run.templatePath.string());
  run.parser.xDoc(std::move(document));
  // Moving leaves the caller's document without a root, in contrast to the copying overload tested
  // above, while the parser reads back and merges the whole content.
  EXPECT_FALSE(document.firstChild());
  EXPECT_EQ(run.parser.xDoc(), "<values><field name=\"A\" value=\"1\"/></values>");
  run.parser.save_as_location(run.outPath.string());
  run.parser.find_replace_in_Word();
  EXPECT_EQ(testsupport::visibleText(run.outPath), "A=1\n");
  EXPECT_TRUE(run.messages().empty());
}

// A backend whose jobs stay pending for a number of polls.
class SlowPrinter : public word::PrintBackend {
 public:
  // Each accepted job is reported as pending for the given number of polls. With refuse set,
  // submit throws before it records anything, so packages stays empty.
  explicit SlowPrinter(int polls, bool refuse = false) : polls_(polls), refuse_(refuse) {}
  void submit(const std::string& package, const std::string&) override {
    if (refuse_) throw platform::Failure(4198, "Command failed");
    packages.push_back(package);
    pending_ = polls_;
  }
  int pendingJobs() override {
    ++asked;
    // The count is returned before it is lowered: with 5 polls the answers are 5, 4, 3, 2, 1, then
    // 0. The sixth call is thus the first to see an empty queue, which is why the printing test
    // expects at least 6 calls.
    return pending_ > 0 ? pending_-- : 0;
  }
  int remaining() const { return pending_; }
  std::vector<std::string> packages;
  int asked = 0;

 private:
  int polls_;
  bool refuse_;
  int pending_ = 0;
};

TEST(MergeDriver, PrintingReturnsOnlyOnceNoJobIsPending) {
  MergeRun run;
  auto printer = std::make_shared<SlowPrinter>(5);
  run.application->setPrintBackend(printer);
  run.parser.tobeP(true);
  EXPECT_TRUE(run.parser.tobeP());
  // The start value -1 tells an event that was never raised from one raised with no job left. The
  // subscriber samples the printer at the moment of the event, so 0 means the wait came first.
  int pendingWhenGenerated = -1;
  run.parser.docGenerated.subscribe([&] { pendingWhenGenerated = printer->remaining(); });
  run.merge(p("$$A$$"), values(field("A", "printed")));
  ASSERT_EQ(printer->packages.size(), 1u);
  EXPECT_EQ(pendingWhenGenerated, 0);
  EXPECT_GE(printer->asked, 6);
  // What was printed is the merged document.
  testsupport::writeFile(run.dir / "printed.docx", printer->packages[0]);
  EXPECT_EQ(testsupport::visibleText(run.dir / "printed.docx"), "printed\n");
  EXPECT_TRUE(run.messages().empty());
}

// The returned text is read from the saved file, so "1" proves that the save was done before the
// printer refused. The error is reported, yet the event is still raised once.
TEST(MergeDriver, APrintFailureComesAfterTheSave) {
  MergeRun run;
  run.application->setPrintBackend(std::make_shared<SlowPrinter>(0, true));
  run.parser.tobeP(true);
  EXPECT_EQ(run.merge(p("$$A$$"), values(field("A", "1"))), "1\n");
  EXPECT_THAT(run.messages(), ElementsAre(kMerge + "4198 : Command failed\r\n à la ligne : 10)"));
  EXPECT_EQ(run.generated, 1);
}

// A working printer is installed but tobeP is left alone, so an empty package list shows that
// having a backend is not enough to print.
TEST(MergeDriver, NoPrintingUnlessAsked) {
  MergeRun run;
  auto printer = std::make_shared<SlowPrinter>(1);
  run.application->setPrintBackend(printer);
  run.merge(p("x"), values(""));
  EXPECT_TRUE(printer->packages.empty());
}

}  // namespace
}  // namespace mergetest

// The index the engine keeps beside the XML must always say what the XML
// says: after any sequence of edits, the document saved and reopened shows
// the same text. A seeded random walk over the editing operations.
#include <gmock/gmock.h>

#include <random>

#include "word/table.h"
#include "word_engine_fixture.h"

using wordtest::run;

namespace {

// Walks at random through edits of one document and compares its text with that of a saved and
// reopened copy. The steps share the selection: selecting everything, finding a marker or moving
// by cells decides where later steps write. Table edits are skipped while the selection is outside
// a table, so the walk needs no fixed order.
class ConsistencyTest : public wordtest::EngineTest {
 protected:
  std::string reopenedContent() {
    const auto path = dir / "check.docx";
    document->SaveAs(path.string());
    // A second Application has to build its text from the saved file alone, with nothing carried
    // over from the engine under test.
    word::Application other;
    return other.Documents().Open(path.string())->Content();
  }
};

TEST_F(ConsistencyTest, RandomEditsKeepTheIndexAndTheXmlInStep) {
  std::string body;
  for (int i = 0; i < 6; ++i) {
    // The marker $$ab$$ starts in a bold run and ends in an italic one, with a bookmark start
    // between them, so replacing it must cut across runs and a bookmark.
    body += "<w:p>" + run("p" + std::to_string(i) + " $$a", "<w:b/>") + "<w:bookmarkStart w:id=\"" + std::to_string(i) +
            "\" w:name=\"b" + std::to_string(i) + "\"/>" + run("b$$ $$c$$", "<w:i/>") + "<w:bookmarkEnd w:id=\"" +
            std::to_string(i) + "\"/></w:p>";
  }
  body += testsupport::table({{"$$x$$", "$$y$$ z"}, {"$$w$$", "end"}}) + "<w:p/>";
  open(body);

  // The fixed seed makes a failed step come back on the next run.
  std::mt19937 random(20240601);
  // Empty text, tabs and several kinds of line break, plus a value that is itself a marker, so
  // later searches can find it again.
  const std::vector<std::string> values = {"", "v", "two\r\nlines", "tab\there", "a\vb", "$$c$$", "x\ry\nz", "\r\n"};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int step = 0; step < 200; ++step) {
    word::Selection& s = selection();
    switch (pick(5)) {
      case 0:
        if (find("($$)?*($$)", word::wdFindContinue)) s.Text(values[pick(values.size())]);
        break;
      case 1: document->Select(); break;
      case 2:
        if (s.Information(word::wdWithInTable)) {
          word::Table table = s.Tables(1);
          const int rows = table.Rows().Count();
          // Rows and cells count from 1, hence the + 1. Both columns exist, as the table is built
          // with two.
          table.Cell(static_cast<int>(pick(static_cast<std::size_t>(rows))) + 1, static_cast<int>(pick(2)) + 1)
              .Select();
          s.Text(values[pick(values.size())]);
        } else if (find("($$)?*($$)", word::wdFindContinue)) {
          // Puts a fresh marker in place of the one found, so the walk does not run out of text to
          // find.
          s.Text("$$x$$");
        }
        break;
      case 3:
        if (s.Information(word::wdWithInTable)) {
          word::Table table = s.Tables(1);
          table.Rows().Add(table.Rows(static_cast<int>(pick(static_cast<std::size_t>(table.Rows().Count()))) + 1));
        }
        break;
      case 4:
        if (s.Information(word::wdWithInTable)) s.MoveRight(word::wdCell, static_cast<int>(pick(4)) + 1);
        break;
    }
    // Saving and reopening is done on every tenth step, so a mismatch stems from one of the ten
    // steps up to the number printed.
    if (step % 10 == 9) {
      ASSERT_EQ(reopenedContent(), document->Content()) << "after step " << step;
      document->Selection().Text();  // the selection stays readable
    }
  }
  EXPECT_EQ(reopenedContent(), document->Content());
}

}  // namespace

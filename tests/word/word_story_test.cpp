// The stories of a document as searches read them: the main text, then the
// notes, the text boxes, and the headers and footers of each section.
#include <gmock/gmock.h>

#include "story_docx.h"
#include "word/fields.h"
#include "word/table.h"
#include "word_engine_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// Builds documents whose text is spread over the main part, notes, text box, headers and footers,
// then searches and edits them through the one selection. openStories writes and opens the
// package, the tests work on it, and saved() reads the written package back as a map from part
// name to content, so a test can check the very part an edit belongs to.
class StoryTest : public wordtest::EngineTest {
 protected:
  void openStories(const testsupport::Stories& stories) {
    testsupport::writeStoriesDocx(source(), stories);
    document = app.Documents().Open(source().string());
  }

  std::map<std::string, std::string> saved() {
    const auto path = dir / "saved.docx";
    document->SaveAs(path.string());
    return testsupport::readPackage(path);
  }

  // Each story gets its own keyword, so the text of a match tells which story it came from.
  static testsupport::Stories everyStory() {
    testsupport::Stories s;
    s.main = testsupport::p("$$main$$");
    s.footnote = testsupport::p("$$footnote$$");
    s.endnote = testsupport::p("$$endnote$$");
    s.textBox = testsupport::p("$$box$$");
    s.evenHeader = testsupport::p("$$evenHeader$$");
    s.header = testsupport::p("$$header$$");
    s.evenFooter = testsupport::p("$$evenFooter$$");
    s.footer = testsupport::p("$$footer$$");
    s.firstHeader = testsupport::p("$$firstHeader$$");
    s.firstFooter = testsupport::p("$$firstFooter$$");
    return s;
  }
};

TEST_F(StoryTest, SearchesReadTheStoriesInWordsOrder) {
  openStories(everyStory());
  document->Select();
  std::vector<std::string> found;
  std::vector<int> stories;
  // Ends because this search does not wrap. "?*" asks for at least one character between the
  // dollar signs.
  while (find("($$)?*($$)")) {
    found.push_back(selection().Text());
    stories.push_back(selection().Story());
  }
  // Eleven matches from ten keywords: the text box's is found twice, as stories 3 and 4.
  EXPECT_THAT(found, ElementsAre("$$main$$", "$$footnote$$", "$$endnote$$", "$$box$$", "$$box$$", "$$evenHeader$$",
                                 "$$header$$", "$$evenFooter$$", "$$footer$$", "$$firstHeader$$", "$$firstFooter$$"));
  EXPECT_THAT(stories, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  // Content covers the main text alone; the two notes and the text box appear in it as single
  // control characters.
  EXPECT_EQ(document->Content(), "$$main$$\r\x02\x02\x01\r");
  // A search that wraps goes from the last story back to the main text.
  ASSERT_TRUE(find("($$)main($$)", word::wdFindContinue));
  EXPECT_EQ(selection().Story(), 0);
}

TEST_F(StoryTest, EditsOfEveryStoryAreSavedInTheirParts) {
  openStories(everyStory());
  word::Find& f = selection().Find();
  f.Text("($$)?*($$)");
  f.MatchWildcards(true);
  word::ExecuteOptions all;
  all.ReplaceWith = "filled";
  all.Replace = word::wdReplaceAll;
  ASSERT_TRUE(f.Execute(all));
  const auto parts = saved();
  for (const auto& [name, xml] : parts) {
    // Relationship parts and parts outside word/ hold no story text.
    if (name.find(".rels") != std::string::npos || name.rfind("word/", 0) != 0) continue;
    EXPECT_THAT(xml, Not(HasSubstr("$$"))) << name;
  }
  EXPECT_THAT(parts.at("word/header2.xml"), HasSubstr(">filled<"));
  EXPECT_THAT(parts.at("word/footnotes.xml"), HasSubstr(">filled<"));
  // The separator is a note entry of its own in the part and has to survive the replacement of the
  // note's text.
  EXPECT_THAT(parts.at("word/footnotes.xml"), HasSubstr("w:separator"));
}

TEST_F(StoryTest, AnUnchangedStoryPartIsCopiedAsItWas) {
  openStories(everyStory());
  ASSERT_TRUE(find("($$)main($$)"));
  selection().Text("x");
  const auto path = dir / "saved.docx";
  document->SaveAs(path.string());
  // Compares the stored entries of both packages, so an edit of the main text must leave the
  // header's entry identical.
  EXPECT_EQ(testsupport::rawEntry(path, "word/header2.xml"), testsupport::rawEntry(source(), "word/header2.xml"));
}

TEST_F(StoryTest, TablesOfAFooterGrowAndTheirFormulasAreComputed) {
  testsupport::Stories s;
  s.main = testsupport::p("body");
  s.footer = testsupport::table({{"$$amount$$"}, {"total"}});
  openStories(s);
  ASSERT_TRUE(find("($$)amount($$)"));
  selection().Text("2");
  // The new row goes in before "total", which moves to row 3; its formula then adds 2 and 3.
  selection().Rows().Add(selection().Tables(1).Rows(2));
  selection().Tables(1).Cell(2, 1).Select();
  selection().Text("3");
  selection().Tables(1).Cell(3, 1).Formula("=SUM(ABOVE)", "0");
  document->Fields().Update();
  // Comes after Update, so the computed 5 is what stays as plain text once the field is gone.
  document->Fields().UnlinkFormulas();
  const std::string footer = saved().at("word/footer1.xml");
  EXPECT_THAT(footer, HasSubstr(">2<"));
  EXPECT_THAT(footer, HasSubstr(">3<"));
  EXPECT_THAT(footer, HasSubstr(">5<"));
  EXPECT_THAT(footer, Not(HasSubstr("SUM")));
}

}  // namespace

// Documents nested deeper than any real one are refused at open rather than
// overflowing the stack of the engine's walks.
#include <gmock/gmock.h>

#include "word_engine_fixture.h"

using testing::HasSubstr;
using wordtest::run;

namespace {

// Wraps one keyword in the same markup many times over, writes that as a document and checks
// whether the engine opens it. body() joins the opening strings, the keyword and the closing
// strings; DeepNesting expects a platform::Failure for each listed nesting, and NestingTest
// expects 60 nested tables to open, be searched, edited and saved.
struct Nesting {
  const char* name;
  const char* open;
  const char* close;
  int depth;
  bool inParagraph;  // the nesting stands inside one paragraph
};

void PrintTo(const Nesting& nesting, std::ostream* out) { *out << nesting.name; }

// `times` must not be negative, as the cast would turn it into a huge size. Reserving first avoids
// regrowth: 100000 times the 13 characters of "<w:customXml>" is 1.3 million bytes.
std::string repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string body(const Nesting& nesting) {
  const std::string keyword = run("$$Client:Name$$");
  // Hyperlinks belong inside a paragraph, so there the run is innermost; block-level elements wrap
  // the paragraph itself.
  if (nesting.inParagraph) {
    return "<w:p>" + repeat(nesting.open, nesting.depth) + keyword + repeat(nesting.close, nesting.depth) + "</w:p>";
  }
  return repeat(nesting.open, nesting.depth) + "<w:p>" + keyword + "</w:p>" + repeat(nesting.close, nesting.depth);
}

class NestingTest : public wordtest::EngineTest {};

class DeepNesting : public wordtest::EngineTest, public testing::WithParamInterface<Nesting> {};

TEST_P(DeepNesting, IsRefusedAsAFileThatCannotBeOpened) {
  testsupport::writeDocx(source(), body(GetParam()));
  try {
    app.Documents().Open(source().string());
    // Reached only if Open returns; FAIL leaves the test at once, so the count below is checked
    // only after a refusal.
    FAIL() << "opened";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), 5792);
    EXPECT_THAT(failure.description(), HasSubstr("cannot be opened"));
    EXPECT_THAT(failure.description(), HasSubstr("levels deep"));
  }
  // A refused document must not stay in the collection.
  EXPECT_EQ(app.Documents().Count(), 0);
}

// Depth counts repetitions, not elements: a table repetition opens three elements, a content
// control two. The tables' closing string starts with an empty paragraph because a cell has to end
// with one.
INSTANTIATE_TEST_SUITE_P(
    Open, DeepNesting,
    testing::Values(Nesting{"CustomXml", "<w:customXml>", "</w:customXml>", 100000, false},
                    Nesting{"ContentControls", "<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 50000, false},
                    Nesting{"Tables", "<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>", 50000, false},
                    Nesting{"Hyperlinks", "<w:hyperlink>", "</w:hyperlink>", 200000, true},
                    Nesting{"JustBeyondTheLimit", "<w:customXml>", "</w:customXml>", 255, false}),
    [](const testing::TestParamInfo<Nesting>& named) { return std::string(named.param.name); });

TEST_F(NestingTest, WithinTheLimitOpensAndReads) {
  // 60 repetitions of three elements make 180 levels, below the 255 that are refused above.
  const Nesting tables{"Tables", "<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>", 60, false};
  open(body(tables));
  EXPECT_THAT(document->Content(), HasSubstr("$$Client:Name$$"));
  EXPECT_TRUE(find("($$)Client:Name($$)"));
  selection().Text("Ann");
  EXPECT_THAT(savedXml(), HasSubstr("Ann"));
}

}  // namespace

// Documents the engine did not write: LibreOffice-saved templates (source in
// tests/word/fixtures/*.fodt). Their merges, read back by other readers, are
// tests of the merger (tests/merger/merger_fixture_test.cpp).
#include <gmock/gmock.h>

#include "word_engine_fixture.h"

using testing::ElementsAre;

namespace {

std::filesystem::path fixture(const std::string& name) {
  return testsupport::sourceDir() / "tests/word/fixtures" / name;
}

// The template as LibreOffice saved it: .docx, and the legacy formats that
// Documents.Open converts (named .doc whatever they hold, as downloads are).
class LibreOfficeTemplate : public wordtest::EngineTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(fixture(GetParam()), source());
    document = app.Documents().Open(source().string());
  }
};

TEST_P(LibreOfficeTemplate, KeywordsAndTablesAreSeenAsWordShowsThem) {
  document->Select();
  std::vector<std::string> keywords;
  std::vector<long> rows;
  while (find("($$)?*($$)")) {
    keywords.push_back(selection().Text());
    rows.push_back(selection().Information(word::wdStartOfRangeRowNumber));
  }
  EXPECT_THAT(keywords, ElementsAre("$$Client:Name$$", "$$Doc:Link$$", "$$table condition=\"Line:Order=Order:Id\"$$",
                                    "$$Line:Id$$", "$$Line:Name$$", "$$Line:Qty#\\# \"0,00\"$$", "$$fin$$",
                                    "$$Doc:Total$$", "$$Doc:Nested$$", "$$Doc:End$$", "$$Doc:Header$$"));
  // The page header's keyword comes after the main text's, as its story does.
  EXPECT_THAT(rows, ElementsAre(-1, -1, -1, 2, 2, 2, 3, 3, 2, -1, -1));
}

INSTANTIATE_TEST_SUITE_P(Formats, LibreOfficeTemplate,
                         testing::Values("merge_template.docx", "merge_template.doc", "merge_template.rtf"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                           const std::string name = tested.param;
                           return name.substr(name.find('.') + 1);
                         });

}  // namespace

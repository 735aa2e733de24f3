// Documents the engine did not write: LibreOffice-saved templates (source in
// tests/word/fixtures/*.fodt), and results read back by other readers.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "word/fields.h"
#include "word/table.h"
#include "command_output.h"
#include "word_engine_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

std::filesystem::path fixture(const std::string& name) { return testsupport::sourceDir() / "tests/word/fixtures" / name; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// The template as LibreOffice saved it: .docx, and the legacy formats that
// Documents.Open converts (named .doc whatever they hold, as downloads are).
class LibreOfficeTemplate : public wordtest::EngineTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(fixture(GetParam()), source());
    document = app.Documents().Open(source().string());
  }

  std::string replaceField(const std::string& name, const std::string& value) {
    if (!find("($$)" + name + "($$)", word::wdFindContinue)) return "not found";
    selection().Text(value);
    return "";
  }

  void insertRowBelow() {
    word::Selection& s = selection();
    const int r = static_cast<int>(s.Information(word::wdEndOfRangeRowNumber));
    if (r < s.Information(word::wdMaximumNumberOfRows)) {
      s.Rows().Add(s.Tables(1).Rows(r + 1));
      s.Tables(1).Rows(static_cast<int>(s.Information(word::wdEndOfRangeRowNumber)) + 1).Select();
    } else {
      s.MoveRight(word::wdCell, s.Rows(1).Cells().Count());
      s.Rows(1).Select();
    }
  }

  // The merge of three lines, a total and the clean-up, as the merger runs it.
  void merge() {
    EXPECT_EQ(replaceField("Client:Name", "Ann Smith"), "");
    EXPECT_EQ(replaceField("Doc:Link", "example.com"), "");
    const std::vector<std::vector<std::string>> records = {{"1", "Alpha", "2,5"}, {"2", "Beta", "10"}, {"3", "Gamma", "0,25"}};
    for (std::size_t n = 0; n < records.size(); ++n) {
      if (n > 0) insertRowBelow();
      for (std::size_t c = 0; c < 3; ++c) {
        if (n == 0 && c < 2) {
          EXPECT_EQ(replaceField(c == 0 ? "Line:Id" : "Line:Name", records[n][c]), "");
          continue;
        }
        if (n == 0) {
          ASSERT_TRUE(find("($$)Line:Qty#?*($$)", word::wdFindContinue));
        }
        selection().Expand(word::wdTable);
        word::Cell cell = selection().Tables().Item(1).Cell(static_cast<int>(2 + n), static_cast<int>(c) + 1);
        cell.Select();
        if (c < 2) {
          selection().Text(records[n][c]);
        } else {
          selection().Text("");
          cell.Formula("=" + records[n][c], "0,00");
        }
      }
    }
    EXPECT_EQ(replaceField("Doc:Total", ""), "");
    selection().Tables(1).Cell(5, 3).Formula("=SUM(ABOVE)", "0,00");
    EXPECT_EQ(replaceField("Doc:Nested", "deep"), "");
    EXPECT_EQ(replaceField("Doc:End", "here"), "");
    word::Find& f = selection().Find();
    f.Text("($$)[(table)(fin)]?*($$)");
    word::ExecuteOptions cleanUp;
    cleanUp.ReplaceWith = "";
    cleanUp.Replace = word::wdReplaceAll;
    cleanUp.Wrap = word::wdFindContinue;
    while (f.Execute(cleanUp)) {
    }
    document->Fields().Update();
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
                                    "$$Doc:Total$$", "$$Doc:Nested$$", "$$Doc:End$$"));
  EXPECT_THAT(rows, ElementsAre(-1, -1, -1, 2, 2, 2, 3, 3, 2, -1));
}

TEST_P(LibreOfficeTemplate, MergedResultReadsBackInPythonDocx) {
  merge();
  const auto result = dir / "result.doc";
  document->SaveAs(result.string());
  const std::string script =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "for p in d.paragraphs: print('P:' + p.text)\n"
      "for r in d.tables[0].rows: print('R:' + '|'.join(c.text for c in r.cells))\n";
  testsupport::writeFile(dir / "read.py", script);
  const auto read = testsupport::commandOutput("/usr/bin/python3 " + (dir / "read.py").string() + " " + result.string());
  ASSERT_TRUE(read) << "python-docx could not read the result";
  EXPECT_THAT(lines(*read), ElementsAre("P:Dear Ann Smith, welcome.", "P:Site: ", "P:Lines:", "P:Nested:", "P:End here.",
                                        "R:Id|Name|Qty", "R:1|Alpha|2,50", "R:2|Beta|10,00", "R:3|Gamma|0,25",
                                        "R:Total||12,75"));
}

TEST_P(LibreOfficeTemplate, MergedResultConvertsToTextInLibreOffice) {
  merge();
  const auto result = dir / "result.docx";
  document->SaveAs(result.string());
  const std::string profile = "file://" + (dir / "profile").string();
  ASSERT_TRUE(testsupport::commandOutput("cd " + dir.path().string() + " && timeout 120 soffice -env:UserInstallation=" + profile +
                     " --headless --convert-to txt:Text result.docx >/dev/null 2>&1"));
  const std::string text = testsupport::readFile(dir / "result.txt");
  for (const char* expected : {"Dear Ann Smith, welcome.", "Site: example.com", "Gamma", "12,75", "deep", "End here."}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
  EXPECT_THAT(text, testing::Not(HasSubstr("$$")));
}

INSTANTIATE_TEST_SUITE_P(Formats, LibreOfficeTemplate,
                         testing::Values("merge_template.docx", "merge_template.doc", "merge_template.rtf"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                           const std::string name = tested.param;
                           return name.substr(name.find('.') + 1);
                         });

}  // namespace

// Telling an OpenDocument text by its first bytes.
#include <gtest/gtest.h>

#include <string>

#include "docx_builder.h"
#include "platform/open_document.h"

namespace {

// A zip's first local header for an entry `name` stored with `content`,
// with `extra` bytes of extra field between them.
std::string localEntry(const std::string& name, const std::string& content, std::size_t extra = 0) {
  std::string header("PK\x03\x04", 4);
  header += std::string(22, '\0');  // version, flags, method (stored), time, date, sizes
  header += static_cast<char>(name.size() & 0xFF);
  header += static_cast<char>(name.size() >> 8);
  header += static_cast<char>(extra & 0xFF);
  header += static_cast<char>(extra >> 8);
  return header + name + std::string(extra, 'x') + content;
}

struct HeadCase {
  const char* name;
  std::string head;
  bool openDocumentText;
};
void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

std::string fixtureHead(const char* name) {
  return testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures" / name)
      .substr(0, platform::openDocumentHeadBytes);
}

class OpenDocumentHead : public testing::TestWithParam<HeadCase> {};

TEST_P(OpenDocumentHead, IsToldByTheFirstEntry) {
  EXPECT_EQ(platform::beginsOpenDocumentText(GetParam().head), GetParam().openDocumentText);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, OpenDocumentHead,
    testing::Values(
        HeadCase{"LibreOfficeText", fixtureHead("order_template.odt"), true},
        HeadCase{"LibreOfficeTemplate", fixtureHead("order_template.ott"), true},
        HeadCase{"WordPackage", fixtureHead("merge_template.docx"), false},
        HeadCase{"Spreadsheet", localEntry("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), false},
        HeadCase{"ExtraFieldBeforeTheContent", localEntry("mimetype", "application/vnd.oasis.opendocument.text", 5),
                 true},
        HeadCase{"OtherFirstEntry", localEntry("mimetypes", "application/vnd.oasis.opendocument.text"), false},
        HeadCase{"CutInTheHeader", localEntry("mimetype", "").substr(0, 29), false},
        HeadCase{"NameLongerThanTheHead", localEntry("mimetype", "").substr(0, 34), false},
        HeadCase{"Empty", "", false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

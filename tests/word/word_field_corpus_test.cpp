// The corpus round trip: every template of the repository's fixtures that
// holds fields (fixtures/layout_fields.docx was converted by LibreOffice
// from layout_fields.fodt: a table of contents, page numbers in the text and
// the footer, a page reference) is opened, its fields updated and saved; the
// fields that need page layout or an index, links, merge fields and locked
// fields read exactly as before, code and result.
#include <gmock/gmock.h>

#include <pugixml.hpp>

#include "docx_builder.h"
#include "word/application.h"
#include "word/document.h"
#include "word/fields.h"

namespace {

namespace fs = std::filesystem;

bool isStory(const std::string& part) {
  return part == "word/document.xml" || part.rfind("word/header", 0) == 0 || part.rfind("word/footer", 0) == 0 ||
         part == "word/footnotes.xml" || part == "word/endnotes.xml";
}

bool isLayoutBound(const std::string& code, bool locked) {
  std::string kind = code.substr(code.find_first_not_of(' ') == std::string::npos ? 0 : code.find_first_not_of(' '));
  kind = kind.substr(0, kind.find_first_of(" \\"));
  for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kKinds[] = {"PAGE",  "NUMPAGES",   "SECTIONPAGES", "PAGEREF",       "TOC",
                                       "INDEX", "MERGEFIELD", "HYPERLINK",    "INCLUDEPICTURE"};
  return locked || std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

// Every outermost complex field of a story read as "code => result", kept
// only when it is bound to the layout (read without the engine).
std::vector<std::string> layoutBoundFields(const std::string& xml) {
  pugi::xml_document document;
  document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  std::vector<std::string> found;
  int depth = 0;
  bool separated = false;
  bool locked = false;
  std::string code, result;
  pugi::xpath_node_set marks = document.select_nodes("//w:fldChar | //w:instrText | //w:t");
  marks.sort();  // in document order
  for (const pugi::xpath_node& hit : marks) {
    const pugi::xml_node node = hit.node();
    const std::string name = node.name();
    if (name == "w:fldChar") {
      const std::string type = node.attribute("w:fldCharType").value();
      if (type == "begin" && depth++ == 0) {
        code.clear();
        result.clear();
        separated = false;
        locked = node.attribute("w:fldLock");
      } else if (type == "separate" && depth == 1) {
        separated = true;
      } else if (type == "end" && --depth == 0 && isLayoutBound(code, locked)) {
        found.push_back(code + " => " + result);
      }
    } else if (depth == 1 && !separated && name == "w:instrText") {
      code += node.text().get();
    } else if (depth >= 1 && separated && name == "w:t") {
      result += node.text().get();
    }
  }
  return found;
}

std::vector<fs::path> templatesWithFields() {
  std::vector<fs::path> corpus;
  for (const auto& entry : fs::recursive_directory_iterator(testsupport::sourceDir() / "tests")) {
    if (entry.path().extension() != ".docx" || entry.path().parent_path().filename() != "fixtures") continue;
    for (const auto& [part, xml] : testsupport::readPackage(entry.path())) {
      if (isStory(part) && xml.find("w:fldChar") != std::string::npos) {
        corpus.push_back(entry.path());
        break;
      }
    }
  }
  std::sort(corpus.begin(), corpus.end());
  return corpus;
}

TEST(FieldCorpus, HoldsTemplatesWithLayoutBoundFields) {
  std::size_t layoutBound = 0;
  for (const fs::path& path : templatesWithFields()) {
    for (const auto& [part, xml] : testsupport::readPackage(path)) {
      if (isStory(part)) layoutBound += layoutBoundFields(xml).size();
    }
  }
  EXPECT_GE(layoutBound, 6u);
}

class FieldCorpus : public testing::TestWithParam<fs::path> {};

TEST_P(FieldCorpus, LayoutBoundFieldsSurviveTheUpdateUnchanged) {
  testsupport::TempDir dir;
  word::Application app;
  auto document = app.Documents().Open(GetParam().string());
  document->Fields().Update();
  document->SaveAs((dir / "saved.docx").string());
  document->Close(0);
  const auto before = testsupport::readPackage(GetParam());
  const auto after = testsupport::readPackage(dir / "saved.docx");
  for (const auto& [part, xml] : before) {
    if (!isStory(part)) continue;
    ASSERT_TRUE(after.count(part)) << part;
    EXPECT_EQ(layoutBoundFields(after.at(part)), layoutBoundFields(xml)) << part;
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, FieldCorpus, testing::ValuesIn(templatesWithFields()),
                         [](const auto& test) { return test.param.stem().string(); });

}  // namespace

// One scan of a small template built in a test, through the document engine.
#pragma once

#include <memory>
#include <string>

#include "docx_builder.h"
#include "platform/message_box.h"
#include "recording_message_box.h"
#include "scanner/doc_parser.h"
#include "word/application.h"
#include "word/selection.h"
#include "worked_example.h"

namespace scanner {

// A parser whose finder and classifiers a test drives one by one.
struct DocParserProbe : DocParser {
  using DocParser::DocParser;
  void open() { openTemplate(); }
  using DocParser::nextKeyword;
  std::string selected() { return selection().Text(); }
  using DocParser::isTableKeyword;
  bool isWithinTable() { return DocParser::isWithinTable(""); }
  int cellNumRow() { return DocParser::cellNumRow(""); }
  int cellNumCol() { return DocParser::cellNumCol(""); }
  using DocParser::isChild;
};

struct Scan {
  std::shared_ptr<word::Application> app = std::make_shared<word::Application>();
  testsupport::RecordingMessageBox box;
  DocParserProbe parser{box};
  int generated = 0;

  explicit Scan(const std::string& templatePath, const std::string& type = "T", const std::string& id = "1") {
    parser.xmlGenerated.subscribe([this] { ++generated; });
    parser.wo(app);
    parser.templateFilenameLocation(templatePath);
    parser.nomPage(type);
    parser.idPage(id);
  }

  // Scans and returns the request text.
  std::string run() {
    parser.parser();
    return parser.getXMLDoc();
  }
};

// A template holding `body`, in a folder of its own.
struct TemplateFile {
  testsupport::TempDir dir;
  std::string path = (dir / "template.docx").string();
  explicit TemplateFile(const std::string& body) { testsupport::writeDocx(path, body); }
};

struct BodyScan : TemplateFile, Scan {
  explicit BodyScan(const std::string& body, const std::string& type = "T", const std::string& id = "1")
      : TemplateFile(body), Scan(path, type, id) {}
};

// The request of type "T" and id "1" around `children`.
inline std::string request(const std::string& children) {
  return children.empty() ? "<object name=\"T\" id=\"1\"/>" : "<object name=\"T\" id=\"1\">" + children + "</object>";
}

}  // namespace scanner

// One merge of a small template, as the merger tests run it: value
// documents written as text, the result read back without the engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "command_output.h"
#include "docx_builder.h"
#include "merger/xml_parser.h"
#include "platform/message_box.h"
#include "process.h"
#include "recording_message_box.h"
#include "template/xml_text.h"
#include "word/application.h"

namespace mergetest {

inline std::string attr(const std::string& text) { return testsupport::xmlEscape(text); }

inline std::string field(const std::string& name, const std::string& value) {
  return "<field name=\"" + attr(name) + "\" value=\"" + attr(value) + "\"/>";
}

inline std::string cell(const std::string& name, const std::string& value, int numCol, int numRow,
                        const std::string& format = {}) {
  std::string xml = "<cell name=\"" + attr(name) + "\" value=\"" + attr(value) + "\" numCol=\"" +
                    std::to_string(numCol) + "\" numRow=\"" + std::to_string(numRow) + "\"";
  if (!format.empty()) xml += " format=\"" + attr(format) + "\"";
  return xml + "/>";
}

inline std::string row(const std::vector<std::string>& cells) {
  std::string xml = "<row>";
  for (const auto& c : cells) xml += c;
  return xml + "</row>";
}

inline std::string valueTable(const std::vector<std::string>& rows) {
  std::string xml = "<table>";
  for (const auto& r : rows) xml += r;
  return xml + "</table>";
}

inline std::string values(const std::string& children) { return "<values>" + children + "</values>"; }

// The cells' visible texts of one table of a saved document, paragraphs of a
// cell joined by "\n".
inline std::vector<std::vector<std::string>> tableTexts(const std::filesystem::path& docx, int index = 0) {
  pugi::xml_document document;
  const std::string xml = testsupport::readPackage(docx).at("word/document.xml");
  document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  std::vector<std::vector<std::string>> rows;
  pugi::xpath_node_set tables = document.select_nodes("//w:tbl");
  if (index >= static_cast<int>(tables.size())) return rows;
  for (pugi::xml_node tr : tables[static_cast<std::size_t>(index)].node().children("w:tr")) {
    rows.emplace_back();
    for (pugi::xml_node tc : tr.children("w:tc")) {
      std::string text;
      bool first = true;
      for (pugi::xml_node p : tc.children("w:p")) {
        if (!first) text += "\n";
        first = false;
        for (pugi::xpath_node t : p.select_nodes(".//w:t")) text += t.node().text().get();
      }
      rows.back().push_back(text);
    }
  }
  return rows;
}

// What python-docx reads in a saved document: its paragraphs, then the cells
// of each table row joined by "|", one per line.
inline std::string readWithPythonDocx(const std::filesystem::path& docx) {
  const std::string script =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "for p in d.paragraphs: print(p.text)\n"
      "for t in d.tables:\n"
      "    for r in t.rows: print('|'.join(c.text for c in r.cells))\n";
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "read.py", script);
  return testsupport::commandOutput("/usr/bin/python3 " + testsupport::shellQuoted((dir / "read.py").string()) + " " +
                                    testsupport::shellQuoted(docx.string()))
      .value_or("");
}

// A template written from a body, merged with a value document given as text.
struct MergeRun {
  testsupport::RecordingMessageBox box;
  testsupport::TempDir dir;
  std::shared_ptr<word::Application> application = std::make_shared<word::Application>();
  std::filesystem::path templatePath = dir / "template.docx";
  std::filesystem::path outPath = dir / "out.docx";
  merger::XmlParser parser{box};
  int generated = 0;

  MergeRun() {
    parser.docGenerated.subscribe([this] { ++generated; });
  }

  // Merges and returns the visible text of the result ("" when none was saved).
  std::string merge(const std::string& body, const std::string& valuesText) {
    testsupport::writeDocx(templatePath, body);
    return mergeTemplate(valuesText);
  }

  std::string mergeTemplate(const std::string& valuesText) {
    pugi::xml_document document;
    templating::loadXml(document, valuesText);
    parser.wo(application);
    parser.word_filename(templatePath.string());
    parser.xDoc(document);
    parser.save_as_location(outPath.string());
    parser.find_replace_in_Word();
    return saved() ? testsupport::visibleText(outPath) : std::string();
  }

  bool saved() const { return std::filesystem::exists(outPath); }
  std::vector<std::string> messages() const { return box.texts(); }
  std::vector<std::vector<std::string>> table(int index = 0) const { return tableTexts(outPath, index); }
};

}  // namespace mergetest

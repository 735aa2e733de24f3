// Table cells: the first record fills the template row where its keywords
// stand; every later record fills the row the driver has just inserted,
// addressed by the cell's row and column.
#include "merger/value_text.h"
#include "merger/xml_parser.h"
#include "word/constants.h"
#include "word/selection.h"
#include "word/table.h"

namespace merger {

void XmlParser::findReplaceTable(std::string value, std::string name, std::int16_t numCol, std::int16_t numRow,
                                 bool firstRowDone, std::string& format) {
  static const platform::Composer report = platform::composer("erreur dans findReplaceTable : ", "\r\nà la ligne {L}");
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        value = joinElements(value, "\r\n");
        if (firstRowDone) {
          writeLaterRowCell(at, value, numCol, numRow, format);
        } else {
          writeTemplateRowCell(at, value, name, numCol, numRow, format);
        }
      },
      report);
}

void XmlParser::writeTemplateRowCell(platform::Step& at, std::string& value, const std::string& name,
                                     std::int16_t numCol, std::int16_t numRow, std::string& format) {
  at(2);
  // A formatted keyword is written name#format="P".
  const std::string pattern = "($$)" + escapeWildcards(name) + (format.empty() ? "($$)" : "#?*($$)");
  word::ExecuteOptions options;
  options.Wrap = word::wdFindContinue;
  if (!searchFor(pattern).Execute(options)) return;
  at(3);
  noteTemplateCell();
  if (isNoValue(value)) {
    selection().Text("");
  } else if (format.empty()) {
    at(4);
    // A multi-value keyword of the row stays for the row's expansion.
    if (!contains(selection().Text(), "$$multival")) writeValue(value);
  } else {
    at(5);
    selection().Expand(word::wdTable);
    writeFormula(at, selection().Tables().Item(1).Cell(numRow, numCol), value, format);
  }
}

void XmlParser::writeLaterRowCell(platform::Step& at, std::string& value, std::int16_t numCol, std::int16_t numRow,
                                  std::string& format) {
  at(6);
  selection().Expand(word::wdTable);
  const word::Table table = selection().Tables().Item(1);
  at(7);
  word::Cell target = table.Cell(numRow, numCol);
  target.Select();
  table.Cell(numRow - 1, numCol).Select();
  const std::string above = selection().Text();
  at(8);
  target.Select();
  if (contains(above, "$$multival")) {
    selection().Text(above);
  } else if (isNoValue(value)) {
    selection().Text("");
  } else if (format.empty()) {
    writeValue(value);
  } else {
    writeFormula(at, target, value, format);
  }
}

// The whole content of the cell gives way to the formula field.
void XmlParser::writeFormula(platform::Step& at, word::Cell cell, std::string& value, std::string& format) {
  at(9);
  cell.Select();
  preparePicture(format, value);
  selection().Text("");
  at(10);
  cell.Formula("=" + value, format);
}

}  // namespace merger

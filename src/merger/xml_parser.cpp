// The merger's properties and the merge driver: the opening, the walk of the
// value document, and the steps that end every merge.
#include "merger/xml_parser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "merger/value_text.h"
#include "platform/failure.h"
#include "platform/message_pump.h"
#include "template/keyword.h"
#include "template/names.h"
#include "template/xml_text.h"
#include "word/application.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/fields.h"
#include "word/selection.h"
#include "word/table.h"

namespace merger {

namespace {

using platform::Step;
namespace names = templating::names;

// An attribute to read into `into`, whose storage is reused item after item.
struct Wanted {
  const char* name = nullptr;
  std::string& into;
  bool required = true;
  bool found = false;
};

// Reads the attributes in one pass over the node's own (the first of a name
// counts, as node.attribute() finds it). A required attribute that is
// missing reads as Null, which no text can hold: the first one, in the order
// given, fails; an optional one reads as empty.
template <std::size_t N>
void readAttributes(const ValueDocument::Node& node, Wanted (&wanted)[N]) {
  for (ValueDocument::Attribute attribute = node.firstAttribute(); attribute; attribute = attribute.next()) {
    const char* name = attribute.name();
    for (Wanted& w : wanted) {
      if (!w.found && name[0] == w.name[0] && std::strcmp(name, w.name) == 0) {
        w.into.assign(attribute.value());
        w.found = true;
        break;
      }
    }
  }
  for (Wanted& w : wanted) {
    if (w.found) continue;
    if (w.required) {
      throw platform::Failure(94, std::string("Invalid use of Null (") + node.name() + " without \"" + w.name + "\")");
    }
    w.into.clear();
  }
}

ValueDocument::Node rootElement(const ValueDocument& document, const std::string& serverAnswer) {
  const ValueDocument::Node first = document.firstChild();
  if (!first) throw platform::followedBy(platform::errors::objectMissing("the value document is empty"), serverAnswer);
  if (first.kind() != ValueDocument::Kind::element) {
    throw platform::followedBy(
        platform::errors::typeMismatch("the value document does not begin with its root element"), serverAnswer);
  }
  return first;
}

}  // namespace

XmlParser::XmlParser(platform::MessageBox& box) : trap_(box, "talvero") {}

XmlParser::~XmlParser() = default;

void XmlParser::wo(std::shared_ptr<word::Application> application) {
  trap_.set(wo_, std::move(application), platform::composer("erreur dans wo :"));
}

void XmlParser::xDoc(const pugi::xml_document& document) {
  trap_.run(
      [&](Step& at) {
        at(1);
        xDoc_.load(document);
      },
      platform::composer("erreur dans xDoc : "));
}

void XmlParser::xDoc(ValueDocument&& document) {
  trap_.set(xDoc_, std::move(document), platform::composer("erreur dans xDoc : "));
}

std::string XmlParser::xDoc() {
  return trap_.value(
      std::string(),
      [&] {
        pugi::xml_document dom;
        xDoc_.copyTo(dom);
        return templating::xmlText(dom);
      },
      platform::composer("erreur dans xDoc : "));
}

void XmlParser::word_filename(const std::string& path) {
  trap_.set(word_filename_, path, platform::composer("erreur dans word_filename : "));
}

void XmlParser::save_as_location(const std::string& path) {
  trap_.set(save_as_location_, path, platform::composer("erreur dans save_as_location : "));
}

void XmlParser::find_replace_in_Word() {
  const bool opened =
      trap_.run([&](Step& at) { openTemplate(at); },
                platform::composer("Erreur lors d'ouverture du document avant fusion (", "\r\nà la ligne : {L})"));
  if (!opened) return;
  const platform::Composer mergeReport = platform::composer("Erreur lors de la fusion (", "\r\n à la ligne : {L})");
  platform::Dictionary fieldValues;
  platform::Dictionary tableValues;
  trap_.run([&](Step& at) { merge(at, fieldValues, tableValues); }, mergeReport);
  // The close must not throw past this method either; its failure is a
  // failure of the merge as a whole.
  trap_.run(
      [&](Step& at) {
        at(11);
        targetDocument_->Close(word::wdDoNotSaveChanges);
      },
      mergeReport);
  targetDocument_.reset();
  wordSelection_ = nullptr;
  docGenerated.raise();
}

void XmlParser::openTemplate(Step& at) {
  at(1);
  targetDocument_ = application().Documents().Open(word_filename_);
  at(2);
  targetDocument_->Activate();
  at(3);
  wordSelection_ = &application().Selection();
}

void XmlParser::merge(Step& at, platform::Dictionary& fieldValues, platform::Dictionary& tableValues) {
  at(4);
  const ValueDocument::Node root = rootElement(xDoc_, serverAnswer_);
  at(5);
  formattedNames_ = formattedFieldNames();
  for (ValueDocument::Node child = root.firstChild(); child; child = child.nextSibling()) {
    if (child.isElement(names::field)) {
      writeField(child, fieldValues);
    } else if (child.isElement(names::table)) {
      fillTable(child);
    }
  }
  at(6);
  findReplaceMultis(tableValues, fieldValues);
  at(7);
  removeTableKeywords();
  restoreShieldedMarks();
  at(8);
  document().Fields().Update();
  if (!keepFields_) document().Fields().UnlinkFormulas();
  at(9);
  document().SaveAs(save_as_location_);
  at(10);
  if (tobeP_) printAndWait();
}

void XmlParser::writeField(const ValueDocument::Node& field, platform::Dictionary& fieldValues) {
  Wanted attributes[] = {{names::name, name_}, {names::value, value_}};
  readAttributes(field, attributes);
  findReplace(value_, name_);
  if (fieldValues.Exists(name_)) fieldValues.Remove(name_);
  // Multi-value keywords read "@@" as their element separator, and commas
  // in place of the sub-value separators.
  fieldValues.Add(name_, contains(value_, "@@@") ? joinElements(value_, "@@") : value_);
}

void XmlParser::fillTable(const ValueDocument::Node& table) {
  bool firstRowDone = false;
  MultiValueCells multiValueCells;
  int templateRow = 0;
  int inserted = 0;
  for (ValueDocument::Node row = table.firstChild(); row; row = row.nextSibling()) {
    if (!row.isElement(names::row)) continue;
    if (firstRowDone && selection().Information(word::wdWithInTable) != 0) {
      insertRowBelow();
      ++inserted;
    }
    // Only a table whose template row holds multi-value keywords needs
    // the values of its later records once written.
    RecordValues record;
    RecordValues* kept = !firstRowDone || !multiValueCells.empty() ? &record : nullptr;
    templateRow_ = firstRowDone ? nullptr : &multiValueCells;
    for (ValueDocument::Node cell = row.firstChild(); cell; cell = cell.nextSibling()) {
      if (cell.isElement(names::cell)) writeCell(cell, firstRowDone, kept);
    }
    templateRow_ = nullptr;
    if (!firstRowDone && !record.positions.empty()) templateRow = record.positions.front().first;
    expandRowMultiValues(firstRowDone, record, multiValueCells);
    firstRowDone = true;
  }
  // Totals below the rows made from the template row count them all.
  if (inserted > 0 && templateRow > 0 && selection().Information(word::wdWithInTable) != 0) {
    selection().Tables().Item(1).FollowInsertedRows(templateRow, inserted);
  }
}

void XmlParser::writeCell(const ValueDocument::Node& cell, bool firstRowDone, RecordValues* record) {
  Wanted attributes[] = {{names::numCol, numCol_},
                         {names::numRow, numRow_},
                         {names::value, value_},
                         {names::name, name_},
                         {names::format, format_, false}};
  readAttributes(cell, attributes);
  const std::int16_t numCol = platform::toInt16(numCol_);
  const std::int16_t numRow = platform::toInt16(numRow_);
  if (record) {
    if (record->byName.Exists(name_)) record->byName.Remove(name_);
    record->byName.Add(name_, contains(value_, "@@@") ? joinElements(value_, "@@") : value_);
    record->written[name_] = isNoValue(value_) ? std::string() : joinElements(value_, "\r\n");
    record->positions.emplace_back(numRow, numCol);
  }
  findReplaceTable(value_, name_, numCol, numRow, firstRowDone, format_);
  clearItem();
}

// A multi-value keyword of the template row stands for a block of each
// record's own values, in the record's row: the cell writes leave such
// keywords in place, so the template row's are read once the first record
// is written, then expanded into every row.
void XmlParser::expandRowMultiValues(bool firstRowDone, RecordValues& record, MultiValueCells& cells) {
  if (record.positions.empty()) return;
  const std::int16_t row = record.positions.front().first;
  if (firstRowDone) {
    for (const auto& [column, text] : cells) {
      const std::string later = laterRowText(text, record);
      findReplaceMultivalInCell(row, column, &later, record.byName);
    }
    return;
  }
  const MultiValueCells others = templateRowMultiValues(record, cells);
  cells.insert(cells.end(), others.begin(), others.end());
  // The template row itself keeps what its cells were given.
  for (const auto& cell : cells) findReplaceMultivalInCell(row, cell.first, nullptr, record.byName);
}

// Before the template row's cell receives a value: what it held, when that
// is a multi-value keyword with others.
void XmlParser::noteTemplateCell() {
  if (!templateRow_ || selection().Information(word::wdWithInTable) == 0) return;
  const auto column = static_cast<std::int16_t>(selection().Information(word::wdStartOfRangeColumnNumber));
  const auto row = static_cast<int>(selection().Information(word::wdStartOfRangeRowNumber));
  if (std::any_of(templateRow_->begin(), templateRow_->end(), [&](const auto& c) { return c.first == column; })) return;
  std::string text = selection().Tables().Item(1).Cell(row, column).Text();
  if (contains(text, "$$multival")) templateRow_->emplace_back(column, std::move(text));
}

std::string XmlParser::laterRowText(const std::string& text, const RecordValues& record) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t begin = text.find("$$", from);
    const std::size_t end = begin == std::string::npos ? begin : text.find("$$", begin + 3);
    if (end == std::string::npos) break;
    const std::string name = text.substr(begin + 2, end - begin - 2);
    auto value = record.written.find(name);
    out += text.substr(from, begin - from);
    out += value != record.written.end() && name.rfind("multival", 0) != 0 ? shieldMarks(value->second)
                                                                           : text.substr(begin, end + 2 - begin);
    from = end + 2;
  }
  return out + text.substr(from);
}

XmlParser::MultiValueCells XmlParser::templateRowMultiValues(const RecordValues& record, const MultiValueCells& noted) {
  static const platform::Composer report = platform::composer("Erreur findReplaceMultival ", "\r\nà la ligne {L}");
  MultiValueCells cells;
  trap_.run(
      [&](Step& at) {
        at(1);
        cells = multiValueCellsOf(record, noted);
      },
      report);
  return cells;
}

XmlParser::MultiValueCells XmlParser::multiValueCellsOf(const RecordValues& record, const MultiValueCells& noted) {
  MultiValueCells cells;
  // A row whose every keyword is a multi-value one left the selection where
  // it was: its table is the one of the next multi-value keyword.
  word::ExecuteOptions wrap;
  wrap.Wrap = word::wdFindContinue;
  if (selection().Information(word::wdWithInTable) == 0 &&
      (!searchFor("($$)multival?*($$)").Execute(wrap) || selection().Information(word::wdWithInTable) == 0)) {
    return cells;
  }
  const word::Table table = selection().Tables().Item(1);
  for (const auto& [row, column] : record.positions) {
    // A copy: clang 14 lets no lambda capture a structured binding.
    auto inColumn = [wanted = column](const auto& c) { return c.first == wanted; };
    if (std::any_of(noted.begin(), noted.end(), inColumn) || std::any_of(cells.begin(), cells.end(), inColumn))
      continue;
    std::string text = table.Cell(row, column).Text();
    if (contains(text, "$$multival")) cells.emplace_back(column, std::move(text));
  }
  return cells;
}

// The new row lies directly below the row holding the selection, the row of
// the cell written last; past the table's last row, moving right by cells
// appends one.
void XmlParser::insertRowBelow() {
  word::Selection& sel = selection();
  const long row = sel.Information(word::wdEndOfRangeRowNumber);
  if (row < sel.Information(word::wdMaximumNumberOfRows)) {
    sel.Rows().Add(sel.Tables(1).Rows(static_cast<int>(row) + 1));
    sel.Tables(1).Rows(static_cast<int>(sel.Information(word::wdEndOfRangeRowNumber)) + 1).Select();
  } else {
    sel.MoveRight(word::wdCell, sel.Rows(1).Cells().Count());
    sel.Rows(1).Select();
  }
}

// Every keyword left in any story goes with its marks: openers, closers,
// names the server did not answer, the rows of a block without records. (The
// pattern once written "($$)[(table)(fin)]?*($$)" read its brackets as a set
// of single characters and kept every keyword that began with another one.)
void XmlParser::removeTableKeywords() {
  word::ExecuteOptions replaceAll;
  replaceAll.Wrap = word::wdFindContinue;
  replaceAll.ReplaceWith = "";
  replaceAll.Replace = word::wdReplaceAll;
  while (searchFor(templating::keywordPattern).Execute(replaceAll)) {
  }
}

void XmlParser::writeValue(const std::string& value) {
  std::string text = shieldMarks(value);
  if (text.size() != value.size()) shielded_ = true;
  selection().Text(text);
}

void XmlParser::writeCellText(const std::string& text) {
  if (text.find(shieldedDollar) != std::string::npos) shielded_ = true;
  selection().Text(text);
}

void XmlParser::restoreShieldedMarks() {
  if (!std::exchange(shielded_, false)) return;
  word::Find& find = searchFor(std::string(shieldedDollar));
  find.MatchWildcards(false);
  word::ExecuteOptions replaceAll;
  replaceAll.ReplaceWith = "$";
  replaceAll.Replace = word::wdReplaceAll;
  find.Execute(replaceAll);
}

void XmlParser::printAndWait() {
  document().PrintOut();
  while (application().BackgroundPrintingStatus() != 0) platform::sleepMilliseconds(1);
}

word::Find& XmlParser::searchFor(const std::string& pattern) {
  word::Find& find = selection().Find();
  find.ClearFormatting();
  find.Text(pattern);
  find.MatchAllWordForms(false);
  find.MatchSoundsLike(false);
  find.MatchWildcards(true);
  return find;
}

word::Application& XmlParser::application() {
  if (!wo_) throw platform::errors::objectMissing("wo");
  return *wo_;
}

word::Document& XmlParser::document() {
  if (!targetDocument_) throw platform::errors::objectMissing("no document is open");
  return *targetDocument_;
}

word::Selection& XmlParser::selection() {
  if (!wordSelection_) throw platform::errors::objectMissing("no document is open");
  return *wordSelection_;
}

void XmlParser::clearItem() {
  numCol_.clear();
  numRow_.clear();
  format_.clear();
  value_.clear();
  name_.clear();
}

}  // namespace merger

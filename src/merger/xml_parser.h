// The document merger: writes the values of a value document into a Word
// template and saves, prints and closes the result.
//
//   XmlParser merger(box);
//   merger.wo(application);
//   merger.word_filename(templatePath);
//   merger.xDoc(values);                 // root first: nothing may stand before it
//   merger.save_as_location(outPath);
//   merger.docGenerated.subscribe(...);
//   merger.find_replace_in_Word();       // docGenerated is raised before it returns
//
// Every procedure traps its own failures and reports each in one OK box
// without icon titled "talvero"; nothing is thrown to the caller. A failure
// while opening the template ends the merge with no save and no event; a
// failure while merging still closes the document unsaved and raises
// docGenerated. The template file itself is never changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "merger/value_document.h"
#include "platform/dictionary.h"
#include "platform/event.h"
#include "platform/message_box.h"
#include "platform/trap.h"

namespace word {
class Application;
class Cell;
class Document;
class Find;
class Selection;
}  // namespace word

namespace merger {

class XmlParser {
 public:
  explicit XmlParser(platform::MessageBox& box);
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // The Word application the merge opens its document in; never quit here.
  void wo(std::shared_ptr<word::Application> application);
  bool tobeP() const { return tobeP_; }
  void tobeP(bool print) { tobeP_ = print; }
  // After the field update the formula fields are stored as the results they
  // show, so that every reader shows the same amounts (a reader that
  // recalculates, such as LibreOffice, would otherwise apply its own number
  // conventions and ignore the number picture). True keeps them live, for
  // sites whose users recalculate in Word.
  bool keepFields() const { return keepFields_; }
  void keepFields(bool keep) { keepFields_ = keep; }
  // Replaces the value document by a copy of `document`.
  void xDoc(const pugi::xml_document& document);
  // Replaces the value document by `document` itself, which is left empty:
  // for a caller that parsed it for the merge, at no copying cost.
  void xDoc(ValueDocument&& document);
  // The value document as XML text; empty after a failure.
  std::string xDoc();
  // What the server answered with the value document (the text of
  // templating::serverAnswerSuffix), ending the description of a failure
  // to read it: empty when it answered 2xx.
  void serverAnswer(const std::string& suffix) { serverAnswer_ = suffix; }
  void word_filename(const std::string& path);
  void save_as_location(const std::string& path);

  // Expands every multi-value keyword outside tables with the values of
  // `outTable`, consuming their "$$$" parts; `inTable` is not read.
  void findReplaceMultis(platform::Dictionary& inTable, platform::Dictionary& outTable);
  // Opens, merges, cleans up, updates fields, saves, prints when asked,
  // closes, then raises docGenerated.
  void find_replace_in_Word();

  platform::Event docGenerated;

 protected:
  // Trapped procedures of the merge, protected so that a subclass can run
  // them alone (the tests do).
  void findReplace(std::string value, std::string name);
  bool contains(const std::string& text, const std::string& separator);

 private:
  void findReplaceTable(std::string value, std::string name, std::int16_t numCol, std::int16_t numRow,
                        bool firstRowDone, std::string& format);
  void findReplaceMultival(platform::Dictionary& values);
  // Expands the keywords of `text` (the cell's own text when null) into
  // the cell (row, column) of the selection's table.
  void findReplaceMultivalInCell(std::int16_t row, std::int16_t column, const std::string* text,
                                 platform::Dictionary& values);
  std::string multiValueBlock(platform::Step& at, const std::string& text, platform::Dictionary& values);

  // The steps of find_replace_in_Word.
  void openTemplate(platform::Step& at);
  void merge(platform::Step& at, platform::Dictionary& fieldValues, platform::Dictionary& tableValues);
  void writeField(const ValueDocument::Node& field, platform::Dictionary& fieldValues);
  // The values of one record of a table, for the row's multi-value
  // keywords: by name, as fieldValues holds them, and the cells written.
  struct RecordValues {
    platform::Dictionary byName;
    std::map<std::string, std::string> written;                    // the values as cells take them
    std::vector<std::pair<std::int16_t, std::int16_t>> positions;  // row, column
  };
  // The template row's cells holding multi-value keywords: column and text
  // as the template has it.
  using MultiValueCells = std::vector<std::pair<std::int16_t, std::string>>;

  void fillTable(const ValueDocument::Node& table);
  // Writes one cell; keeps its value in `record` when given.
  void writeCell(const ValueDocument::Node& cell, bool firstRowDone, RecordValues* record);
  void expandRowMultiValues(bool firstRowDone, RecordValues& record, MultiValueCells& cells);
  // The template row's other cells holding multi-value keywords.
  MultiValueCells templateRowMultiValues(const RecordValues& record, const MultiValueCells& noted);
  MultiValueCells multiValueCellsOf(const RecordValues& record, const MultiValueCells& noted);
  void noteTemplateCell();
  // A later record's text of a template cell: its plain keywords by the
  // record's values, multi-value keywords left for the expansion.
  static std::string laterRowText(const std::string& text, const RecordValues& record);
  void insertRowBelow();
  void removeTableKeywords();
  void printAndWait();

  void replaceEveryOccurrence(const std::string& value, const std::string& pattern);
  void replaceFormattedOccurrences(const std::string& value, const std::string& name);
  // The names of the formatted field keywords the template holds.
  std::set<std::string> formattedFieldNames();
  std::string formattedValue(std::string value, std::string picture);
  void writeTemplateRowCell(platform::Step& at, std::string& value, const std::string& name, std::int16_t numCol,
                            std::int16_t numRow, std::string& format);
  void writeLaterRowCell(platform::Step& at, std::string& value, std::int16_t numCol, std::int16_t numRow,
                         std::string& format);
  void writeFormula(platform::Step& at, word::Cell cell, std::string& value, std::string& format);

  // Puts a value (or a text made of values) in place of the selection.
  void writeValue(const std::string& value);
  // Puts a cell's text in place of the selection: the template's own text,
  // whose leftover keywords the clean-up removes, around values already
  // shielded.
  void writeCellText(const std::string& text);
  void restoreShieldedMarks();

  // Sets the search criteria in the one order every search uses.
  word::Find& searchFor(const std::string& pattern);
  word::Application& application();
  word::Document& document();
  word::Selection& selection();
  void clearItem();

  platform::Trap trap_;
  std::shared_ptr<word::Application> wo_;
  std::shared_ptr<word::Document> targetDocument_;
  word::Selection* wordSelection_ = nullptr;
  std::string word_filename_;
  std::string save_as_location_;
  bool tobeP_ = false;
  bool keepFields_ = false;
  bool shielded_ = false;
  // While a block's first record is written: its template row's cells that
  // hold multi-value keywords, read before a value is written into them.
  MultiValueCells* templateRow_ = nullptr;
  std::string serverAnswer_;
  std::set<std::string> formattedNames_;  // of the merge running  // a value written holds a "$"; see shieldedDollar
  ValueDocument xDoc_;
  // The attribute texts of the field or cell being written.
  std::string numCol_, numRow_, format_, value_, name_;
};

}  // namespace merger

// Calculated fields: evaluating a field code and writing fields in
// WordprocessingML.
//
// The document model calls these; they know nothing of selections.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "word/number_conventions.h"

namespace word::fields {

// The table around a field, as its formula sees it. Rows and cells are
// 1-based; `cellText` is the cell's visible text without its end mark.
class TableContext {
 public:
  virtual ~TableContext() = default;
  virtual int rowCount() const = 0;
  virtual int cellCount(int row) const = 0;
  virtual std::string cellText(int row, int cell) const = 0;
  virtual int currentRow() const = 0;  // the cell holding the field
  virtual int currentCell() const = 0;
};

// Evaluates a field code such as `=SUM(ABOVE) \# "# ##0,00"` and returns the
// text the field shows: the number through the picture switch when there is
// one, else in the general form of the conventions; an error text (as Word
// shows it, e.g. "!Syntax Error, )") when the formula cannot be evaluated.
// `table` is null outside tables. Never throws for a bad formula.
std::string evaluate(std::string_view code, const TableContext* table, const NumberConventions& conventions);

// True when the code is a calculated field ("=" first, after blanks).
bool isCalculated(std::string_view code);

// Formats `value` through a number picture (the text of a `\#` switch,
// without its quotes).
std::string formatNumber(double value, std::string_view picture, const NumberConventions& conventions);

// Replaces the content of `paragraph` (keeping its w:pPr) by one complex
// field: begin, instruction, separate, result, end; every run takes `runProperties`
// (a w:rPr node, or empty for none).
void writeField(pugi::xml_node paragraph, const std::string& code, const std::string& result,
                pugi::xml_node runProperties);

// A field found in a tree: its code, and where its result lies.
struct FieldRef {
  std::string code;
  pugi::xml_node begin;      // the w:r holding fldChar begin, or the w:fldSimple
  pugi::xml_node paragraph;  // the w:p holding the field's result
};

// Fields of `story` (e.g. w:body) in document order, complex and simple,
// outermost first; nested fields are not returned. Deleted revisions are skipped.
std::vector<FieldRef> findFields(pugi::xml_node story);

// The marks of a complex field: its w:fldChar elements of type begin,
// separate (null when it has none) and end, matched as Word nests fields.
struct FieldMarks {
  pugi::xml_node begin;
  pugi::xml_node separate;
  pugi::xml_node end;
};

// The fields of a story as Word nests them: each with the fields nested in
// its code, updated before it. Fields nested in a result are not listed (an
// update replaces them with the result). The marks let the functions below
// pass over the nested fields' code without walking it, so that reading and
// rewriting a field costs as much as its own markup; they hold while the
// tree's fields are changed through these functions only.
struct FieldNode {
  FieldRef field;  // its code is read afresh by codeOf
  bool locked = false;
  FieldMarks marks;  // empty for a w:fldSimple
  std::vector<FieldNode> inCode;
};
std::vector<FieldNode> findFieldTree(pugi::xml_node story);

// The code of a field as it stands now: the instruction text, with the
// results of the fields nested in it.
std::string codeOf(const FieldNode& node);

// Rewrites the field's instruction as `code`; false, changing nothing, for
// a field whose code holds another field.
bool setCode(pugi::xml_node begin, const std::string& code);

// The text the field shows now: its result's visible text.
std::string storedResult(const FieldNode& node);

// Which formatting a new result takes: that of the result's first run (or
// of the field's first run when it has no result), as \* MERGEFORMAT keeps
// it; or, for \* CHARFORMAT, that of the code's first character.
enum class ResultLook { OfTheResult, OfTheCode };

// Replaces the field's shown result by `result`, in the formatting `look` names.
void setResult(const FieldRef& field, const std::string& result, ResultLook look = ResultLook::OfTheResult);
// The same for a field of a tree, whose marks follow the change.
void setResult(FieldNode& node, const std::string& result, ResultLook look = ResultLook::OfTheResult);

// Replaces the field by its result, runs and formatting kept: the field's
// marks and instruction go, the text it shows stays, as plain text that no
// reader recalculates. A field whose marks share one run is left as it is.
void unlink(const FieldRef& field);

}  // namespace word::fields

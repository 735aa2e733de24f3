// The results of the fields Word computes without page layout, from a field
// code whose nested fields show their results already.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "word/fields/date_picture.h"
#include "word/fields/field_code.h"
#include "word/number_conventions.h"

namespace word::fields {

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const;
};
using PropertyMap = std::map<std::string, std::string, NoCase>;

// What fields read besides their codes.
struct DocumentFacts {
  CivilTime now;
  std::string locale = "en_US";
  std::string timeZone = "UTC";
  std::string userName;
  std::string userInitials;  // empty: taken from userName
  std::string path;          // the document's file
  NumberConventions conventions;
  // By the names DOCPROPERTY gives them: Title, Subject, Author, Keywords,
  // Comments, LastSavedBy, RevisionNumber, Category, CreateTime,
  // LastSavedTime, LastPrinted (dates as stored, W3C date-time).
  PropertyMap coreProperties;
  PropertyMap extendedProperties;  // the package's application properties (Company, Manager, ...)
  PropertyMap customProperties;
  PropertyMap variables;  // DOCVARIABLE
  // The current text of a bookmark, none when there is no such bookmark.
  std::function<std::optional<std::string>(const std::string&)> bookmarkText;
};

// True for the fields that keep the result stored with them: those that
// need page layout or an index (PAGE, NUMPAGES, SECTIONPAGES, PAGEREF, TOC,
// INDEX, ...), merge fields, links and included pictures.
bool keepsStoredResult(std::string_view code);

// Computes fields in document order; SEQ numbering runs across the calls.
class FieldComputer {
 public:
  explicit FieldComputer(const DocumentFacts& facts) : facts_(facts) {}

  // The result the field shows now, its switches applied; none when it keeps
  // its stored result (a field of keepsStoredResult, one the engine does not
  // know, a reference to a missing bookmark, property or variable). `table`
  // is the table around the field, null outside tables. `stored` is the
  // result stored with the field: a formula only LibreOffice's syntax reads
  // keeps its number format, one no syntax reads keeps the stored result.
  std::optional<std::string> compute(std::string_view code, const TableContext* table, std::string_view stored = {});

 private:
  const DocumentFacts& facts_;
  std::map<std::string, long, NoCase> sequences_;
};

}  // namespace word::fields

/*
 * Computes the text a field shows from its code, the document's facts and the result stored with
 * it. Each call to compute builds a short-lived Computation, which parses the code, picks a raw
 * result by the field's kind, then puts it through the number picture and the general formats. An
 * empty optional on that path means the stored result stays, while an empty string is a real
 * result that shows nothing. The SEQ counters are the one state that lasts between calls, so
 * fields must be computed in document order and once each.
 */
#include "word/fields/field_computer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "word/fields/field_instruction.h"
#include "word/fields/general_format.h"
#include "word/fields/libreoffice_formula.h"
#include "word/fields/number_picture.h"
#include "word/fields/text_units.h"

namespace word::fields {
namespace {

// Splits into UTF-8 characters so that "?" stands for a whole accented letter and not one of its
// bytes. The length is capped at the bytes left, so a character cut off at the end stays inside
// the text. The views point into `text`, which must outlive them.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(text[at])), text.size() - at);
    out.push_back(text.substr(at, length));
    at += length;
  }
  return out;
}

// IF's text comparison: "?" is any one character, "*" any run of them.
bool wildcardMatch(std::string_view text, std::string_view pattern) {
  // Greedy matching that remembers only the latest "*". On a mismatch the pattern goes back to
  // just after that star, and the star takes in one more character. For "abcbd" against "a*bd",
  // the star first stands for nothing and "b" matches, but "c" is not "d"; the star then grows to
  // "bc", and "bd" matches the rest.
  const std::vector<std::string_view> t = characters(text);
  const std::vector<std::string_view> p = characters(pattern);
  std::size_t ti = 0, pi = 0, starAt = std::string::npos, resumeAt = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == "?" || p[pi] == t[ti])) {
      ++ti;
      ++pi;
    } else if (pi < p.size() && p[pi] == "*") {
      starAt = pi++;
      resumeAt = ti;
    } else if (starAt != std::string::npos) {
      pi = starAt + 1;
      ti = ++resumeAt;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

// Takes the first character of each run between spaces or tabs: "Ann Lee" gives "AL", but
// "Jean-Luc" gives "J", as a hyphen starts no new word. Whole UTF-8 characters are copied, and
// case is left as it is.
std::string initialsOf(const std::string& name) {
  std::string initials;
  bool atStart = true;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(name[at])), name.size() - at);
    const bool blank = name[at] == ' ' || name[at] == '\t';
    if (!blank && atStart) initials.append(name, at, length);
    atStart = blank;
    at += length;
  }
  return initials;
}

std::string fileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lookup is case-sensitive, so `kind` has to be in upper case. rawResult asks only after its
// own kinds have been tried: a kind it computes must not be listed here, or keepsStoredResult
// would contradict compute.
bool isKept(const std::string& kind) {
  static const std::unordered_set<std::string_view> kKept = {
      "PAGE",           "NUMPAGES",       "SECTIONPAGES", "SECTION",      "PAGEREF",  "TOC",          "TOA",
      "TOAENTRY",       "INDEX",          "XE",           "TC",           "RD",       "NOTEREF",      "STYLEREF",
      "MERGEFIELD",     "MERGEREC",       "MERGESEQ",     "NEXT",         "NEXTIF",   "SKIPIF",       "HYPERLINK",
      "INCLUDEPICTURE", "INCLUDETEXT",    "LINK",         "EMBED",        "FORMTEXT", "FORMCHECKBOX", "FORMDROPDOWN",
      "MACROBUTTON",    "GOTOBUTTON",     "ADDIN",        "BIBLIOGRAPHY", "CITATION", "NUMCHARS",     "NUMWORDS",
      "FILESIZE",       "EDITTIME",       "REVNUM",       "LISTNUM",      "AUTONUM",  "AUTONUMLGL",   "AUTONUMOUT",
      "BARCODE",        "DISPLAYBARCODE", "ASK",          "FILLIN",       "SET",      "DATABASE",     "PRINT",
      "PRIVATE",        "SYMBOL",         "EQ",           "ADVANCE",      "AUTOTEXT", "AUTOTEXTLIST", "GREETINGLINE",
      "ADDRESSBLOCK",   "COMPARE",        "DDE",          "DDEAUTO",      "INFO",     "SHAPE",        "USERADDRESS"};
  return kKept.count(kind) != 0;
}

// The properties DOCPROPERTY and the document-information fields read as dates.
bool isDateProperty(const std::string& name) {
  return strcasecmp(name.c_str(), "CreateTime") == 0 || strcasecmp(name.c_str(), "LastSavedTime") == 0 ||
         strcasecmp(name.c_str(), "LastPrinted") == 0;
}

// A property that exists with an empty value gives an empty string, not none, so the field then
// shows nothing and does not keep its old result.
std::optional<std::string> lookUp(const PropertyMap& map, const std::string& name) {
  auto found = map.find(name);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

class Computation {
 public:
  Computation(const DocumentFacts& facts, std::map<std::string, long, NoCase>& sequences, std::string_view code,
              const TableContext* table, std::string_view stored)
      : facts_(facts),
        sequences_(sequences),
        code_(code),
        table_(table),
        stored_(stored),
        field_(readInstruction(code)) {}

  std::optional<std::string> result() {
    std::optional<std::string> raw = rawResult();
    if (!raw) return std::nullopt;
    // A formula is left out because formulaResult receives the whole code, its \# switch included.
    // For other kinds the picture comes before the general formats, each of which works on the
    // output of the one before.
    if (field_.kind != "=") raw = numberPicture(*raw);
    for (const std::string& format : field_.generalFormats()) {
      *raw = applyGeneralFormat(*raw, format, facts_.locale, facts_.conventions.decimalSymbol);
    }
    return raw;
  }

 private:
  // Chooses by kind, the first match winning. None leaves the field with its stored result.
  std::optional<std::string> rawResult() {
    const std::string& kind = field_.kind;
    if (kind == "=") return formulaResult(code_, table_, stored_, facts_.conventions);
    if (kind == "DATE") return moment(facts_.now, defaultDatePicture(facts_.locale));
    if (kind == "TIME") return moment(facts_.now, defaultTimePicture(facts_.locale, false));
    if (kind == "CREATEDATE") return storedDate("CreateTime");
    if (kind == "SAVEDATE") return storedDate("LastSavedTime");
    if (kind == "PRINTDATE") return storedDate("LastPrinted");
    if (kind == "AUTHOR") return argumentOr(lookUp(facts_.coreProperties, "Author"));
    if (kind == "TITLE") return argumentOr(lookUp(facts_.coreProperties, "Title"));
    if (kind == "SUBJECT") return argumentOr(lookUp(facts_.coreProperties, "Subject"));
    if (kind == "KEYWORDS") return argumentOr(lookUp(facts_.coreProperties, "Keywords"));
    if (kind == "COMMENTS") return argumentOr(lookUp(facts_.coreProperties, "Comments"));
    // Unlike AUTHOR and its neighbours, this takes no replacement text from the arguments.
    if (kind == "LASTSAVEDBY") return lookUp(facts_.coreProperties, "LastSavedBy");
    if (kind == "DOCPROPERTY") return documentProperty();
    if (kind == "DOCVARIABLE") return firstArgument() ? lookUp(facts_.variables, *firstArgument()) : std::nullopt;
    if (kind == "USERNAME") return argumentOr(facts_.userName);
    if (kind == "USERINITIALS") {
      return argumentOr(facts_.userInitials.empty() ? initialsOf(facts_.userName) : facts_.userInitials);
    }
    if (kind == "FILENAME") return field_.has('p') ? facts_.path : fileName(facts_.path);
    if (kind == "QUOTE") return joinedArguments();
    if (kind == "IF") return condition();
    if (kind == "REF") return firstArgument() ? bookmark(*firstArgument()) : std::nullopt;
    if (kind == "SEQ") return sequence();
    // Kept kinds stop here, so that a bookmark that happens to be called "PAGE" is not taken for
    // the field. An unknown kind with arguments cannot be a bare bookmark reference either.
    if (isKept(kind) || !field_.arguments.empty()) return std::nullopt;
    return bookmark(field_.written);  // a bare bookmark reference, or a field unknown here
  }

  std::optional<std::string> firstArgument() const {
    if (field_.arguments.empty()) return std::nullopt;
    return field_.arguments.front();
  }

  // AUTHOR "name" and the like show the name given in place of the property.
  std::optional<std::string> argumentOr(std::optional<std::string> stored) const {
    if (!field_.arguments.empty()) return joinedArguments();
    return stored;
  }

  // QUOTE "a" "b" gives "a b". Without arguments the result is an empty string, which QUOTE then
  // shows.
  std::string joinedArguments() const {
    std::string text;
    for (std::size_t i = 0; i < field_.arguments.size(); ++i) text += (i ? " " : "") + field_.arguments[i];
    return text;
  }

  std::string moment(const CivilTime& time, const std::string& defaultPicture) const {
    return formatDate(time, field_.argumentOf('@').value_or(defaultPicture), facts_.locale);
  }

  // A date of the properties; none when it has none (a document never printed).
  std::optional<std::string> storedDate(const std::string& name) const {
    const std::optional<std::string> stored = lookUp(facts_.coreProperties, name);
    if (!stored) return std::nullopt;
    const auto when = readW3cDate(*stored);
    if (!when) return std::nullopt;
    // The stored moment is turned into the user's time zone before formatting, so the day shown
    // can differ from the one in the stored text. Without \@ the time follows the date, with
    // seconds.
    return moment(civilTime(*when, facts_.timeZone),
                  defaultDatePicture(facts_.locale) + " " + defaultTimePicture(facts_.locale, true));
  }

  std::optional<std::string> documentProperty() const {
    const std::optional<std::string> name = firstArgument();
    if (!name) return std::nullopt;
    // Dates are caught before the general lookup, which would return the stored W3C text as it is
    // and ignore \@.
    if (isDateProperty(*name)) return storedDate(*name);
    // The first map holding the name wins, so a custom property called "Title" shows only when the
    // core properties have none.
    for (const PropertyMap* map : {&facts_.coreProperties, &facts_.extendedProperties, &facts_.customProperties}) {
      if (auto value = lookUp(*map, *name)) return value;
    }
    return std::nullopt;
  }

  std::optional<std::string> bookmark(const std::string& name) const {
    // Calling an empty std::function throws, so facts without a bookmark reader count as having no
    // such bookmark.
    return facts_.bookmarkText ? facts_.bookmarkText(name) : std::nullopt;
  }

  std::optional<double> number(const std::string& text) const {
    // The user's decimal symbol is tried first, so it decides for a text that both readings
    // accept; "." is the fallback.
    if (auto value = resultNumber(text, facts_.conventions.decimalSymbol)) return value;
    return resultNumber(text, ".");
  }

  // IF expression operator expression "true text" "false text"; a lone
  // expression is true when it is a number other than 0.
  std::optional<std::string> condition() const {
    const std::vector<std::string>& a = field_.arguments;
    static const char* const kOperators[] = {"=", "<>", "<=", ">=", "<", ">"};
    // The operator must be an argument of its own. The arguments 5, >, 3, yes, no compare and give
    // a[3], "yes"; with 1, yes, no the second is no operator, so a[0] alone is tested and a[1] is
    // the true text.
    const bool compared =
        a.size() >= 3 && std::find(std::begin(kOperators), std::end(kOperators), a[1]) != std::end(kOperators);
    if (!compared) {
      if (a.empty()) return std::nullopt;
      const std::optional<double> value = number(a[0]);
      const bool truth = value && *value != 0;
      return truth ? (a.size() > 1 ? a[1] : "") : (a.size() > 2 ? a[2] : "");
    }
    const bool truth = compare(a[0], a[1], a[2]);
    // A text left out counts as empty, so a false condition without a second text blanks the
    // field.
    return truth ? (a.size() > 3 ? a[3] : "") : (a.size() > 4 ? a[4] : "");
  }

  // Numbers are compared by value when both sides read as one: "10" > "9" holds, though as text
  // "10" sorts first. Otherwise = and <> use wildcards, taken from the right side only, and the
  // other operators compare byte by byte, case included.
  bool compare(const std::string& left, const std::string& op, const std::string& right) const {
    const std::optional<double> x = number(left);
    const std::optional<double> y = number(right);
    int order = 0;
    if (x && y) {
      order = *x < *y ? -1 : (*x > *y ? 1 : 0);
    } else if (op == "=" || op == "<>") {
      return wildcardMatch(left, right) == (op == "=");
    } else {
      order = left.compare(right) < 0 ? -1 : (left.compare(right) > 0 ? 1 : 0);
    }
    if (op == "=") return order == 0;
    if (op == "<>") return order != 0;
    if (op == "<") return order < 0;
    if (op == ">") return order > 0;
    if (op == "<=") return order <= 0;
    // Only ">=" is left, since condition passes on no operator outside its list.
    return order >= 0;
  }

  // SEQ name: the next number of the sequence; \r n restarts it at n, \c
  // repeats the current number, \h shows nothing.
  std::optional<std::string> sequence() {
    const std::optional<std::string> name = firstArgument();
    if (!name) return std::nullopt;
    // A name not seen before starts at 0, so its first plain SEQ shows 1, and a \c before that
    // shows 0. The reference changes the shared map itself.
    long& counter = sequences_[*name];
    // \r 5 shows 5, and the next plain SEQ shows 6. It takes precedence over \c; an argument that
    // is not a number is ignored, and the field counts on as usual.
    if (const auto restart = field_.argumentOf('r'); restart && number(*restart)) {
      counter = std::lround(*number(*restart));
    } else if (!field_.has('c')) {
      ++counter;
    }
    // Checked after the counting, so a hidden field still moves the sequence on.
    if (field_.has('h')) return std::string();
    return std::to_string(counter);
  }

  // \# on a result that holds a number.
  std::string numberPicture(const std::string& raw) const {
    const std::optional<std::string> picture = field_.argumentOf('#');
    if (!picture) return raw;
    const std::optional<double> value = number(raw);
    // Text that does not read as a number passes through unchanged.
    return value ? formatNumber(*value, *picture, facts_.conventions) : raw;
  }

  const DocumentFacts& facts_;
  // Owned by the FieldComputer, not by this object, which is how numbering carries on from one
  // field to the next.
  std::map<std::string, long, NoCase>& sequences_;
  std::string_view code_;
  const TableContext* table_;
  std::string_view stored_;
  FieldInstruction field_;
};

}  // namespace

// A strict "less than", as std::map requires. Names that differ only in case are neither before
// nor after each other, so "Figure" and "figure" share one entry, in properties and sequences
// alike.
bool NoCase::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Looks at the kind alone. False does not promise a result: compute can still return none, for
// instance for a missing bookmark.
bool keepsStoredResult(std::string_view code) { return isKept(readInstruction(code).kind); }

std::optional<std::string> FieldComputer::compute(std::string_view code, const TableContext* table,
                                                  std::string_view stored) {
  return Computation(facts_, sequences_, code, table, stored).result();
}

}  // namespace word::fields

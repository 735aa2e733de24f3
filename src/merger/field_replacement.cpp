// Field keywords: every occurrence of "$$" + name + "$$" becomes the value.
#include "merger/value_text.h"
#include "merger/xml_parser.h"
#include "template/keyword.h"
#include "word/application.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/fields/field_code.h"
#include "word/selection.h"

namespace merger {

bool XmlParser::contains(const std::string& text, const std::string& separator) {
  static const platform::Composer report = platform::composer("[contains] Erreur #", "\r\nà la ligne {L}");
  bool found = false;
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        found = !text.empty() && !separator.empty() && text.find(separator) != std::string::npos;
      },
      report);
  return found;
}

void XmlParser::findReplace(std::string value, std::string name) {
  static const platform::Composer report = platform::composer("[findReplace] Erreur #", "\r\nà la ligne {L}");
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        if (contains(value, "@@@")) value.erase(value.find("@@@"));
        at(2);
        if (contains(value, "@@")) value = replaceAll(std::move(value), "@@", ",");
        at(3);
        if (isNoValue(value)) value.clear();
        at(4);
        replaceEveryOccurrence(value, "($$)" + escapeWildcards(name) + "($$)");
        at(5);
        if (formattedNames_.count(name) != 0) replaceFormattedOccurrences(value, name);
      },
      report);
}

// name#format="P" outside tables shows the value as a cell's formula field
// with that picture would show it; an empty value deletes the keyword. The
// walk never wraps: it passes once over the stories, after what it wrote.
void XmlParser::replaceFormattedOccurrences(const std::string& value, const std::string& name) {
  const std::string pattern = "($$)" + escapeWildcards(name) + "#?*($$)";
  document().Select();
  word::ExecuteOptions onward;
  onward.Wrap = word::wdFindStop;
  while (searchFor(pattern).Execute(onward)) {
    const std::string keyword = templating::keywordText(selection().Text());
    if (keyword == templating::fieldOutsideBlocks(keyword) || templating::splitFormattedField(keyword).name != name) {
      continue;
    }
    writeValue(value.empty() ? value : formattedValue(value, templating::splitFormattedField(keyword).picture));
  }
}

// Read once from the template as it was opened, before any value made it
// longer: most templates hold none, and their fields then need no second search.
std::set<std::string> XmlParser::formattedFieldNames() {
  std::set<std::string> found;
  document().Select();
  word::ExecuteOptions onward;
  onward.Wrap = word::wdFindStop;
  while (searchFor(templating::keywordPattern).Execute(onward)) {
    const std::string keyword = templating::keywordText(selection().Text());
    const std::string field = templating::fieldOutsideBlocks(keyword);
    if (field != keyword) found.insert(field);
  }
  document().Select();
  return found;
}

std::string XmlParser::formattedValue(std::string value, std::string picture) {
  preparePicture(picture, value);
  return word::fields::evaluate("=" + value + " \\# \"" + picture + "\"", nullptr, application().numberConventions());
}

// Each pass searches on from the text just written and wraps, so the loop
// ends when no occurrence is left: the value cannot form the keyword again,
// since every pass takes away the marks it replaced and its own "$" are
// written shielded.
void XmlParser::replaceEveryOccurrence(const std::string& value, const std::string& pattern) {
  word::ExecuteOptions options;
  options.Wrap = word::wdFindContinue;
  while (searchFor(pattern).Execute(options)) writeValue(value);
}

}  // namespace merger

// The keyword finder and the classifiers of one scan.
#include "platform/failure.h"
#include "scanner/doc_parser.h"
#include "template/keyword.h"
#include "word/constants.h"
#include "word/find.h"
#include "word/selection.h"

namespace scanner {

std::string DocParser::nextKeyword() {
  static const platform::Composer compose = platform::composer("Erreur nextKeyword ");
  std::string keyword = "null";
  trap_.run(
      [&](platform::Step&) {
        word::Find& find = selection().Find();
        find.ClearFormatting();
        find.Text(templating::keywordPattern);
        find.MatchAllWordForms(false);
        find.MatchSoundsLike(false);
        find.MatchWildcards(true);
        // The scan ends on the first search that finds nothing: never wrap.
        find.Wrap(word::wdFindStop);
        word::ExecuteOptions options;
        options.Forward = true;
        options.Format = false;
        find.Execute(options);
        if (find.Found()) {
          std::string text = templating::keywordText(selection().Text());
          if (isValidKeyword(text)) keyword = std::move(text);
        }
      },
      compose);
  return keyword;
}

bool DocParser::isValidKeyword(const std::string& keyword) {
  static const platform::Composer compose = platform::composer("Erreur isValidKeyword ");
  return trap_.value(
      false, [&] { return templating::isValidKeyword(keyword); }, compose);
}

bool DocParser::isTableKeyword(const std::string& keyword) {
  static const platform::Composer compose = platform::composer("Erreur isTableKeyword ");
  return trap_.value(
      false, [&] { return templating::isTableOpener(keyword); }, compose);
}

bool DocParser::isWithinTable(const std::string&) {
  static const platform::Composer compose = platform::composer("Erreur isWithinTable ");
  return trap_.value(
      false, [&] { return selection().Information(word::wdWithInTable) != 0; }, compose);
}

std::int16_t DocParser::cellNumRow(const std::string&) {
  static const platform::Composer compose = platform::composer("Erreur cellNumRow ");
  return trap_.value(
      std::int16_t{0}, [&] { return platform::toInt16(selection().Information(word::wdStartOfRangeRowNumber)); },
      compose);
}

std::int16_t DocParser::cellNumCol(const std::string&) {
  static const platform::Composer compose = platform::composer("Erreur cellNumCol ");
  return trap_.value(
      std::int16_t{0}, [&] { return platform::toInt16(selection().Information(word::wdStartOfRangeColumnNumber)); },
      compose);
}

bool DocParser::hasDefinedStyle(const std::string& keyword) {
  static const platform::Composer compose = platform::composer("Erreur hasDefinedStyle ");
  return trap_.value(
      false, [&] { return templating::isFormattedField(keyword); }, compose);
}

bool DocParser::isChild(const std::string& name, NameIndex& nodes) {
  static const platform::Composer compose = platform::composer("erreur dans isChild : ");
  return trap_.value(
      false, [&] { return !nodes.empty() && nodes.contains(name); }, compose);
}

}  // namespace scanner

#include "scanner/doc_parser.h"

#include "platform/failure.h"
#include "template/keyword.h"
#include "template/names.h"
#include "template/xml_text.h"
#include "word/application.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/selection.h"

namespace scanner {

namespace names = templating::names;

namespace {

const char* const kNull = "null";

// The XML library's own refusal, which a DOM that allows a single root gives.
platform::Failure secondRoot() {
  return platform::Failure(-1072896683, "Only one top level element is allowed in an XML document.");
}

}  // namespace

DocParser::DocParser(platform::MessageBox& box) : trap_(box, "talvero") {}

void DocParser::wo(std::shared_ptr<word::Application> application) {
  static const platform::Composer compose = platform::composer("erreur dans wo :");
  trap_.set(wo_, std::move(application), compose);
}

std::string DocParser::getXMLDoc() {
  static const platform::Composer compose = platform::composer("erreur dans getXMLDoc : ");
  return trap_.value(
      std::string(), [&] { return templating::xmlText(requestDocument_); }, compose);
}

void DocParser::idPage(const std::string& value) {
  static const platform::Composer compose = platform::composer("erreur dans idPage : ");
  trap_.set(idPage_, value, compose);
}

void DocParser::nomPage(const std::string& value) {
  static const platform::Composer compose = platform::composer("erreur dans pageName : ");
  trap_.set(nomPage_, value, compose);
}

void DocParser::templateFilenameLocation(const std::string& value) {
  static const platform::Composer compose = platform::composer("erreur dans templateFilenameLocation : ");
  trap_.set(templateFilenameLocation_, value, compose);
}

void DocParser::saveDocument(const std::string& filename) {
  static const platform::Composer compose = platform::composer("erreur dans saveDocument : ");
  trap_.run(
      [&](platform::Step&) {
        // The same flags as xmlText, so that the file holds exactly getXMLDoc's text.
        if (!requestDocument_.save_file(filename.c_str(), "", pugi::format_raw | pugi::format_no_declaration,
                                        pugi::encoding_utf8)) {
          throw platform::Failure(75, "Path/File access error (" + filename + ")");
        }
      },
      compose);
}

void DocParser::parser() {
  static const platform::Composer compose = platform::composer("Erreur dans parser : ", "\r\nLigne {L}");
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        openTemplate();
        at(2);
        appendRoot();
        at(3);
        std::string pending = kNull;
        for (;;) {
          at(4);
          std::string keyword;
          if (pending != kNull && pending != templating::tableCloser) {
            keyword = std::exchange(pending, kNull);
          } else {
            keyword = nextKeyword();
          }
          at(5);
          if (keyword == kNull) {
            templateDocument_->Close(word::wdDoNotSaveChanges);
            wordSelection_ = nullptr;
            xmlGenerated.raise();
            return;
          }
          at(6);
          if (isTableKeyword(keyword)) {
            pending = tableBlock(keyword, at);
            continue;
          }
          at(13);
          if (templating::isMultiValue(keyword)) {
            addFields(templating::multiValueNames(keyword));
            continue;
          }
          at(14);
          addFields({templating::fieldOutsideBlocks(keyword)});
        }
      },
      compose);
}

void DocParser::openTemplate() {
  if (!wo_) throw platform::errors::objectMissing("wo");
  templateDocument_ = wo_->Documents().Open(templateFilenameLocation_);
  templateDocument_->Activate();
  wordSelection_ = &wo_->Selection();
  templateDocument_->Select();
}

void DocParser::appendRoot() {
  if (requestDocument_.document_element()) throw secondRoot();
  rootElement_ = requestDocument_.append_child(names::object);
  rootElement_.append_attribute(names::name) = nomPage_.c_str();
  rootElement_.append_attribute(names::id) = idPage_.c_str();
  rootChildren_ = NameIndex(rootElement_);
}

// A table block: the opener's table and row, then every following keyword
// of the opener's story that stands in a Word table as a cell. Returns the
// keyword that ended the block, for the main loop to handle.
std::string DocParser::tableBlock(const std::string& opener, platform::Step& at) {
  at(7);
  const int story = selection().Story();
  const std::string condition = templating::tableCondition(opener);
  at(8);
  const std::optional<std::string> orderby = templating::tableOrderBy(opener);
  at(9);
  pugi::xml_node table = rootElement_.append_child(names::table);
  table.append_attribute(names::condition) = condition.c_str();
  if (orderby) table.append_attribute(names::orderby) = orderby->c_str();
  const pugi::xml_node row = table.append_child(names::row);
  for (;;) {
    at(10);
    std::string keyword = nextKeyword();
    if (keyword != kNull && selection().Story() != story) {
      at(12);
      // The block ended with its story: a "fin" in the next one is a field.
      if (keyword != templating::tableCloser) return keyword;
      addFields({keyword});
      return kNull;
    }
    if (keyword == kNull || keyword == templating::tableCloser || !isWithinTable(keyword)) {
      at(12);
      return keyword;
    }
    at(11);
    addCells(row, keyword);
  }
}

void DocParser::addCells(pugi::xml_node row, const std::string& keyword) {
  const std::string numCol = std::to_string(cellNumCol(keyword));
  const std::string numRow = std::to_string(cellNumRow(keyword));
  if (templating::isMultiValue(keyword)) {
    for (const std::string& name : templating::multiValueNames(keyword)) {
      addFieldTag(names::cellTemplate, row, {{names::name, name}, {names::numCol, numCol}, {names::numRow, numRow}});
    }
  } else if (hasDefinedStyle(keyword)) {
    const templating::FormattedField field = templating::splitFormattedField(keyword);
    addFieldTag(
        names::cellTemplate, row,
        {{names::name, field.name}, {names::numCol, numCol}, {names::numRow, numRow}, {names::format, field.picture}});
  } else {
    addFieldTag(names::cellTemplate, row, {{names::name, keyword}, {names::numCol, numCol}, {names::numRow, numRow}});
  }
}

void DocParser::addFields(const std::vector<std::string>& fieldNames) {
  for (const std::string& name : fieldNames) {
    if (!isChild(name, rootChildren_)) addFieldTag(names::field, rootElement_, {{names::name, name}});
  }
}

void DocParser::addFieldTag(const char* tagName, pugi::xml_node parent, const Attributes& attributes) {
  static const platform::Composer compose = platform::composer("Erreur addFieldTag");
  pugi::xml_node element;
  const bool added = trap_.run(
      [&](platform::Step&) {
        if (!parent) throw platform::errors::objectMissing("parent");
        element = parent.append_child(tagName);
        if (!element) throw platform::errors::outOfMemory();
        for (const auto& [name, value] : attributes) {
          if (!element.append_attribute(name).set_value(value.c_str())) throw platform::errors::outOfMemory();
        }
      },
      compose);
  if (!added && element) parent.remove_child(element);
}

word::Selection& DocParser::selection() {
  if (!wordSelection_) throw platform::errors::objectMissing("wordSelection");
  return *wordSelection_;
}

}  // namespace scanner

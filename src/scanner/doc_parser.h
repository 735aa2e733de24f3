// The template scanner: reads the keywords of a template in document order
// and builds the request document that asks the value server for them.
//
//   scanner::DocParser scan(box);
//   scan.wo(application);
//   scan.templateFilenameLocation(path);
//   scan.nomPage("Order");
//   scan.idPage("0000000000000123");
//   scan.xmlGenerated.subscribe([&] { post(scan.getXMLDoc()); });
//   scan.parser();
//
// One scan per object: a second `parser` fails (the request document refuses
// a second root). Every member traps its own failures and reports them in one
// OK box titled "talvero"; nothing is thrown to the caller. The template is
// never changed, and closed unsaved at the end of a completed scan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "platform/event.h"
#include "platform/message_box.h"
#include "platform/trap.h"
#include "scanner/name_index.h"

namespace word {
class Application;
class Document;
class Selection;
}  // namespace word

namespace scanner {

class DocParser {
 public:
  explicit DocParser(platform::MessageBox& box);

  void wo(std::shared_ptr<word::Application> application);
  // The request document as XML text; "" before any scan.
  std::string getXMLDoc();
  void idPage(const std::string& value);
  void nomPage(const std::string& value);
  void templateFilenameLocation(const std::string& value);
  // Writes the request document's text to `filename`.
  void saveDocument(const std::string& filename);
  // Opens the template, builds the request, closes the template unsaved and
  // raises `xmlGenerated`. After a failure the template stays open and the
  // event is not raised.
  void parser();

  // Raised synchronously inside `parser` once the scan completed.
  platform::Event xmlGenerated;

 protected:
  // The keyword finder and its classifiers; each reports its own failure and
  // then yields its neutral result ("null", false, 0). Protected, with the
  // step that opens the template, so that a subclass can drive them one by
  // one (the tests do).
  void openTemplate();
  word::Selection& selection();
  std::string nextKeyword();
  bool isValidKeyword(const std::string& keyword);
  bool isTableKeyword(const std::string& keyword);
  bool isWithinTable(const std::string& keyword);
  std::int16_t cellNumRow(const std::string& keyword);
  std::int16_t cellNumCol(const std::string& keyword);
  bool hasDefinedStyle(const std::string& keyword);
  bool isChild(const std::string& name, NameIndex& nodes);

 private:
  // Attribute name and value text, in the order they are written.
  using Attributes = std::vector<std::pair<const char*, std::string>>;

  // Appends an element with `attributes` as the last child of `parent`;
  // after a failure nothing is appended.
  void addFieldTag(const char* tagName, pugi::xml_node parent, const Attributes& attributes);

  // The steps of `parser`, after openTemplate.
  void appendRoot();
  std::string tableBlock(const std::string& opener, platform::Step& at);
  void addCells(pugi::xml_node row, const std::string& keyword);
  void addFields(const std::vector<std::string>& fieldNames);

  platform::Trap trap_;
  std::shared_ptr<word::Application> wo_;
  std::string templateFilenameLocation_;
  std::string idPage_;
  std::string nomPage_;
  std::shared_ptr<word::Document> templateDocument_;
  word::Selection* wordSelection_ = nullptr;
  pugi::xml_document requestDocument_;
  pugi::xml_node rootElement_;
  NameIndex rootChildren_;
};

}  // namespace scanner

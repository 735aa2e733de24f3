// A value document of arbitrary bytes merged into a template with fields, a
// table block, a formatted cell and a multi-value keyword.
#include <pugixml.hpp>

#include "fuzz_support.h"
#include "merger/xml_parser.h"
#include "platform/message_box.h"
#include "recording_message_box.h"
#include "template/xml_text.h"
#include "word/application.h"

namespace {

const std::string& templatePath() {
  // The static's initialiser writes the template on the first call only, so later inputs get the
  // same path without the package being built again.
  static const std::string path = [] {
    const auto file = fuzzing::scratch() / "template.docx";
    testsupport::writeDocx(file,
                           testsupport::p("Client: $$Client:Name$$ $$multival(Client:Phone,Client:Fax,\", \")$$") +
                               testsupport::p("$$table condition=\"Line:Order=Order:Id\"$$") +
                               testsupport::table({{"$$Line:Product$$", "$$Line:Amount#format=\"# ##0,00\"$$"}}) +
                               testsupport::p("$$fin$$") + testsupport::p("Total $$Order:Total$$"));
    return file.string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The box, parser and values are new for each input, so these objects carry nothing from one
  // merge into the next.
  testsupport::RecordingMessageBox box;
  merger::XmlParser parser(box);
  pugi::xml_document values;
  templating::loadXml(values, fuzzing::bytesOf(data, size));
  parser.xDoc(std::move(values));
  parser.wo(std::make_shared<word::Application>());
  parser.word_filename(templatePath());
  // Saved under a different name from the template's: the template is written once, and a result
  // put over it would become the template of later inputs.
  parser.save_as_location((fuzzing::scratch() / "merged.docx").string());
  // Nothing is caught here, so an exception that leaves the merge ends the process and counts as a
  // finding.
  parser.find_replace_in_Word();
  return 0;
}

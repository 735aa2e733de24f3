// Creation, properties, persistence, display and termination of the control.
#include "generator/value_reader_activex.h"

#include <cctype>

#include "merger/xml_parser.h"
#include "scanner/doc_parser.h"
#include "template/url.h"
#include "word/application.h"
#include "word/constants.h"

namespace generator {

namespace {

const char* const noObject = "0000000000000000";
using templating::defaultHost;

const char* booleanText(bool value) { return value ? "True" : "False"; }

const std::string& checkedFileNames(const std::string& value) {
  if (value != kStampFileNames && value != kObjectFileNames) {
    throw platform::errors::invalidPropertyValue("fileNames is \"stamp\" or \"object\", not \"" + value + "\"");
  }
  return value;
}

// The bag's text of a flag, as a classic Boolean conversion reads it:
// "True" / "False" in any case, or a number (zero is False).
bool toBoolean(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  try {
    std::size_t used = 0;
    double number = std::stod(text, &used);
    if (used == text.size()) return number != 0.0;
  } catch (const std::exception&) {
  }
  throw platform::errors::typeMismatch("\"" + text + "\" is not a Boolean");
}

}  // namespace

std::shared_ptr<word::Application> createWord() { return std::make_shared<word::Application>(); }

ValueReaderActiveX::ValueReaderActiveX(platform::MessageBox& box, Container& container, Surface& surface,
                                       PrinterDialog& printerDialog, WordFactory wordFactory, StampedNames names,
                                       CommandDialogs commands)
    : box_(box),
      container_(container),
      surface_(surface),
      printerDialog_(printerDialog),
      saveDialog_(commands.save != nullptr ? *commands.save : noSaveDialog_),
      viewer_(commands.viewer != nullptr ? *commands.viewer : xdgViewer_),
      wordFactory_(std::move(wordFactory)),
      names_(std::move(names)),
      trap_(box, "talvero") {
  create();
}

void ValueReaderActiveX::create() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        setCreationCaptions(surface_);
        at(2);
        show(Panel::initial);
        at(3);
        executeRequested_ = false;
        bquit(false);
      },
      platform::composer("Erreur lors de l'initialisation : ", "\r\nLigne {L}"));
}

ValueReaderActiveX::~ValueReaderActiveX() {
  try {
    if (!appli) throw platform::errors::objectMissing("appli");
    appli->Quit(word::wdDoNotSaveChanges);
  } catch (...) {
    container_.setMousePointer(MousePointer::Default);
  }
}

void ValueReaderActiveX::show(Panel panel) {
  applyPanel(panel, surface_);
  container_.Refresh();
}

void ValueReaderActiveX::oid(const std::string& value) {
  oid_ = value;
  container_.PropertyChanged("oid");
}

void ValueReaderActiveX::mid(const std::string& value) {
  mid_ = value;
  container_.PropertyChanged("mid");
}

void ValueReaderActiveX::objectType(const std::string& value) {
  objectType_ = value;
  container_.PropertyChanged("objectType");
}

void ValueReaderActiveX::host(const std::string& value) {
  host_ = !value.empty() && value[0] == '/' ? "http:/" + value : value;
  container_.PropertyChanged("host");
}

void ValueReaderActiveX::batchProcess(bool value) {
  batchProcess_ = value;
  container_.PropertyChanged("batchProcess");
}

void ValueReaderActiveX::bquit(bool value) {
  bquit_ = value;
  container_.PropertyChanged("bquit");
}

void ValueReaderActiveX::keepFields(bool value) {
  keepFields_ = value;
  container_.PropertyChanged("keepFields");
}

void ValueReaderActiveX::fileNames(const std::string& value) {
  fileNames_ = checkedFileNames(value);
  container_.PropertyChanged("fileNames");
}

void ValueReaderActiveX::InitProperties() {
  oid_ = noObject;
  mid_ = noObject;
  objectType_ = "null";
  host_ = defaultHost;
  batchProcess_ = false;
  bquit_ = false;
  keepFields_ = false;
  fileNames_ = kStampFileNames;
}

void ValueReaderActiveX::ReadProperties(platform::PropertyBag& bag) {
  oid_ = bag.ReadProperty("oid", noObject);
  mid_ = bag.ReadProperty("mid", noObject);
  objectType_ = bag.ReadProperty("objectType", "null");
  host_ = bag.ReadProperty("host", defaultHost);
  batchProcess_ = toBoolean(bag.ReadProperty("batchProcess", booleanText(false)));
  bquit_ = toBoolean(bag.ReadProperty("bquit", booleanText(false)));
  keepFields_ = toBoolean(bag.ReadProperty("keepFields", booleanText(false)));
  fileNames_ = checkedFileNames(bag.ReadProperty("fileNames", kStampFileNames));
}

void ValueReaderActiveX::WriteProperties(platform::PropertyBag& bag) const {
  bag.WriteProperty("oid", oid_, noObject);
  bag.WriteProperty("mid", mid_, noObject);
  bag.WriteProperty("objectType", objectType_, "null");
  bag.WriteProperty("host", host_, defaultHost);
  bag.WriteProperty("batchProcess", booleanText(batchProcess_), booleanText(false));
  bag.WriteProperty("bquit", booleanText(bquit_), booleanText(false));
  bag.WriteProperty("keepFields", booleanText(keepFields_), booleanText(false));
  bag.WriteProperty("fileNames", fileNames_, kStampFileNames);
}

void ValueReaderActiveX::Show() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        appli = wordFactory_();
        at(2);
        appli->Visible(false);
        at(3);
        ready.raise();
      },
      platform::composer("Erreur lors de l'affichage initial : ", "\r\nLigne {L}"));
}

scanner::DocParser& ValueReaderActiveX::docP() {
  if (!docP_) throw platform::errors::objectMissing("docP");
  return *docP_;
}

merger::XmlParser& ValueReaderActiveX::xmlP() {
  if (!xmlP_) throw platform::errors::objectMissing("xmlP");
  return *xmlP_;
}

}  // namespace generator

// The document-generation control. The hosting page sets its properties,
// then drives one cycle:
//
//   ValueReaderActiveX control(box, container, surface, printerDialog);
//   control.InitProperties();          // or ReadProperties(bag)
//   control.Show();                    // creates the hidden Word, raises ready
//   control.host("http://127.0.0.1:8080/Corvane-dev");
//   for each object:
//     control.oid(id); control.objectType(type);
//     control.download(templateId);    // once per object type
//     control.Start();                 // one document
//   control.finTraitement();           // deletes the cycle's temporary files, quits Word
//
// In batch mode (`batchProcess`) the first Start waits, pumping the
// platform's messages, until the user confirms the options of the
// configuration panel ("Exécution") or `bquit` becomes true.
//
// Every method and handler traps its own failures and reports each in one
// box titled "talvero"; nothing is thrown to the caller. Property accessors
// and the persistence handlers trap nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "generator/container.h"
#include "generator/detail/panels.h"
#include "generator/detail/stamped_names.h"
#include "generator/document_viewer.h"
#include "generator/printer_dialog.h"
#include "generator/save_dialog.h"
#include "generator/surface.h"
#include "platform/dictionary.h"
#include "platform/event.h"
#include "platform/message_box.h"
#include "platform/property_bag.h"
#include "platform/temp_files.h"
#include "platform/trap.h"
#include "template/internet_transfer.h"

namespace word {
class Application;
class Document;
}  // namespace word
namespace scanner {
class DocParser;
}
namespace merger {
class XmlParser;
}

namespace generator {

// The values of the property fileNames.
inline constexpr const char* kStampFileNames = "stamp";
inline constexpr const char* kObjectFileNames = "object";

// Creates the Word application the control generates with; throws
// platform::Failure when it cannot.
using WordFactory = std::function<std::shared_ptr<word::Application>()>;
std::shared_ptr<word::Application> createWord();

// The dialog and the word processor of the commands "Enregistrer sous ..."
// and "Ouvrir sous Word ..." (not owned; they outlive the control). Left
// null: saves are cancelled and documents go to xdg-open.
struct CommandDialogs {
  SaveDialog* save = nullptr;
  DocumentViewer* viewer = nullptr;
};

class ValueReaderActiveX {
 public:
  // Creation: the initial panel, empty dictionaries, `bquit` False.
  ValueReaderActiveX(platform::MessageBox& box, Container& container, Surface& surface, PrinterDialog& printerDialog,
                     WordFactory wordFactory = createWord, StampedNames names = StampedNames(),
                     CommandDialogs commands = {});
  // Termination: quits `appli` without saving; a failure only resets the
  // mouse pointer.
  ~ValueReaderActiveX();
  ValueReaderActiveX(const ValueReaderActiveX&) = delete;
  ValueReaderActiveX& operator=(const ValueReaderActiveX&) = delete;

  // Properties. Each write tells the container which property changed. A
  // `host` beginning with "/" is stored after "http:/".
  const std::string& oid() const { return oid_; }
  void oid(const std::string& value);
  const std::string& mid() const { return mid_; }
  void mid(const std::string& value);
  const std::string& objectType() const { return objectType_; }
  void objectType(const std::string& value);
  const std::string& host() const { return host_; }
  void host(const std::string& value);
  bool batchProcess() const { return batchProcess_; }
  void batchProcess(bool value);
  bool bquit() const { return bquit_; }
  void bquit(bool value);
  // The merged documents keep their formula fields live instead of storing
  // the results they show (see merger::XmlParser::keepFields); persisted as
  // "keepFields", False by default.
  bool keepFields() const { return keepFields_; }
  void keepFields(bool value);
  // How the cycle's documents and value documents are named: "stamp" (the
  // default: the object type or "object", then the run stamp) or "object"
  // (the same, "-" and the object id: "Order-0000000000000123.doc"; a name
  // already taken gets "-" and a run stamp after the id). Persisted as
  // "fileNames". Any other value throws invalidPropertyValue (380).
  const std::string& fileNames() const { return fileNames_; }
  void fileNames(const std::string& value);

  // The hidden Word of the cycle; the host may read or replace it.
  std::shared_ptr<word::Application> appli;

  // Persistence, for the container: defaults, load, save. Loading stores
  // the values as they are, without notification.
  void InitProperties();
  void ReadProperties(platform::PropertyBag& bag);
  void WriteProperties(platform::PropertyBag& bag) const;

  // Display: a new hidden Word as `appli`, then `ready`.
  void Show();

  // Fetches the template `id` unless one is registered for `objectType`,
  // into the control's own folder. An id that isAcceptableName refuses,
  // and an answer other than 2xx (named in the description), are reported
  // by download's box; nothing is written then.
  void download(const std::string& id);
  // One generation run for `oid` and `objectType`; an oid or a type that
  // isAcceptableName refuses is reported by Start's box as failure 0.
  void Start();
  // Ends the cycle: end panel, temporary files deleted, Word quit.
  void finTraitement();

  platform::Event ready;  // Word exists: the cycle may start
  platform::Event quit;   // a user command ended

  // Handlers of the scanner's and the merger's completion.
  void docP_xmlGenerated();
  void xmlP_docGenerated();
  // Handlers of the configuration panel.
  void Check1_Click();
  void Check2_Click();
  void Command5_Click();
  void Command4_Click();
  // Handlers of the result panel, each ending with `quit`: open the
  // document in the user's word processor, save it under a chosen name,
  // print it on a chosen printer. They act on `currentDocumentFile`, with a
  // Word of their own (the cycle's is gone by then).
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

  // The cycle's state, for the host to read.
  const platform::Dictionary& templateFiles() const { return templateFiles_; }
  const platform::Dictionary& valueFiles() const { return valueFiles_; }
  const platform::Dictionary& documentFiles() const { return documentFiles_; }
  const std::string& currentValueFile() const { return currentValueFile_; }
  const std::string& currentDocumentFile() const { return currentDocumentFile_; }
  const std::string& requestUrl() const { return requestUrl_; }
  bool executeRequested() const { return executeRequested_; }
  // The batch options confirmed: documents kept in saveDirectory (or TEMP),
  // documents printed.
  bool saveRequested() const { return saveRequested_; }
  bool printRequested() const { return printRequested_; }

 private:
  void create();
  void show(Panel panel);
  // False when `bquit` ended the wait.
  bool waitForBatchOptions();
  void runGeneration(platform::Step& at);
  // The folder of this control's downloaded templates, made at first use.
  const platform::PrivateFolder& downloadFolder();
  void requireTemplateAnswer(const std::string& id) const;
  void writeTemplate(const std::string& path, const std::string& bytes);
  bool handValueDocument(const std::string& reply);
  void saveValueDocument(const std::string& text);
  // A new file name in `directory` for `prefix` and `extension`, by the rule
  // of `fileNames`.
  std::string takeFileName(const std::string& directory, const std::string& prefix, const std::string& extension);
  void chooseSaveDirectory(const std::string& directory, platform::Step& at);
  void deleteFiles(const platform::Dictionary& files);
  void deleteDownloadedTemplates();
  void takeCommandWord();
  void openCommandDocument();
  void saveCommandDocument();
  scanner::DocParser& docP();
  merger::XmlParser& xmlP();

  platform::MessageBox& box_;
  Container& container_;
  Surface& surface_;
  PrinterDialog& printerDialog_;
  CancellingSaveDialog noSaveDialog_;
  XdgOpenViewer xdgViewer_;
  SaveDialog& saveDialog_;
  DocumentViewer& viewer_;
  WordFactory wordFactory_;
  StampedNames names_;
  platform::Trap trap_;
  templating::InternetTransfer internetCtl_;

  std::string oid_, mid_, objectType_, host_;
  bool batchProcess_ = false;
  bool bquit_ = false;
  bool keepFields_ = false;
  std::string fileNames_ = kStampFileNames;

  std::unique_ptr<scanner::DocParser> docP_;
  std::unique_ptr<merger::XmlParser> xmlP_;
  platform::Dictionary templateFiles_, valueFiles_, documentFiles_;
  // Where templates are downloaded: a folder of this process's own (0700),
  // so that no file planted in the shared temporary folder is replaced.
  // Removed by finTraitement, or with the control.
  std::optional<platform::PrivateFolder> downloads_;
  std::string currentValueFile_, currentDocumentFile_, requestUrl_;
  bool executeRequested_ = false;
  bool printRequested_ = false;
  bool saveRequested_ = false;
  bool saveToDirectory_ = false;
  std::string saveDirectory_;

  // The Word and document of the last "Ouvrir sous Word ..." or
  // "Enregistrer sous ...", kept until the control goes.
  std::shared_ptr<word::Application> commandWord_;
  std::shared_ptr<word::Document> commandDocument_;
  bool wordStartedByCommand_ = false;
};

}  // namespace generator

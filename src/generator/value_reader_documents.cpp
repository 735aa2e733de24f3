// The commands of the result panel: the single run's document opened in
// the user's word processor, saved under a chosen name, printed.
#include "generator/value_reader_activex.h"
#include "platform/message_pump.h"
#include "word/application.h"
#include "word/constants.h"
#include "word/document.h"

namespace generator {

namespace {

SaveDialogOptions documentSaveOptions() {
  SaveDialogOptions options;
  options.CancelError = true;
  options.FileName = "*.doc";
  options.Filter = "Document Word|*.doc";
  options.Flags = cdlOFNHideReadOnly | cdlOFNCreatePrompt | cdlOFNNoReadOnlyReturn;  // 40964
  return options;
}

}  // namespace

void ValueReaderActiveX::Command1_Click() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        takeCommandWord();
        at(2);
        openCommandDocument();
        at(3);
        viewer_.open(currentDocumentFile_);
        at(4);
        quit.raise();
      },
      platform::composer("Erreur lors de l'ouverture du document : ", "\r\nLigne {L}"));
}

// A Word for the command, hidden; failures leave it missing, which the
// step that uses it then reports.
void ValueReaderActiveX::takeCommandWord() {
  try {
    wordStartedByCommand_ = false;
    commandWord_ = wordFactory_();
    wordStartedByCommand_ = true;
    commandWord_->Visible(false);
  } catch (...) {
  }
}

// The engine reads the document first, so that a document that is missing
// or damaged is reported as Word reports it.
void ValueReaderActiveX::openCommandDocument() {
  if (!commandWord_) throw platform::errors::objectMissing("commandWord");
  commandDocument_ = commandWord_->Documents().Open(currentDocumentFile_);
}

void ValueReaderActiveX::Command2_Click() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        takeCommandWord();
        at(2);
        openCommandDocument();
        at(3);
        saveCommandDocument();
        at(4);
        quit.raise();
      },
      platform::composer("Erreur lors de l'enregistrement du document : ", "\r\nLigne {L}"));
}

// From the dialog on, a Cancel or a failed save only closes the document:
// the user sees no message.
void ValueReaderActiveX::saveCommandDocument() {
  try {
    const std::string path = saveDialog_.ShowSave(documentSaveOptions());
    commandDocument_->SaveAs(path);
  } catch (...) {
  }
  try {
    commandDocument_->Close(word::wdDoNotSaveChanges);
    if (!wordStartedByCommand_) commandWord_->Visible(true);
  } catch (...) {
  }
}

void ValueReaderActiveX::Command3_Click() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        std::shared_ptr<word::Application> printWord;
        try {
          printWord = wordFactory_();
          printWord->Visible(false);
        } catch (...) {
        }
        at(2);
        printerDialog_.ShowPrinter(/*printerDefault=*/true);
        at(3);
        if (!printWord) throw platform::errors::objectMissing("Word");
        std::shared_ptr<word::Document> document = printWord->Documents().Open(currentDocumentFile_);
        at(4);
        document->PrintOut();
        at(5);
        // Word's own wait: no messages are processed meanwhile.
        while (printWord->BackgroundPrintingStatus() > 0) platform::sleepMilliseconds(1);
        at(6);
        document->Close(word::wdDoNotSaveChanges);
        printWord->Quit(word::wdDoNotSaveChanges);
        at(7);
        quit.raise();
      },
      platform::composer("Erreur lors de l'impression du document : ", "\r\nLigne {L}"));
}

}  // namespace generator

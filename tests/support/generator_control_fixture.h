// A control on a headless page, for the generator's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "generator/container.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/user_actions.h"
#include "generator/value_reader_activex.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "recording_message_box.h"
#include "word/application.h"
#include "word/print_backend.h"

namespace generator::testing {

// Answers each save dialog with the next path queued (Cancel once none is
// left), keeping the options it was shown with.
class ScriptedSaveDialog : public SaveDialog {
 public:
  std::string ShowSave(const SaveDialogOptions& options) override {
    shown.push_back(options);
    if (paths.empty()) return CancellingSaveDialog().ShowSave(options);
    std::string path = paths.front();
    paths.erase(paths.begin());
    return path;
  }
  std::vector<std::string> paths;
  std::vector<SaveDialogOptions> shown;
};

// Keeps the documents it was asked to open.
class RecordingViewer : public DocumentViewer {
 public:
  void open(const std::string& path) override { opened.push_back(path); }
  std::vector<std::string> opened;
};

// Keeps every document printed; jobs finish at once.
class RecordingPrinter : public word::PrintBackend {
 public:
  void submit(const std::string& package, const std::string& name) override {
    names.push_back(name);
    packages.push_back(package);
  }
  int pendingJobs() override { return 0; }
  std::vector<std::string> names, packages;
};

// A Word factory whose Words print on `printer`.
inline WordFactory printingOn(std::shared_ptr<word::PrintBackend> printer) {
  return [printer] {
    auto word = createWord();
    word->setPrintBackend(printer);
    return word;
  };
}

// Counts the printer dialogs shown.
class CountingPrinterDialog : public PrinterDialog {
 public:
  void ShowPrinter(bool printerDefault) override { shown.push_back(printerDefault); }
  std::vector<bool> shown;
};

struct Page {
  testsupport::RecordingMessageBox box;
  HeadlessContainer container;
  HeadlessSurface surface;
  CountingPrinterDialog printerDialog;
  ScriptedSaveDialog saveDialog;
  RecordingViewer viewer;
  std::unique_ptr<ValueReaderActiveX> control;
  int readies = 0;
  int quits = 0;

  // `dialog`, when given, stands for the printer dialog (and must outlive the page).
  explicit Page(WordFactory factory = createWord, StampedNames names = StampedNames(),
                PrinterDialog* dialog = nullptr) {
    control = std::make_unique<ValueReaderActiveX>(box, container, surface, dialog ? *dialog : printerDialog,
                                                   std::move(factory), std::move(names),
                                                   CommandDialogs{&saveDialog, &viewer});
    control->ready.subscribe([this] { ++readies; });
    control->quit.subscribe([this] { ++quits; });
  }
  // Nothing posted for this page may run after it is gone.
  ~Page() {
    platform::pumpMessages();
    control.reset();
  }

  ValueReaderActiveX& operator*() { return *control; }
  ValueReaderActiveX* operator->() { return control.get(); }

  // The user's click on an element, then its handler when the click landed.
  void click(Element element) {
    if (surface.click(element)) runClickHandler(*control, element);
  }
};

inline const char* const zeroOid = "0000000000000000";

}  // namespace generator::testing

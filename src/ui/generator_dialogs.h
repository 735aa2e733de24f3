// The common dialogs of the generator's commands, in Qt: the save dialog of
// "Enregistrer sous ...", the printer dialog of "Imprimer ..." and of
// "Impression massive", and the user's word processor for "Ouvrir sous
// Word ...". Run on the thread of the QApplication.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generator/document_viewer.h"
#include "generator/printer_dialog.h"
#include "generator/save_dialog.h"
#include "word/printers.h"

class QDialog;
class QFileDialog;
class QWidget;

namespace ui {

// "Document Word|*.doc" (pairs of description and patterns, "|" between)
// as Qt's name filters, ";;" between: "Document Word (*.doc)".
QString qtNameFilters(const std::string& filter);
// The extension of the filter's first pattern, without its dot ("doc" for
// "Document Word|*.doc"); empty when that pattern is no "*.EXT".
QString defaultSuffix(const std::string& filter);

// Qt's file dialog (its own widgets, the same on every desktop) with the
// classic flags mapped: no confirmation before replacing a file unless
// cdlOFNOverwritePrompt; with cdlOFNCreatePrompt a question before a file
// is created; with cdlOFNNoReadOnlyReturn a target that cannot be written
// is refused and the dialog comes back. A name typed without an extension
// gets the filter's (defaultSuffix).
class QtSaveDialog : public generator::SaveDialog {
 public:
  explicit QtSaveDialog(QWidget* parent = nullptr) : parent_(parent) {}
  std::string ShowSave(const generator::SaveDialogOptions& options) override;

  // Runs on each dialog just before it is shown, for tests that answer it.
  std::function<void(QFileDialog&)> beforeShow;

 private:
  // False when the user turned the choice down: the dialog comes back.
  bool accepted(const QString& path, int flags);

  QWidget* parent_;
};

// The printer dialog's window: the printers listed (the user's default
// chosen at first), OK or Cancel. Returns the printer chosen, or nothing
// when the user cancels. Serves generator::PrinterChoiceDialog, which makes
// the choice the user's default printer.
class QtPrinterChooser {
 public:
  explicit QtPrinterChooser(QWidget* parent = nullptr) : parent_(parent) {}
  std::optional<std::string> operator()(const std::vector<word::PrinterInfo>& printers) const;

  // Runs on each dialog just before it is shown, for tests that answer it.
  std::function<void(QDialog&)> beforeShow;

 private:
  QWidget* parent_;
};

// The desktop's handler for the file, through Qt's desktop services (which
// use xdg-open).
class QtDocumentViewer : public generator::DocumentViewer {
 public:
  void open(const std::string& path) override;
};

}  // namespace ui

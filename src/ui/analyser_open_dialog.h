// The analyser's Open dialog as Qt's file dialog: the Filter's
// "description|pattern" pairs as name filters, FileName as the initial name,
// only existing files (the read-only choice hidden). Modal to its parent.
// Runs on the thread of the QApplication.
#pragma once

#include <QString>

#include "analyser/common_dialog.h"

class QWidget;

namespace ui {

class AnalyserOpenDialog : public analyser::CommonDialog {
 public:
  // `parent` is not owned; may be null.
  explicit AnalyserOpenDialog(QWidget* parent = nullptr) : parent_(parent) {}

 protected:
  std::optional<std::string> pickFileToOpen() override;

 private:
  QWidget* parent_;
};

// "Document Word|*.doc" as Qt writes name filters: "Document Word (*.doc)";
// pairs are separated by ";;".
QString nameFilters(const std::string& filter);

}  // namespace ui

/*
 * Shows a modal Qt dialog for picking one existing file, after turning a "|"-separated filter
 * string into Qt's form.
 */
#include "ui/analyser_open_dialog.h"

#include <QFileDialog>
#include <QStringList>

namespace ui {

// Parts pair up as label and patterns: "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All
// (*.*)". A last part without a partner is dropped.
QString nameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    filters.push_back(parts[k] + QStringLiteral(" (") +
                      QString(parts[k + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QStringLiteral(")"));
  }
  return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> AnalyserOpenDialog::pickFileToOpen() {
  QFileDialog dialog(parent_, QStringLiteral("Open"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(nameFilters(Filter()));
  dialog.selectFile(QString::fromStdString(FileName()));
  // Cancelling gives no value rather than an empty path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace ui

#include "ui/generator_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace ui {

QString qtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;"));
}

std::string QtSaveDialog::ShowSave(const generator::SaveDialogOptions& options) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, (options.Flags & generator::cdlOFNOverwritePrompt) == 0);
  dialog.setNameFilter(qtNameFilters(options.Filter));
  if (!options.FileName.empty()) dialog.selectFile(QString::fromStdString(options.FileName));
  for (;;) {
    if (beforeShow) beforeShow(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      if (options.CancelError) throw generator::cancelSelected();
      return "";
    }
    const QString path = dialog.selectedFiles().constFirst();
    if (accepted(path, options.Flags)) return path.toStdString();
  }
}

bool QtSaveDialog::accepted(const QString& path, int flags) {
  const QFileInfo target(path);
  if ((flags & generator::cdlOFNNoReadOnlyReturn) != 0) {
    const bool readOnly = target.exists() ? !target.isWritable() : !QFileInfo(target.absolutePath()).isWritable();
    if (readOnly) {
      QMessageBox::warning(parent_, QStringLiteral("Enregistrer sous"),
                           path + QStringLiteral("\nCe fichier est en lecture seule.\nEssayez avec un autre nom."));
      return false;
    }
  }
  if ((flags & generator::cdlOFNCreatePrompt) != 0 && !target.exists()) {
    return QMessageBox::question(parent_, QStringLiteral("Enregistrer sous"),
                                 path + QStringLiteral("\nCe fichier n'existe pas.\nVoulez-vous le créer ?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  return true;
}

void QtPrinterDialog::ShowPrinter(bool printerDefault) {
  QPrinter printer;
  QPrintDialog dialog(&printer, parent_);
  // Only the printer is chosen here: the document is printed whole.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return;
  if (printerDefault && makeDefault_ && !printer.printerName().isEmpty()) {
    makeDefault_(printer.printerName().toStdString());
  }
}

void QtDocumentViewer::open(const std::string& path) {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) {
    generator::openingFailed(path);
  }
}

}  // namespace ui

/*
 * Puts the generator's dialogs and its document viewer on Qt. ShowSave sets up one dialog from the
 * options and shows it until accepted() agrees to the chosen path or the user cancels. The printer
 * chooser builds a new dialog for each call and returns the name stored with the chosen entry.
 * Both dialogs run their own event loop, so the caller waits for the answer. The viewer hands the
 * file to the desktop and reports a refusal through openingFailed().
 */
#include "ui/generator_dialogs.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace ui {

QString qtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Takes the parts two by two and drops a last one without a partner: "A|*.doc;*.dot|B|*.*"
  // becomes "A (*.doc *.dot);;B (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;"));
}

QString defaultSuffix(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  if (parts.size() < 2) return {};
  const QString first = parts[1].split(QLatin1Char(';')).constFirst().trimmed();
  // "*.doc;*.dot" gives "*.doc" and then "doc"; "*.*" leaves "*", which is not plain, so the
  // result is empty.
  const QString extension = first.mid(2);
  const bool plain =
      !extension.isEmpty() && !extension.contains(QLatin1Char('*')) && !extension.contains(QLatin1Char('?'));
  return first.startsWith(QStringLiteral("*.")) && plain ? extension : QString();
}

std::string QtSaveDialog::ShowSave(const generator::SaveDialogOptions& options) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Qt asks before replacing a file unless told not to, so the option is on when the flag is
  // absent.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, (options.Flags & generator::cdlOFNOverwritePrompt) == 0);
  dialog.setNameFilter(qtNameFilters(options.Filter));
  dialog.setDefaultSuffix(defaultSuffix(options.Filter));
  if (!options.FileName.empty()) dialog.selectFile(QString::fromStdString(options.FileName));
  // The same dialog object is shown again after a refusal, and beforeShow runs for each round.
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
    // A file that does not exist yet is judged by its folder; a missing folder counts as not
    // writable.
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

std::optional<std::string> QtPrinterChooser::operator()(const std::vector<word::PrinterInfo>& printers) const {
  QDialog dialog(parent_);
  dialog.setWindowTitle(QStringLiteral("Imprimer"));
  auto* list = new QComboBox(&dialog);
  list->setObjectName(QStringLiteral("printers"));
  for (const word::PrinterInfo& printer : printers) {
    QString shown = QString::fromStdString(printer.name);
    if (!printer.description.empty()) shown += QStringLiteral(" (") + QString::fromStdString(printer.description) + ")";
    // The bare name is kept as the item's data, since the shown text may also carry the
    // description.
    list->addItem(shown, QString::fromStdString(printer.name));
    // The entry just added is the last one. Qt selects the first entry by itself, so that one
    // stays chosen when no printer is the default.
    if (printer.isDefault) list->setCurrentIndex(list->count() - 1);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setEnabled(!printers.empty());
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("Imprimante :"), list);
  form->addRow(buttons);
  if (beforeShow) beforeShow(dialog);
  // The index is -1 for an empty list, which gives no printer even if the dialog was accepted.
  if (dialog.exec() != QDialog::Accepted || list->currentIndex() < 0) return std::nullopt;
  return list->currentData().toString().toStdString();
}

void QtDocumentViewer::open(const std::string& path) {
  // fromLocalFile keeps characters such as "#" in the path from being read as URL syntax.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) {
    generator::openingFailed(path);
  }
}

}  // namespace ui

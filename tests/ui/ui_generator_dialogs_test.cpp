// The generator's Qt dialogs, answered as the user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "docx_builder.h"
#include "generator/save_dialog.h"
#include "platform/failure.h"
#include "ui/generator_dialogs.h"
#include "ui_modal.h"

namespace fs = std::filesystem;

namespace {

// Runs the generator's save dialog and printer chooser for real and answers them as a user would.
// Both block while open, so each test sets a `beforeShow` hook that notes the dialog's state and
// queues the answer for its event loop. `documentOptions` supplies the save options shared by the
// save dialog tests, and `typeAndAccept` queues a typed file name. Message boxes raised on the way
// are answered by `uitest::answerBox`, which has to be armed before the call that opens them.
generator::SaveDialogOptions documentOptions() {
  generator::SaveDialogOptions options;
  options.CancelError = true;
  options.FileName = "*.doc";
  options.Filter = "Document Word|*.doc";
  options.Flags = generator::cdlOFNHideReadOnly | generator::cdlOFNCreatePrompt | generator::cdlOFNNoReadOnlyReturn;
  return options;
}

// Types `name` into the dialog's file name box and accepts.
void typeAndAccept(QFileDialog& dialog, const QString& name) {
  // The zero timer fires only once the dialog's own loop runs. `name` is copied because the caller
  // has returned by then.
  QTimer::singleShot(0, &dialog, [&dialog, name] {
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    box->setText(name);
    // Called by name through the meta-object because `accept` is protected in QFileDialog.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
}

TEST(QtNameFilters, BecomeQtsForm) {
  EXPECT_EQ(ui::qtNameFilters("Document Word|*.doc"), QStringLiteral("Document Word (*.doc)"));
  EXPECT_EQ(ui::qtNameFilters("Document Word|*.doc|Tous|*.*"), QStringLiteral("Document Word (*.doc);;Tous (*.*)"));
  // Patterns of one filter are parted by a semicolon on the way in and by a space in Qt's form;
  // whole filters are joined by ";;".
  EXPECT_EQ(ui::qtNameFilters("Images|*.png;*.jpg"), QStringLiteral("Images (*.png *.jpg)"));
}

class QtSaveDialogTest : public ::testing::Test {
 protected:
  testsupport::TempDir folder_;
  ui::QtSaveDialog dialog_;
};

TEST_F(QtSaveDialogTest, ShowsTheFilterAndAsksBeforeCreatingAFile) {
  QStringList filters;
  // Starts at the opposite of the expected value, so a hook that never ran fails the test.
  bool confirmsOverwrite = true;
  const QString target = QString::fromStdString((folder_ / "Commande.doc").string());
  dialog_.beforeShow = [&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    typeAndAccept(dialog, target);
  };
  // The target does not exist yet, which is what raises the question. The returned record is
  // filled while `ShowSave` runs and read after it.
  auto question = uitest::answerBox(QMessageBox::Yes);
  EXPECT_EQ(dialog_.ShowSave(documentOptions()), target.toStdString());
  EXPECT_EQ(filters, QStringList{QStringLiteral("Document Word (*.doc)")});
  EXPECT_FALSE(confirmsOverwrite) << "no overwrite prompt among the flags";
  EXPECT_NE(question->text.find("Voulez-vous le créer ?"), std::string::npos) << question->text;
  EXPECT_EQ(question->buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST_F(QtSaveDialogTest, NoToTheCreationBringsTheDialogBack) {
  int shown = 0;
  const QString first = QString::fromStdString((folder_ / "a.doc").string());
  const QString existing = QString::fromStdString((folder_ / "b.doc").string());
  testsupport::writeFile(folder_ / "b.doc", "x");
  dialog_.beforeShow = [&](QFileDialog& dialog) {
    ++shown;
    // No is armed for the first pass only: a.doc is missing and raises the question, while b.doc
    // exists and must raise none.
    if (shown == 1) uitest::answerBox(QMessageBox::No);
    typeAndAccept(dialog, shown == 1 ? first : existing);
  };
  EXPECT_EQ(dialog_.ShowSave(documentOptions()), existing.toStdString()) << "an existing file needs no question";
  EXPECT_EQ(shown, 2);
}

TEST_F(QtSaveDialogTest, CancelFailsWithTheCommonDialogsNumber) {
  dialog_.beforeShow = [](QFileDialog& dialog) { QTimer::singleShot(0, &dialog, &QDialog::reject); };
  // `CancelError` is set in the options, so cancelling has to arrive as a Failure; a normal return
  // reaches `FAIL`.
  try {
    dialog_.ShowSave(documentOptions());
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), 32755);
  }
}

std::vector<word::PrinterInfo> printers() {
  // The default stands second, so preselecting it differs from a list merely starting at its first
  // entry. Its empty description checks that no brackets are added.
  return {{"accounts", "Comptabilité", false}, {"office", "", true}, {"hall", "Accueil", false}};
}

TEST(QtPrinterChooser, ListsThePrintersWithTheDefaultChosenAtFirst) {
  ui::QtPrinterChooser chooser;
  QStringList shown;
  QString atFirst;
  chooser.beforeShow = [&](QDialog& dialog) {
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    // The item's data holds the bare printer name, while its text may add the description.
    atFirst = list->currentData().toString();
    QTimer::singleShot(0, &dialog, [list, &dialog] {
      // Picks an entry other than the default, so the result must come from the user's choice.
      list->setCurrentIndex(2);
      dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  };
  EXPECT_EQ(chooser(printers()), "hall");
  EXPECT_EQ(shown, (QStringList{QStringLiteral("accounts (Comptabilité)"), QStringLiteral("office"),
                                QStringLiteral("hall (Accueil)")}));
  EXPECT_EQ(atFirst, QStringLiteral("office"));
}

TEST(QtPrinterChooser, CancelChoosesNothing) {
  ui::QtPrinterChooser chooser;
  chooser.beforeShow = [](QDialog& dialog) { QTimer::singleShot(0, &dialog, &QDialog::reject); };
  // Cancelling gives no value at all, even though a default printer was preselected.
  EXPECT_EQ(chooser(printers()), std::nullopt);
}

}  // namespace

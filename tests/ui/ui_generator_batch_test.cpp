// A batch on the generator's Qt screen against the reference server, driven
// as a page drives it (generator::BatchRun): the count under the processing
// panel while it runs, the summary under the batch end panel after it, and
// the save dialog in the user's language. Screenshots are kept under the
// build's tests/ui/artefacts, checked by the widgets' states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>
#include <memory>

#include "generator/batch_answers.h"
#include "generator/batch_run.h"
#include "generator/batch_summary.h"
#include "generator_control_fixture.h"
#include "generator_server_fixture.h"
#include "platform/message_pump.h"
#include "recording_message_box.h"
#include "ui/generator_dialogs.h"
#include "ui/generator_screen.h"
#include "ui/qt_container.h"
#include "ui/qt_pump.h"
#include "ui/translations.h"
#include "ui_modal.h"

using namespace generator;
using namespace generator::testing;
namespace fs = std::filesystem;
using E = Element;

namespace {

// The control's boxes, recorded and accounted to the object that runs.
class SummaryBox : public platform::MessageBox {
 public:
  platform::Answer show(const platform::Message& message) override {
    if (summary != nullptr) summary->reported(message);
    return recorded.show(message);
  }
  testsupport::RecordingMessageBox recorded;
  BatchSummary* summary = nullptr;
};

// A control on its Qt screen, in batch mode, the options answered by the
// screen's own clicks inside the first Start's wait.
struct BatchPage {
  ui::GeneratorScreen screen;
  ui::QtContainer container{screen};
  SummaryBox box;
  CountingPrinterDialog printerDialog;
  std::unique_ptr<ValueReaderActiveX> control;
  std::unique_ptr<BatchSummary> summary;

  explicit BatchPage(const std::string& host) {
    control = std::make_unique<ValueReaderActiveX>(box, container, screen, printerDialog);
    summary = std::make_unique<BatchSummary>(*control);
    box.summary = summary.get();
    screen.attach(*control);
    screen.show();
    control->InitProperties();
    control->Show();
    control->host(host);
    control->batchProcess(true);
  }
  ~BatchPage() { platform::pumpMessages(); }

  // The batch over `oids`, saving into `folder`; `atCount` runs as each
  // count is shown.
  void run(const std::vector<std::string>& oids, const fs::path& folder,
           const std::function<void(int current, int total)>& atCount) {
    BatchRun::Observer observer;
    observer.progress = [this, atCount](int current, int total) {
      screen.setProgress(progressLine(current, total));
      QApplication::processEvents();
      atCount(current, total);
    };
    observer.beforeFirstStart = [this, folder] {
      platform::postMessage([this, folder] {
        ASSERT_TRUE(screen.press(E::Check1));
        control->Check1_Click();
        ASSERT_TRUE(screen.type(E::Text1, folder.string()));
        ASSERT_TRUE(screen.press(E::Command5));
        control->Command5_Click();
      });
    };
    BatchRun(*control, *summary, observer).run("Order", valueserver::kDemoOrderTemplate, oids);
    screen.setSummary(summary->text());
    QApplication::processEvents();
  }
};

void saveShot(QWidget& widget, const std::string& name) {
  const fs::path artefacts = fs::current_path() / "artefacts";
  fs::create_directories(artefacts);
  const fs::path file =
      artefacts / ("generator-" + QGuiApplication::platformName().toStdString() + "-" + name + ".png");
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(file.string()))) << file;
}

class GeneratorBatchScreenTest : public DemoServerTest {
 protected:
  static void SetUpTestSuite() {
    DemoServerTest::SetUpTestSuite();
    ui::pumpQtEvents();
  }
  testsupport::TempDir folder_;
};

TEST_F(GeneratorBatchScreenTest, TheCountStandsUnderTheProcessingPanelWhileTheBatchRuns) {
  BatchPage page(host());
  std::vector<std::string> seen;
  page.run({orders()[0], orders()[1], orders()[2]}, folder_.path(), [&](int current, int total) {
    const bool processing = !page.screen.widget(E::Label3).isHidden();
    EXPECT_EQ(page.screen.progress().isHidden(), !processing) << current << " sur " << total;
    if (processing) seen.push_back(page.screen.progress().text().toStdString());
    if (current == 3) saveShot(page.screen, "7-count");
  });
  // The first document is made on leaving the configuration panel, which
  // shows no processing panel.
  EXPECT_EQ(seen, (std::vector<std::string>{"Document 3 sur 3"}));
  EXPECT_TRUE(page.screen.progress().geometry().top() >= page.screen.widget(E::Label3).geometry().bottom());
  EXPECT_TRUE(page.screen.progress().isHidden()) << "the summary takes its place at the end";
  EXPECT_TRUE(page.box.recorded.messages().empty());
}

TEST_F(GeneratorBatchScreenTest, TheSummaryOfABatchWithOneFailingObjectStandsUnderTheEndPanel) {
  BatchPage page(host());
  page.run({orders()[0], zeroOid, orders()[1]}, folder_.path(), [](int, int) {});
  ASSERT_EQ(page.box.recorded.messages().size(), 1u);
  QPlainTextEdit& summary = page.screen.summary();
  EXPECT_FALSE(summary.isHidden());
  EXPECT_TRUE(summary.isReadOnly());
  EXPECT_FALSE(page.screen.widget(E::Label2).isHidden()) << "the batch end panel";
  EXPECT_GE(summary.geometry().top(), page.screen.widget(E::Label2).geometry().bottom());
  EXPECT_LE(summary.geometry().bottom(), page.screen.rect().bottom());
  EXPECT_EQ(summary.toPlainText().toStdString(),
            "Bilan : 2 documents faits, 2 enregistrés, 0 imprimés\nÉchecs :\n0000000000000000 : erreur dans Start : 0 "
            ": hôte : " +
                host() + " à la ligne 0");
  saveShot(page.screen, "8-summary");

  // A long account scrolls.
  std::string longText;
  for (int k = 0; k < 60; ++k) longText += std::string(zeroOid) + " : non commencé\n";
  page.screen.setSummary(longText);
  QApplication::processEvents();
  EXPECT_GT(summary.verticalScrollBar()->maximum(), 0);
}

// Under a French locale the save dialog, its buttons and its question read
// French; a name typed without extension gets ".doc".
TEST_F(GeneratorBatchScreenTest, TheSaveDialogReadsFrenchAndAddsTheExtension) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  ASSERT_TRUE(ui::loadQtTranslations()) << "Qt's French translations (qt6-translations-l10n)";
  QLocale::setDefault(before);
  ui::GeneratorScreen screen;
  screen.show();
  ui::QtSaveDialog dialog(&screen);
  std::string title, cancel;
  dialog.beforeShow = [&](QFileDialog& shown) {
    shown.setDirectory(QString::fromStdString(folder_.path().string()));
    uitest::whenModal<QFileDialog>([&](QFileDialog& open) {
      title = open.windowTitle().toStdString();
      cancel = open.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text().toStdString();
      saveShot(open, "9-save-dialog-fr");
      open.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("commande123"));
      QMetaObject::invokeMethod(&open, "accept", Qt::QueuedConnection);
    });
  };
  std::string yes, no;
  uitest::whenModal<QMessageBox>([&](QMessageBox& question) {
    yes = question.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')).toStdString();
    no = question.button(QMessageBox::No)->text().remove(QLatin1Char('&')).toStdString();
    question.button(QMessageBox::Yes)->click();
  });
  const std::string chosen = dialog.ShowSave({true, "*.doc", "Document Word|*.doc", 0xA004});
  EXPECT_EQ(title, "Enregistrer sous");
  EXPECT_EQ(cancel, "Annuler");
  EXPECT_EQ(yes, "Oui");
  EXPECT_EQ(no, "Non");
  EXPECT_EQ(fs::path(chosen), folder_ / "commande123.doc");
}

}  // namespace

// The generator control's Qt screen against the reference server: its
// elements, the panels of every state, the user's clicks and the commands,
// with the dialogs answered through their interfaces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <memory>

#include "docx_builder.h"
#include "generator_control_fixture.h"
#include "generator_server_fixture.h"
#include "platform/message_pump.h"
#include "ui/generator_screen.h"
#include "ui/qt_container.h"
#include "ui/qt_message_box.h"
#include "ui/qt_pump.h"
#include "ui/twips.h"
#include "ui_modal.h"
#include "word/application.h"
#include "word/document.h"

using namespace generator;
using namespace generator::testing;
namespace fs = std::filesystem;
using E = Element;

namespace {

// A control on its Qt screen, its boxes Qt's.
struct QtPage {
  // The order of these members matters: the container and boxes refer to the screen, and the
  // control is built on all of them. Declared after them, it is destroyed before them.
  ui::GeneratorScreen screen;
  ui::QtContainer container{screen};
  ui::QtMessageBox qtBox{&screen};
  // Wraps the real Qt box, so tests can count the boxes shown while still answering them on
  // screen.
  platform::CountingMessageBox box{qtBox};
  CountingPrinterDialog printerDialog;
  ScriptedSaveDialog saveDialog;
  RecordingViewer viewer;
  std::unique_ptr<ValueReaderActiveX> control;
  int quits = 0;

  // Tests that print pass a factory bound to a recording printer; the others take the default
  // `createWord`.
  explicit QtPage(WordFactory factory = createWord) {
    control = std::make_unique<ValueReaderActiveX>(box, container, screen, printerDialog, std::move(factory),
                                                   StampedNames(), CommandDialogs{&saveDialog, &viewer});
    screen.attach(*control);
    control->quit.subscribe([this] { ++quits; });
    screen.show();
  }
  // Delivers messages still queued while the control and screen exist; the members are destroyed
  // only after this body ends.
  ~QtPage() { platform::pumpMessages(); }

  // `page->` reaches the control, while `page.` reaches the screen, the dialogs and the helpers.
  ValueReaderActiveX* operator->() { return control.get(); }
  QWidget& widget(E element) { return screen.widget(element); }
  // The user's click, through Qt's events.
  void click(E element) { QTest::mouseClick(&widget(element), Qt::LeftButton, {}, QPoint(4, 4)); }
  // The elements not hidden, in the order of the surface.
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    // Relies on the elements being numbered from 0 to elementCount - 1. `isHidden` reads the
    // element's own state, so the answer does not depend on whether its parent is on screen.
    for (int i = 0; i < elementCount; ++i) {
      if (!widget(static_cast<E>(i)).isHidden()) names.push_back(elementName(static_cast<E>(i)));
    }
    return names;
  }
  std::string caption(E element) {
    // Takes labels and buttons only; the folder box Text1 is neither.
    if (auto* label = qobject_cast<QLabel*>(&widget(element))) return label->text().toStdString();
    return qobject_cast<QAbstractButton*>(&widget(element))->text().toStdString();
  }
};

using Names = std::vector<std::string>;
// Compared entry by entry with `shown()`, so the names must stay in the surface's order, not in
// the order they appear on screen.
const Names configurationPanel = {"Label4", "Label5", "Label6",   "Label7",  "Check1",
                                  "Check2", "Text1",  "Command5", "Command4"};
const Names resultPanel = {"Label1", "Command1", "Command2", "Command3"};

class GeneratorScreenTest : public DemoServerTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base's static one of the same name, which gtest would otherwise
    // call, so the base's setup has to be called here.
    DemoServerTest::SetUpTestSuite();
    ui::pumpQtEvents();
  }

  void display(QtPage& page, bool batch) {
    // Comes before the setters because it puts the defaults in place, which would overwrite the
    // values set below.
    page->InitProperties();
    page->Show();
    page->host(host());
    page->batchProcess(batch);
    page->objectType("Order");
  }
  void runFor(QtPage& page, int k) {
    // One document's full cycle: name the object, load the template, generate. In batch mode the
    // first `Start` returns only once the user has answered the configuration panel.
    page->oid(orders()[static_cast<std::size_t>(k)]);
    page->download(orderTemplate());
    page->Start();
  }
  // A single run, its result panel up.
  void generated(QtPage& page) {
    display(page, false);
    runFor(page, 0);
    // Ends the processing, which brings up the result panel in single mode and the end panel in
    // batch mode.
    page->finTraitement();
    ASSERT_EQ(page.box.count(), 0);
  }
  // The first batch Start, with `inWait` run inside its wait (as the user).
  void waitingStart(QtPage& page, std::function<void()> inWait) {
    // Posted before `Start`, because that call blocks and its wait is what delivers the message.
    // `inWait` must itself end the wait with Command5 or Command4, or `Start` would not return.
    platform::postMessage(std::move(inWait));
    runFor(page, 0);
  }
  static std::string documentText(const std::string& path) {
    // Opens the saved file in an application of its own, so the text comes from the disk and not
    // from the control's open document.
    word::Application word;
    return word.Documents().Open(path)->Content();
  }
};

// Positions and sizes are in twips, relative to the screen's top left corner.
struct Design {
  E element;
  int left, top, width, height;
};

TEST_F(GeneratorScreenTest, EveryElementSitsAtItsDesignPositionWithItsCaption) {
  QtPage page;
  const double dpi = ui::screenDpi(page.screen);
  // At 96 dpi a pixel is 15 twips, which makes the screen 210 by 201 pixels.
  EXPECT_EQ(page.screen.size(), QSize(ui::twipsToPixels(3150, dpi), ui::twipsToPixels(3015, dpi)));
  // Elements of different panels may share a place, as Label8 and Label3 do, since they are shown
  // in turn.
  const Design designs[] = {
      {E::Label8, 240, 840, 2175, 600},     {E::Label3, 240, 840, 2175, 600},   {E::Label1, 240, 120, 2175, 375},
      {E::Label2, 360, 360, 1935, 1215},    {E::Label4, 120, 120, 2655, 375},   {E::Label5, 480, 720, 2295, 255},
      {E::Check1, 120, 720, 255, 255},      {E::Label7, 120, 1200, 2655, 255},  {E::Text1, 120, 1560, 1575, 285},
      {E::Label6, 480, 2040, 1935, 255},    {E::Check2, 120, 2040, 255, 255},   {E::Command5, 120, 2520, 1455, 375},
      {E::Command4, 1680, 2520, 1335, 375}, {E::Command1, 480, 600, 2175, 375}, {E::Command2, 480, 1080, 2175, 375},
      {E::Command3, 480, 1560, 2175, 375},
  };
  for (const Design& d : designs) {
    EXPECT_EQ(page.widget(d.element).geometry(), ui::twipsRect(d.left, d.top, d.width, d.height, dpi))
        << elementName(d.element);
  }
  EXPECT_EQ(page.caption(E::Label8), "Initialisation\nVeuillez appuyer sur F5");
  EXPECT_EQ(page.caption(E::Label3), "Traitement en cours\nVeuillez patienter");
  EXPECT_EQ(page.caption(E::Label2), "Traitement terminé\nVeuillez fermer cette fenêtre");
  EXPECT_EQ(page.caption(E::Label7), "(Optionnel)répertoire de sauvegarde");
  EXPECT_EQ(page.caption(E::Command5), "Exécution");
  EXPECT_EQ(page.caption(E::Command1), "Ouvrir sous Word ...");
  EXPECT_EQ(page.caption(E::Check1), "") << "a check box shows no caption of its own";
  EXPECT_EQ(page.caption(E::Check2), "");
  EXPECT_EQ(page.shown(), Names{"Label8"}) << "the initial panel";
  EXPECT_TRUE(page.widget(E::Command4).isEnabled()) << "hidden, its enabled state kept";
  EXPECT_FALSE(page.widget(E::Command5).isEnabled());
}

TEST_F(GeneratorScreenTest, SingleRunShowsLoadingProcessingThenTheResultPanel) {
  QtPage page;
  display(page, false);
  // The steps of `runFor` are written out here so that the loading panel can be checked between
  // the download and `Start`.
  page->oid(orders()[0]);
  page->download(orderTemplate());
  EXPECT_EQ(page.caption(E::Label8), "Chargement des documents");
  EXPECT_EQ(page.shown(), Names{"Label8"});
  EXPECT_FALSE(page.container.waiting()) << "the hourglass ends with the download";
  page->Start();
  EXPECT_EQ(page.shown(), Names{"Label3"}) << "processing";
  page->finTraitement();
  EXPECT_EQ(page.shown(), resultPanel);
  for (E command : {E::Command1, E::Command2, E::Command3}) EXPECT_TRUE(page.widget(command).isEnabled());
  EXPECT_EQ(page.box.count(), 0);
}

TEST_F(GeneratorScreenTest, BatchWaitsOnTheConfigurationPanelForTheUsersClicks) {
  QtPage page;
  display(page, true);
  Names duringWait;
  // Starts true so that the check for a disabled box fails if the code inside the wait never runs.
  bool text1EnabledAtFirst = true;
  waitingStart(page, [&] {
    // Noted before the click, because Command5 ends the wait and takes the configuration panel
    // away.
    duringWait = page.shown();
    text1EnabledAtFirst = page.widget(E::Text1).isEnabled();
    page.click(E::Command5);
  });
  EXPECT_EQ(duringWait, configurationPanel);
  EXPECT_FALSE(text1EnabledAtFirst) << "visible, disabled";
  EXPECT_TRUE(page->executeRequested());
  EXPECT_EQ(page.quits, 1);
  EXPECT_EQ(page.shown(), Names{}) << "no processing panel during the first run";
  // Only from the second document on does the processing panel show; the first is made with no
  // panel at all.
  runFor(page, 1);
  EXPECT_EQ(page.shown(), Names{"Label3"});
  page->finTraitement();
  EXPECT_EQ(page.shown(), Names{"Label2"}) << "the batch end panel";
  EXPECT_EQ(page.box.count(), 0);
}

TEST_F(GeneratorScreenTest, Check1EnablesTheFolderBoxAndClearingItDisablesIt) {
  QtPage page;
  display(page, true);
  // Both start at the opposite of what is expected, so neither check passes unless the clicks took
  // place.
  bool enabledChecked = false, enabledCleared = true;
  waitingStart(page, [&] {
    page.click(E::Check1);
    enabledChecked = page.widget(E::Text1).isEnabled();
    page.click(E::Check1);
    enabledCleared = page.widget(E::Text1).isEnabled();
    // Ends the wait, without which the blocked `Start` would never come back to the test.
    page.click(E::Command4);
  });
  EXPECT_TRUE(enabledChecked);
  EXPECT_FALSE(enabledCleared);
  EXPECT_TRUE(page->bquit()) << "Annuler ended the wait";
  EXPECT_EQ(page.shown(), configurationPanel) << "the panel stays after Annuler";
  EXPECT_EQ(page.quits, 1);
}

TEST_F(GeneratorScreenTest, Check2AsksForThePrinterAndEveryDocumentIsPrinted) {
  // Shared with the page's factory, so the test can still read what was printed.
  auto printer = std::make_shared<RecordingPrinter>();
  QtPage page(printingOn(printer));
  display(page, true);
  waitingStart(page, [&] {
    page.click(E::Check2);
    page.click(E::Command5);
  });
  EXPECT_EQ(page.printerDialog.shown, std::vector<bool>{true});
  runFor(page, 1);
  page->finTraitement();
  // Order 0 is printed by the run that waited and order 1 by the run after it: two names.
  EXPECT_EQ(printer->names.size(), 2u);
}

// The folder question's outcomes, answered on Qt's box.
TEST_F(GeneratorScreenTest, AFolderThatExistsIsTakenWithoutQuestion) {
  QtPage page;
  display(page, true);
  waitingStart(page, [&] {
    // Has to come first: the folder box is disabled until Check1 is ticked and would not take the
    // keys.
    page.click(E::Check1);
    QTest::keyClicks(&page.widget(E::Text1), QString::fromStdString(outside_.path().string()));
    page.click(E::Command5);
  });
  EXPECT_EQ(page.box.count(), 0);
  // With no box counted, the document's own path is the proof that the typed folder was used.
  EXPECT_EQ(fs::path(page->currentDocumentFile()).parent_path(), outside_.path());
}

TEST_F(GeneratorScreenTest, AMissingFolderIsCreatedOnYes) {
  QtPage page;
  display(page, true);
  const fs::path folder = outside_ / "documents";
  std::shared_ptr<uitest::SeenBox> seen;
  waitingStart(page, [&] {
    page.click(E::Check1);
    QTest::keyClicks(&page.widget(E::Text1), QString::fromStdString(folder.string()));
    // Armed before Command5 is clicked, as that click does not return until the question is
    // answered.
    seen = uitest::answerBox(QMessageBox::Yes);
    page.click(E::Command5);
  });
  // Still null if the code inside the wait never ran, so it is checked before its fields are read.
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->text, "Le répertoire (" + folder.string() + ") n'existe pas!\nvoulez vous le créer ? ");
  EXPECT_EQ(seen->title, "Repertoire non existant");
  EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::path(page->currentDocumentFile()).parent_path(), folder);
}

TEST_F(GeneratorScreenTest, NoLeavesTheBatchWaitingUntilAnotherAnswer) {
  QtPage page;
  display(page, true);
  const fs::path folder = outside_ / "documents";
  bool stillWaiting = false;
  waitingStart(page, [&] {
    page.click(E::Check1);
    QTest::keyClicks(&page.widget(E::Text1), QString::fromStdString(folder.string()));
    uitest::answerBox(QMessageBox::No);
    page.click(E::Command5);
    // Read right after the No: nothing has been asked to execute and the same panel stands, so the
    // user can answer again.
    stillWaiting = !page->executeRequested() && page.shown() == configurationPanel;
    page.click(E::Command4);
  });
  EXPECT_TRUE(stillWaiting);
  // Command5 raises quit even though the folder was refused, and Command4 raises it again: two in
  // all.
  EXPECT_EQ(page.quits, 2) << "both clicks raise quit";
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(GeneratorScreenTest, AFolderOnNoDriveIsRefusedWithTheExclamation) {
  QtPage page;
  display(page, true);
  std::shared_ptr<uitest::SeenBox> seen;
  waitingStart(page, [&] {
    page.click(E::Check1);
    // A relative path has no root to create it under, so the box offers only OK instead of the
    // question.
    QTest::keyClicks(&page.widget(E::Text1), QStringLiteral("relative/folder"));
    seen = uitest::answerBox(QMessageBox::Ok);
    page.click(E::Command5);
    // The refusal leaves the batch waiting, so Command4 is needed to let `Start` return.
    page.click(E::Command4);
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->text, "Le répertoire (relative/folder) n'existe pas!\n et n'est pas valide ! ");
  EXPECT_EQ(seen->icon, QMessageBox::Warning);
  EXPECT_EQ(seen->buttons, QMessageBox::Ok);
  EXPECT_EQ(seen->title, "Repertoire non existant");
}

TEST_F(GeneratorScreenTest, OuvrirHandsTheDocumentToTheWordProcessor) {
  QtPage page;
  generated(page);
  page.click(E::Command1);
  // The viewer receives the path of the control's current document, and it is opened just once.
  EXPECT_EQ(page.viewer.opened, std::vector<std::string>{page->currentDocumentFile()});
  EXPECT_EQ(page.quits, 1);
}

TEST_F(GeneratorScreenTest, EnregistrerSavesWhereTheDialogChoseAndCancelSavesNothing) {
  QtPage page;
  generated(page);
  const fs::path chosen = outside_ / "Commande.doc";
  // One path for two clicks: the first save takes it, and the second finds none left, which counts
  // as cancelling.
  page.saveDialog.paths = {chosen.string()};
  page.click(E::Command2);
  // Looks for the order's number in the saved file, which shows that the right document was
  // written and not merely that a file exists.
  EXPECT_TRUE(documentText(chosen.string()).find(demoOrderNumber(0)) != std::string::npos);
  page.click(E::Command2);  // cancelled
  EXPECT_EQ(page.saveDialog.shown.size(), 2u);
  // The cancelled save raises quit as well, and shows no box.
  EXPECT_EQ(page.quits, 2);
  EXPECT_EQ(page.box.count(), 0);
}

TEST_F(GeneratorScreenTest, ImprimerPrintsOnThePrinterChosen) {
  auto printer = std::make_shared<RecordingPrinter>();
  QtPage page(printingOn(printer));
  generated(page);
  page.click(E::Command3);
  EXPECT_EQ(page.printerDialog.shown, std::vector<bool>{true});
  // A single run prints nothing by itself, so the one name comes from this click.
  EXPECT_EQ(printer->names.size(), 1u);
  EXPECT_EQ(page.quits, 1);
}

TEST_F(GeneratorScreenTest, CommandsOnADocumentNeverGeneratedShowTheirBox) {
  QtPage page;
  display(page, false);
  // Called without any `Start`, it still brings up the result panel, so the commands can be
  // clicked with no document behind them.
  page->finTraitement();
  EXPECT_EQ(page.shown(), resultPanel);
  auto seen = uitest::answerBox(QMessageBox::Ok);
  page.click(E::Command2);
  // Only the beginning is compared, up to the error number; the description after it is left open.
  EXPECT_TRUE(seen->text.starts_with("Erreur lors de l'enregistrement du document : 5174 : ")) << seen->text;
  EXPECT_EQ(seen->title, "talvero");
  EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
  // The command fails before asking for a path, and a failed command raises no quit.
  EXPECT_TRUE(page.saveDialog.shown.empty());
  EXPECT_EQ(page.quits, 0);
}

TEST_F(GeneratorScreenTest, ScreenshotOfEachPanel) {
  const fs::path artefacts = fs::current_path() / "artefacts";
  fs::create_directories(artefacts);
  const std::string platformName = QGuiApplication::platformName().toStdString();
  QtPage page;
  auto shoot = [&](const std::string& panel, const Names& expected) {
    // Lets pending layout and painting finish, so the picture shows the panel in its final state.
    QApplication::processEvents();
    EXPECT_EQ(page.shown(), expected) << panel;
    const QImage image = page.screen.grab().toImage();
    // `grab` works in device pixels: a screen of 210 by 201 at a ratio of 2 gives an image of 420
    // by 402.
    EXPECT_EQ(image.size(), page.screen.size() * page.screen.devicePixelRatio()) << panel;
    const fs::path file = artefacts / ("generator-" + platformName + "-" + panel + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
  };
  shoot("1-initial", {"Label8"});
  display(page, true);
  page->oid(orders()[0]);
  page->download(orderTemplate());
  shoot("2-loading", {"Label8"});
  // The configuration panel stands only during this wait, so its picture is taken inside it,
  // before the clicks change it.
  waitingStart(page, [&] {
    shoot("3-configuration", configurationPanel);
    page.click(E::Check1);
    page.click(E::Command5);
  });
  runFor(page, 1);
  shoot("4-processing", {"Label3"});
  page->finTraitement();
  shoot("5-batch-end", {"Label2"});

  // The result panel belongs to single mode, so it takes a second page; the batch page above
  // finishes on its end panel.
  QtPage single;
  display(single, false);
  runFor(single, 0);
  single->finTraitement();
  QApplication::processEvents();
  // Checked and saved by hand because `shoot` is bound to the batch page.
  EXPECT_EQ(single.shown(), resultPanel);
  const fs::path file = artefacts / ("generator-" + platformName + "-6-result.png");
  EXPECT_TRUE(single.screen.grab().save(QString::fromStdString(file.string())));
}

}  // namespace

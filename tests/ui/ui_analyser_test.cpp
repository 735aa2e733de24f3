// The analyser's Qt screen: its design, the four steps clicked against the
// reference server, the Open dialog's cancel path, the persistence of
// `host`, and a screenshot of each state (kept under the build's
// tests/ui/artefacts, checked by the widgets' states).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "demo_server.h"
#include "docx_builder.h"
#include "platform/message_pump.h"
#include "template/url.h"
#include "ui/analyser_open_dialog.h"
#include "ui/analyser_page.h"
#include "ui/qt_pump.h"
#include "ui/twips.h"
#include "ui_modal.h"

namespace {

using analyser::Element;
using testing::ElementsAre;
using testing::StartsWith;

// Lets Qt and the platform's messages run until `done`, for at most 20 s.
bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    platform::sleepMilliseconds(1);
  }
  return true;
}

class AnalyserScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool delivering = (ui::deliverPlatformMessages(), true);
    (void)delivering;
    server_ = new testsupport::DemoServer;
  }
  static void TearDownTestSuite() { delete server_; }

  std::string propertiesPath() const { return (config_ / "vezezivaz.properties").string(); }
  std::unique_ptr<ui::AnalyserPage> openPage() {
    return std::make_unique<ui::AnalyserPage>(propertiesPath(), server_->host());
  }
  static QComboBox& combo(ui::AnalyserPage& page) {
    return static_cast<QComboBox&>(page.screen().widget(Element::Combo1));
  }
  static QListWidget& list(ui::AnalyserPage& page) {
    return static_cast<QListWidget&>(page.screen().widget(Element::List1));
  }
  static QPushButton& button(ui::AnalyserPage& page, Element element) {
    return static_cast<QPushButton&>(page.screen().widget(element));
  }
  static std::string text2(ui::AnalyserPage& page) {
    return static_cast<QPlainTextEdit&>(page.screen().widget(Element::Text2)).toPlainText().toStdString();
  }

  // Displays the page and waits for the table list.
  static void display(ui::AnalyserPage& page) {
    page.screen().show();
    ASSERT_TRUE(waitUntil([&] { return combo(page).count() == 3; }));
  }
  static void chooseTable(ui::AnalyserPage& page, int index) {
    combo(page).setCurrentIndex(index);
    emit combo(page).activated(index);
  }
  // Clicks "Open the document to parse" and picks `path` in the dialog.
  static void openFile(ui::AnalyserPage& page, const std::string& path) {
    uitest::whenModal<QFileDialog>([path](QFileDialog& dialog) {
      dialog.selectFile(QString::fromStdString(path));
      static_cast<QDialog&>(dialog).accept();  // the file dialog checks the name first
    });
    QTest::mouseClick(&button(page, Element::Command1), Qt::LeftButton);
  }
  static void clickLine(ui::AnalyserPage& page, int row) {
    QListWidget& lines = list(page);
    QTest::mouseClick(lines.viewport(), Qt::LeftButton, {}, lines.visualItemRect(lines.item(row)).center());
  }

  static inline testsupport::DemoServer* server_ = nullptr;
  testsupport::TempDir config_;
  testsupport::TempDir files_;
};

TEST_F(AnalyserScreenTest, DesignSizePositionsTabOrderAndHiddenButtons) {
  auto page = openPage();
  const double dpi = ui::screenDpi(page->screen());
  EXPECT_EQ(page->screen().size(), QSize(ui::twipsToPixels(10875, dpi), ui::twipsToPixels(7470, dpi)));
  for (const analyser::ElementDesign& design : analyser::design()) {
    QWidget& widget = page->screen().widget(design.element);
    EXPECT_EQ(widget.geometry(), ui::twipsRect(design.left, design.top, design.width, design.height, dpi))
        << design.name;
    EXPECT_EQ(widget.objectName().toStdString(), design.name);
  }
  EXPECT_TRUE(page->screen().widget(Element::Command1).isHidden());
  EXPECT_TRUE(page->screen().widget(Element::Command2).isHidden());
  EXPECT_TRUE(page->screen().widget(Element::Command3).isHidden());
  EXPECT_EQ(static_cast<QLineEdit&>(page->screen().widget(Element::Text1)).text().toStdString(), "no file selected");
  EXPECT_EQ(button(*page, Element::Command2).text().toStdString(), "Start verification");

  // The elements in the focus chain from Command1, each once.
  std::vector<std::string> focusOrder;
  QWidget* at = &page->screen().widget(Element::Command1);
  for (int k = 0; k < 200; ++k, at = at->nextInFocusChain()) {
    const std::string name = at->objectName().toStdString();
    const bool element = std::any_of(analyser::design().begin(), analyser::design().end(),
                                     [&](const auto& design) { return name == design.name; });
    if (element && (at->focusPolicy() & Qt::TabFocus) &&
        std::find(focusOrder.begin(), focusOrder.end(), name) == focusOrder.end()) {
      focusOrder.push_back(name);
    }
  }
  EXPECT_THAT(focusOrder, ElementsAre("Command1", "Command2", "Command3", "Combo1", "Text2", "List1", "Text1"));

  const std::vector<QLine> lines = page->screen().lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[4], QLine(ui::twipsToPixels(7920, dpi), ui::twipsToPixels(120, dpi), ui::twipsToPixels(7920, dpi),
                            ui::twipsToPixels(7320, dpi)));
}

TEST_F(AnalyserScreenTest, TheFourStepsAgainstTheReferenceServer) {
  auto page = openPage();
  display(*page);
  EXPECT_EQ(combo(*page).currentIndex(), -1) << "no table is chosen before the user chooses";
  chooseTable(*page, 1);  // Clients
  EXPECT_EQ(page->control().tableRadical(), "CLI");
  ASSERT_FALSE(button(*page, Element::Command1).isHidden());

  const std::string path = (files_ / "client.docx").string();
  testsupport::writeDocx(path, testsupport::p("$$Client:Name$$ lives in $$Client:City$$"));
  openFile(*page, path);
  EXPECT_EQ(static_cast<QLineEdit&>(page->screen().widget(Element::Text1)).text().toStdString(), path);
  ASSERT_FALSE(button(*page, Element::Command2).isHidden());

  QTest::mouseClick(&button(*page, Element::Command2), Qt::LeftButton);
  ASSERT_EQ(list(*page).count(), 1);
  EXPECT_EQ(list(*page).item(0)->text().toStdString(), "No errors detected in your document " + path);
  ASSERT_FALSE(button(*page, Element::Command3).isHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  auto seen = uitest::answerEveryBox(QMessageBox::Ok);
  QTest::mouseClick(&button(*page, Element::Command3), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !page->control().Inet1().StillExecuting() && seen->size() == 2; }));
  ASSERT_TRUE(page->control().storedTemplate().has_value());
  // The upload may end while "end upload" is still open: its box then opens
  // over the first one and is answered first.
  std::vector<std::string> texts;
  for (const auto& box : *seen) {
    texts.push_back(box.text);
    EXPECT_EQ(box.title, "vezezivaz");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  }
  EXPECT_THAT(texts, testing::UnorderedElementsAre("end upload0 : ",
                                                   "file stored in the server : " + *page->control().storedTemplate()));
  EXPECT_EQ(page->control().Inet1().ResponseCode(), 200);
}

TEST_F(AnalyserScreenTest, ClickingARejectedKeywordShowsItsExplanation) {
  auto page = openPage();
  display(*page);
  chooseTable(*page, 0);  // Orders
  const std::string path = (files_ / "order.docx").string();
  testsupport::writeDocx(path, testsupport::p("$$Order:Number$$ $$Order:Colour$$ $$Nothing$$"));
  openFile(*page, path);
  QTest::mouseClick(&button(*page, Element::Command2), Qt::LeftButton);
  ASSERT_EQ(list(*page).count(), 2);
  EXPECT_TRUE(button(*page, Element::Command3).isHidden());
  clickLine(*page, 1);
  EXPECT_EQ(text2(*page), page->control().badKeywords().Items()[1]);
  EXPECT_FALSE(text2(*page).empty());
}

TEST_F(AnalyserScreenTest, CancelledOpenDialogAsksForADocument) {
  auto page = openPage();
  display(*page);
  chooseTable(*page, 0);
  std::string shownFilter, shownName;
  uitest::whenModal<QFileDialog>([&](QFileDialog& dialog) {
    shownFilter = dialog.nameFilters().join(";;").toStdString();
    shownName = dialog.findChild<QLineEdit*>()->text().toStdString();
    dialog.reject();
  });
  auto seen = uitest::answerBox(QMessageBox::Ok);
  QTest::mouseClick(&button(*page, Element::Command1), Qt::LeftButton);
  EXPECT_EQ(shownFilter, "Document Word (*.doc *.docx *.dot *.dotx *.rtf *.odt *.ott)");
  EXPECT_EQ(shownName, "*.doc");
  EXPECT_EQ(seen->text, "please select a document to analyze !");
  EXPECT_TRUE(button(*page, Element::Command2).isHidden());
  EXPECT_EQ(page->control().CommonDialog1().FileName(), "*.doc");
}

// The initial name "*.doc" must not narrow the folder's listing to legacy
// files: every template format shows, anything else does not.
TEST_F(AnalyserScreenTest, OpenDialogListsEveryTemplateFormat) {
  for (const char* name : {"a.docx", "b.doc", "c.odt", "d.ott", "e.rtf", "notes.txt"}) {
    testsupport::writeFile(files_ / name, "x");
  }
  auto page = openPage();
  display(*page);
  chooseTable(*page, 0);
  std::vector<std::string> listed;
  uitest::whenModal<QFileDialog>([&](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(files_.path().string()));
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    waitUntil([&] { return view->model()->rowCount(view->rootIndex()) >= 5; });
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
      listed.push_back(view->model()->index(row, 0, view->rootIndex()).data().toString().toStdString());
    }
    dialog.reject();
  });
  auto seen = uitest::answerBox(QMessageBox::Ok);
  QTest::mouseClick(&button(*page, Element::Command1), Qt::LeftButton);
  std::sort(listed.begin(), listed.end());
  EXPECT_THAT(listed, ElementsAre("a.docx", "b.doc", "c.odt", "d.ott", "e.rtf"));
}

TEST_F(AnalyserScreenTest, HostIsKeptInTheConfigurationFolderAndAnOverrideIsNot) {
  {
    ui::AnalyserPage page(propertiesPath());
    EXPECT_EQ(page.control().host(), templating::defaultHost);
    page.control().host("http://values.example:8080/Corvane");
    page.save();
  }
  EXPECT_EQ(testsupport::readFile(propertiesPath()), "host=http://values.example:8080/Corvane\n");
  {
    ui::AnalyserPage page(propertiesPath(), std::string("http://127.0.0.1:9/other"));
    EXPECT_EQ(page.control().host(), "http://127.0.0.1:9/other");
    page.save();
  }
  ui::AnalyserPage page(propertiesPath());
  EXPECT_EQ(page.control().host(), "http://values.example:8080/Corvane");
}

TEST(AnalyserPropertiesPath, FollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/conf", 1);
  EXPECT_EQ(ui::analyserPropertiesPath(), "/tmp/conf/vezezivaz/properties");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(ui::analyserPropertiesPath(), std::string(std::getenv("HOME")) + "/.config/vezezivaz/properties");
  if (old != nullptr) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(AnalyserNameFilters, TurnPairsIntoQtFilters) {
  EXPECT_EQ(ui::nameFilters("Document Word|*.doc").toStdString(), "Document Word (*.doc)");
  EXPECT_EQ(ui::nameFilters("Word|*.doc;*.docx|All|*").toStdString(), "Word (*.doc *.docx);;All (*)");
}

// One picture of each state of the four steps, kept for the eye; what the
// test checks is the state of the widgets at each picture.
TEST_F(AnalyserScreenTest, ScreenshotOfEachState) {
  const std::filesystem::path artefacts = std::filesystem::current_path() / "artefacts";
  std::filesystem::create_directories(artefacts);
  const std::string platform = QGuiApplication::platformName().toStdString();
  auto page = openPage();
  auto shoot = [&](const std::string& state) {
    QApplication::processEvents();
    const std::filesystem::path file = artefacts / ("analyser-" + platform + "-" + state + ".png");
    EXPECT_TRUE(page->screen().grab().save(QString::fromStdString(file.string()))) << file;
    EXPECT_GT(std::filesystem::file_size(file), 0u);
  };
  auto visibleButtons = [&] {
    std::string shown;
    for (Element element : {Element::Command1, Element::Command2, Element::Command3}) {
      shown += button(*page, element).isHidden() ? '-' : '+';
    }
    return shown;
  };

  display(*page);
  EXPECT_EQ(visibleButtons(), "---");
  shoot("1-tables");

  chooseTable(*page, 0);
  EXPECT_EQ(visibleButtons(), "+--");
  shoot("2-table-chosen");

  const std::string path = (files_ / "order.docx").string();
  testsupport::writeDocx(path, testsupport::p("$$Order:Number$$ $$Order:Colour$$"));
  openFile(*page, path);
  EXPECT_EQ(visibleButtons(), "++-");
  shoot("3-file-chosen");

  QTest::mouseClick(&button(*page, Element::Command2), Qt::LeftButton);
  EXPECT_EQ(list(*page).count(), 1);
  clickLine(*page, 0);
  EXPECT_FALSE(text2(*page).empty());
  EXPECT_EQ(visibleButtons(), "++-");
  shoot("4-rejected");

  testsupport::writeDocx(path, testsupport::p("$$Order:Number$$"));
  QTest::mouseClick(&button(*page, Element::Command2), Qt::LeftButton);
  EXPECT_EQ(visibleButtons(), "+++");
  EXPECT_EQ(text2(*page), "");
  shoot("5-verified");
}

}  // namespace

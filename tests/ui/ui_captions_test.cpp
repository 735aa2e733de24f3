// Every caption of the generator's screen, its property page and the
// analyser's screen is shown whole: measured with the fonts the widgets
// draw with, each fits its element, wrapped onto more lines only where the
// element has room for them. The suite runs once on Qt's offscreen platform
// and under Xvfb at 96 and 144 dpi (TALVERO_TEST_DPI names the DPI the
// screen must have then); a screenshot of each screen is kept under the
// build's tests/ui/artefacts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analyser/surface.h"
#include "generator/batch_summary.h"
#include "generator/general.h"
#include "generator_control_fixture.h"
#include "recording_message_box.h"
#include "ui/analyser_screen.h"
#include "ui/caption_fit.h"
#include "ui/general_page.h"
#include "ui/generator_screen.h"

namespace fs = std::filesystem;
using generator::Element;

namespace {

std::string caption(const QWidget& widget) {
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text().toStdString();
  return qobject_cast<const QAbstractButton*>(&widget)->text().toStdString();
}

// The text drawn inside the element's caption area, whole.
::testing::AssertionResult whole(const QWidget& widget) {
  const QFontMetrics metrics(widget.font());
  QRect room, needed;
  if (auto* label = qobject_cast<const QLabel*>(&widget)) {
    room = label->contentsRect();
    const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    needed = metrics.boundingRect(room, flags, label->text());
  } else {
    auto& button = *qobject_cast<const QAbstractButton*>(&widget);
    room = ui::captionRect(button);
    const QStringList lines = button.text().split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    needed = QRect(room.topLeft(), QSize(widest, static_cast<int>(lines.size()) * metrics.height()));
  }
  if (needed.width() <= room.width() && needed.height() <= room.height()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << widget.objectName().toStdString() << " \"" << caption(widget) << "\" needs "
                                       << needed.width() << "x" << needed.height() << " in " << room.width() << "x"
                                       << room.height() << " at " << widget.font().pointSizeF() << " pt";
}

void expectEveryCaptionWhole(const QWidget& screen) {
  for (const QWidget* child : screen.findChildren<QWidget*>()) {
    const bool captioned = qobject_cast<const QLabel*>(child) != nullptr ||
                           (qobject_cast<const QAbstractButton*>(child) != nullptr &&
                            !qobject_cast<const QAbstractButton*>(child)->text().isEmpty());
    if (captioned) {
      EXPECT_TRUE(whole(*child));
    }
  }
}

void saveShot(QWidget& widget, const std::string& name) {
  const fs::path artefacts = fs::current_path() / "artefacts";
  fs::create_directories(artefacts);
  const fs::path file = artefacts / ("captions-" + QGuiApplication::platformName().toStdString() + "-" +
                                     std::to_string(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch() *
                                                                QGuiApplication::primaryScreen()->devicePixelRatio())) +
                                     "dpi-" + name + ".png");
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(file.string()))) << file;
}

class CaptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under Xvfb the run names its DPI: the screen must have it, or the
    // captions would be measured at another.
    if (const char* wanted = std::getenv("TALVERO_TEST_DPI")) {
      const QScreen& screen = *QGuiApplication::primaryScreen();
      ASSERT_NEAR(screen.logicalDotsPerInch() * screen.devicePixelRatio(), std::atof(wanted), 0.5);
    }
  }
};

TEST_F(CaptionsTest, GeneratorScreenShowsEveryCaptionWholeInEveryPanel) {
  ui::GeneratorScreen screen;
  testsupport::RecordingMessageBox box;
  generator::HeadlessContainer container;
  generator::testing::CountingPrinterDialog printerDialog;
  generator::ValueReaderActiveX control(box, container, screen, printerDialog);  // sets the captions
  screen.show();
  for (QWidget* child : screen.findChildren<QWidget*>()) child->show();  // every panel at once
  expectEveryCaptionWhole(screen);
  screen.setCaption(Element::Label8, "Chargement des documents");
  EXPECT_TRUE(whole(screen.widget(Element::Label8)));
  screen.setProgress(generator::progressLine(1000, 1000));
  EXPECT_TRUE(whole(screen.progress()));
  EXPECT_EQ(caption(screen.widget(Element::Label7)), "(Optionnel)répertoire de sauvegarde") << "the text unchanged";
  EXPECT_EQ(caption(screen.widget(Element::Label2)), "Traitement terminé\nVeuillez fermer cette fenêtre");
  EXPECT_TRUE(static_cast<QLabel&>(screen.widget(Element::Label2)).wordWrap()) << "room for more lines";
  saveShot(screen, "generator");
}

TEST_F(CaptionsTest, PropertyPageShowsEveryCaptionWhole) {
  generator::testing::Page control;
  control->InitProperties();
  generator::General page;
  page.SelectedControls = {control.control.get()};
  ui::GeneralPage dialog(page);
  dialog.show();
  expectEveryCaptionWhole(dialog.designArea());
  saveShot(dialog, "general");
}

TEST_F(CaptionsTest, AnalyserScreenShowsEveryCaptionWholeWrappingWhereItHasRoom) {
  ui::AnalyserScreen screen;
  screen.show();
  for (QWidget* child : screen.findChildren<QWidget*>()) child->show();
  expectEveryCaptionWhole(screen);
  // "Open the document to parse" does not fit one line of its button, which
  // has room for two.
  const auto& open = static_cast<const QAbstractButton&>(screen.widget(analyser::Element::Command1));
  EXPECT_EQ(open.text().simplified().toStdString(), "Open the document to parse");
  saveShot(screen, "analyser");
}

}  // namespace

// The pieces every screen shares: twips, message boxes, the wait cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "platform/message_pump.h"
#include "ui/qt_message_box.h"
#include "ui/qt_pump.h"
#include "ui/twips.h"
#include "ui/wait_cursor.h"
#include "ui_modal.h"

namespace {

// Checks the conversion of twips, the message boxes, the wait cursor and the event pump against
// real Qt objects. Two tables of cases each run through one test body, and the other tests stand
// alone. A box test has to queue its answer before it opens the box, because showing the box holds
// the test until a button is clicked. The tests of one process share a single QApplication, and
// with it the override cursor and the event queue, so each leaves them as it found them.
struct TwipsCase {
  const char* name;
  int twips;
  double dpi;
  int pixels;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TwipsCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const TwipsCase& c, std::ostream* os) { *os << c.twips << " twips at " << c.dpi << " dpi"; }

class Twips : public ::testing::TestWithParam<TwipsCase> {};

TEST_P(Twips, BecomePixelsAtTheScreensDpi) {
  // A twip is 1/1440 inch, so the result is twips * dpi / 1440, rounded: 3150 at 96 dpi gives 210,
  // and 7 at 108 dpi gives 0.525, which must become 1 where truncation would give 0.
  EXPECT_EQ(ui::twipsToPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

// The last argument names each test after its case. GoogleTest wants these names unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Designs, Twips,
                         ::testing::Values(TwipsCase{"FifteenMakeOnePixelAt96", 15, 96, 1},
                                           TwipsCase{"ControlWidthAt96", 3150, 96, 210},
                                           TwipsCase{"ControlHeightAt96", 3015, 96, 201},
                                           TwipsCase{"ScaledAt144", 3150, 144, 315},
                                           TwipsCase{"RoundedToNearest", 255, 96, 17},
                                           TwipsCase{"HalfRoundsUp", 7, 108, 1}, TwipsCase{"ZeroStaysZero", 0, 192, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TwipsPlacement, UsesTheWidgetsScreen) {
  QLabel label;
  ui::placeInTwips(label, 240, 840, 2175, 600);
  // The dpi is read from the label rather than written as 96, so the test holds on whichever
  // platform and screen it runs.
  const double dpi = ui::screenDpi(label);
  EXPECT_EQ(label.geometry(), ui::twipsRect(240, 840, 2175, 600, dpi));
  // The width must be 2175 converted by itself: 145 pixels at 96 dpi.
  EXPECT_EQ(label.width(), ui::twipsToPixels(2175, dpi));
}

// `message` and `click` go into the test; `icon`, `buttons` and `answer` are what must come out.
struct BoxCase {
  const char* name;
  platform::Message message;
  QMessageBox::StandardButton click;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  platform::Answer answer;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class QtBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(QtBoxes, ShowTheMessageAndReturnTheButtonClicked) {
  const BoxCase& c = GetParam();
  // Must come before show(), which returns only once the box is answered. The timer started here
  // fires inside the box's own event loop, records the box and then clicks, so `seen` is filled by
  // the time show() returns.
  auto seen = uitest::answerBox(c.click);
  ui::QtMessageBox box;
  EXPECT_EQ(box.show(c.message), c.answer);
  // The box shows the text after displayText() has changed its line breaks, so the raw message
  // would not match where it holds \r\n.
  EXPECT_EQ(seen->text, ui::displayText(c.message.text).toStdString());
  EXPECT_EQ(seen->title, c.message.title);
  EXPECT_EQ(seen->icon, c.icon);
  EXPECT_EQ(seen->buttons, c.buttons);
}

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// The two questions differ in the button clicked, so a fixed answer would fail one of them. The
// last case pins Icon::Exclamation to Qt's Warning icon.
INSTANTIATE_TEST_SUITE_P(Boxes, QtBoxes,
                         ::testing::Values(BoxCase{"ReportOkWithoutIcon",
                                                   {"erreur dans Start : 0 : hôte : h\r\nà la ligne 5", Buttons::OK,
                                                    Icon::None, "talvero"},
                                                   QMessageBox::Ok,
                                                   QMessageBox::NoIcon,
                                                   QMessageBox::Ok,
                                                   Answer::OK},
                                           BoxCase{"QuestionAnsweredYes",
                                                   {"Le répertoire (/x) n'existe pas!\r\nvoulez vous le créer ? ",
                                                    Buttons::YesNo, Icon::None, "Repertoire non existant"},
                                                   QMessageBox::Yes,
                                                   QMessageBox::NoIcon,
                                                   QMessageBox::Yes | QMessageBox::No,
                                                   Answer::Yes},
                                           BoxCase{"QuestionAnsweredNo",
                                                   {"q", Buttons::YesNo, Icon::None, "Repertoire non existant"},
                                                   QMessageBox::No,
                                                   QMessageBox::NoIcon,
                                                   QMessageBox::Yes | QMessageBox::No,
                                                   Answer::No},
                                           BoxCase{"ExclamationOk",
                                                   {"Le répertoire (x) n'existe pas!\r\n et n'est pas valide ! ",
                                                    Buttons::OK, Icon::Exclamation, "Repertoire non existant"},
                                                   QMessageBox::Ok,
                                                   QMessageBox::Warning,
                                                   QMessageBox::Ok,
                                                   Answer::OK}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DisplayText, MakesCarriageReturnLineFeedOneBreak) {
  // A \r left in place, or a second \n made from it, would fail the comparison.
  EXPECT_EQ(ui::displayText("Traitement en cours\r\nVeuillez patienter"),
            QString::fromUtf8("Traitement en cours\nVeuillez patienter"));
}

TEST(WaitCursor, OverridesTheCursorOnceUntilCleared) {
  {
    ui::WaitCursor cursor;
    cursor.set(true);
    // Qt keeps override cursors on a stack. Were the second call to push another, the single
    // set(false) below would pop only one and the null check after it would fail.
    cursor.set(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    cursor.set(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Left set on purpose, so that the end of the scope tests the destructor.
    cursor.set(true);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a destroyed wait cursor leaves none behind";
}

TEST(QtPump, LetsQtEventsThroughThePlatformsPump) {
  ui::pumpQtEvents();
  bool delivered = false;
  // A queued call only posts an event, so `delivered` stays false until something processes Qt's
  // queue. The one thing that does so here is platform::pumpMessages().
  QMetaObject::invokeMethod(
      qApp, [&] { delivered = true; }, Qt::QueuedConnection);
  platform::pumpMessages();
  EXPECT_TRUE(delivered);
}

}  // namespace

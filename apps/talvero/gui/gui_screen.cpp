/*
 * Puts the host screen on Qt windows and exports the function that runs a callback with it. That
 * function creates the QApplication and the event pump before the screen, and returns what the
 * callback returns. The screen hands most calls on to its widget and dialogs. Message boxes open
 * without blocking and report through a callback, so the caller has to keep pumping messages while
 * one is up.
 */
#include "gui_module.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "generator/value_reader_activex.h"
#include "ui/display.h"
#include "ui/generator_dialogs.h"
#include "ui/generator_screen.h"
#include "ui/qt_message_box.h"
#include "ui/qt_pump.h"
#include "ui/translations.h"
#include "ui/wait_cursor.h"
#include "word/cups_printers.h"

namespace app {

namespace {

// Tells the screen's owner when the user closes the window.
class CloseWatcher : public QObject {
 public:
  explicit CloseWatcher(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The callback runs before the window handles the event. The base filter then returns false,
    // so the window still closes.
    if (event->type() == QEvent::Close && onClose_) onClose_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onClose_;
};

class GuiHostScreen : public HostScreen {
 public:
  GuiHostScreen()
      : watcher_([this] {
          // `closed` is looked up when the event comes, so the owner may set it after the screen
          // is built.
          if (closed) closed();
        }),
        saveDialog_(&screen_),
        printerDialog_(printers_, ui::QtPrinterChooser(&screen_)) {
    screen_.installEventFilter(&watcher_);
  }
  // Disconnects a box still open, so that its callback cannot run while the members are being
  // destroyed.
  ~GuiHostScreen() override { closeBox(); }

  generator::Surface& surface() override { return screen_; }
  void attach(generator::ValueReaderActiveX& control) override { screen_.attach(control); }
  void display() override {
    screen_.show();
    screen_.repaint();
    QApplication::processEvents();
  }
  bool press(generator::Element element) override { return screen_.press(element); }
  bool type(generator::Element element, const std::string& text) override { return screen_.type(element, text); }
  void setMousePointer(generator::MousePointer pointer) override {
    cursor_.set(pointer == generator::MousePointer::Hourglass);
  }
  void refresh() override { screen_.repaint(); }
  void showProgress(const std::string& line) override { screen_.setProgress(line); }
  void showSummary(const std::string& text) override { screen_.setSummary(text); }
  generator::PrinterDialog& printerDialog() override { return printerDialog_; }
  generator::SaveDialog& saveDialog() override { return saveDialog_; }
  generator::DocumentViewer& viewer() override { return viewer_; }
  platform::MessageBox& messageBox() override { return box_; }

  void openBox(const platform::Message& message, std::function<void(platform::Answer)> answered) override {
    // One box at a time: a second one dismisses the first, whose `answered` never runs.
    closeBox();
    // The unique_ptr gives up the box here; closeBox() disposes of it later.
    openBox_ = ui::messageBoxFor(message, &screen_).release();
    openBox_->setWindowModality(Qt::ApplicationModal);
    // Copied for the lambda, since `message` may be gone by the time the user answers.
    const platform::Buttons buttons = message.buttons;
    QObject::connect(openBox_, &QMessageBox::finished, openBox_,
                     [answered, buttons](int button) { answered(ui::answerOf(button, buttons)); });
    openBox_->open();
  }
  void closeBox() override {
    if (openBox_.isNull()) return;
    QMessageBox* box = openBox_;
    openBox_ = nullptr;
    // close() would emit finished() and report an answer nobody gave, so the signals are cut
    // first.
    box->disconnect();
    box->close();
    box->deleteLater();
  }

 private:
  ui::GeneratorScreen screen_;
  CloseWatcher watcher_;
  ui::WaitCursor cursor_;
  ui::QtSaveDialog saveDialog_;
  word::CupsPrinters printers_;
  generator::PrinterChoiceDialog printerDialog_;
  ui::QtDocumentViewer viewer_;
  ui::QtMessageBox box_{&screen_};
  QPointer<QMessageBox> openBox_;
};

// The platform's message pump delivers Qt's events.
int showScreen(const std::function<int(HostScreen&)>& use) {
  // Asked before QApplication is built, because Qt aborts the process when it cannot reach a
  // display.
  if (const auto missing = ui::missingDisplay()) {
    std::fprintf(stderr, "talvero: %s\n", missing->c_str());
    return 1;
  }
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "talvero";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ui::loadQtTranslations();
  ui::pumpQtEvents();
  // Declared after the application so that its widgets are destroyed first.
  GuiHostScreen screen;
  return use(screen);
}

}  // namespace

}  // namespace app

extern "C" __attribute__((visibility("default"))) int talvero_gui_with_screen(
    const std::function<int(app::HostScreen&)>& use) {
  // Stops the build when this signature and the type declared in gui_module.h drift apart; the
  // exported name itself is not checked.
  static_assert(std::is_same_v<decltype(talvero_gui_with_screen), app::WithGuiScreen>);
  return app::showScreen(use);
}

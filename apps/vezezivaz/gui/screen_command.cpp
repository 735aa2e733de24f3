/*
 * Runs the analyser's page in Qt's event loop and saves its properties once the loop has ended.
 * The exported function at the end is the way in, found by its unmangled name.
 */
#include "screen_command.h"

#include <QApplication>
#include <cstdio>
#include <type_traits>

#include "platform/failure.h"
#include "ui/analyser_page.h"
#include "ui/display.h"
#include "ui/qt_pump.h"

namespace app {

namespace {

int showScreen(const std::optional<std::string>& host) {
  // Asked before QApplication is built, because Qt aborts the process when it finds no display.
  if (const auto missing = ui::missingDisplay()) {
    std::fprintf(stderr, "vezezivaz: %s\n", missing->c_str());
    return 1;
  }
  // QApplication keeps referring to argc and argv, so they are declared before it and outlive it.
  int argc = 1;
  char name[] = "vezezivaz";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ui::deliverPlatformMessages();
  ui::AnalyserPage page(ui::analyserPropertiesPath(), host);
  page.screen().setWindowTitle(QStringLiteral("vezezivaz"));
  page.screen().show();
  const int status = application.exec();
  try {
    page.save();
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "vezezivaz: the properties were not saved: %s\n", failure.what());
    return 1;
  }
  return status;
}

}  // namespace

}  // namespace app

extern "C" __attribute__((visibility("default"))) int vezezivaz_gui_screen(const std::optional<std::string>& host) {
  static_assert(std::is_same_v<decltype(vezezivaz_gui_screen), app::ScreenEntry>);
  return app::showScreen(host);
}

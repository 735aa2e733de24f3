/*
 * Edits a control's stored properties on a modal page. The control is loaded from the bag file,
 * handed to the page by pointer, and written back whenever the page applies. It sits on a headless
 * container and screen, since only its properties are used.
 */
#include <QApplication>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

#include "generator/general.h"
#include "generator/value_reader_activex.h"
#include "gui_module.h"
#include "host_screen.h"
#include "platform/property_bag.h"
#include "ui/display.h"
#include "ui/general_page.h"
#include "ui/qt_message_box.h"
#include "ui/translations.h"

namespace app {

namespace {

int edit(const std::string& path, const std::function<void(const platform::Failure&)>& failed) {
  if (const auto missing = ui::missingDisplay()) {
    std::fprintf(stderr, "talvero properties: %s\n", missing->c_str());
    return 1;
  }
  static int argc = 1;
  static char name[] = "talvero";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ui::loadQtTranslations();
  ui::QtMessageBox box;
  generator::HeadlessContainer container;
  HeadlessHostScreen screen;
  generator::ValueReaderActiveX control(box, container, screen.surface(), screen.printerDialog());
  platform::FilePropertyBag bag(path);
  // Outside any try block, so a failure to read leaves edit() before the page appears.
  control.ReadProperties(bag);
  generator::General page;
  page.SelectedControls = {&control};
  ui::GeneralPage dialog(page);
  int status = 0;
  // Failures are caught here so that no exception passes through Qt's event handling. `status` is
  // not set back: a failed Apply followed by a good one still returns 1.
  dialog.applied = [&] {
    try {
      control.WriteProperties(bag);
      bag.save();
    } catch (const platform::Failure& failure) {
      failed(failure);
      status = 1;
    }
  };
  dialog.exec();
  return status;
}

}  // namespace

}  // namespace app

extern "C" __attribute__((visibility("default"))) int talvero_gui_edit_properties(
    const std::string& path, const std::function<void(const platform::Failure&)>& failed) {
  static_assert(std::is_same_v<decltype(talvero_gui_edit_properties), app::EditProperties>);
  return app::edit(path, failed);
}

// The page that hosts the analyser on a Qt screen: the control with its
// screen, Open dialog, message boxes and container, and the persistence of
// its `host` in the user's configuration folder.
//
//   AnalyserPage page(analyserPropertiesPath(), hostGivenForThisRun);
//   page.screen().show();     // displays the control: the table list is fetched
//   ... QApplication::exec() ...
//   page.save();              // writes `host` back, unless it was given for this run
//
// Runs on the thread of the QApplication, which must exist first.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analyser/vezezivaz.h"
#include "ui/analyser_open_dialog.h"
#include "ui/analyser_screen.h"
#include "ui/qt_container.h"
#include "ui/qt_message_box.h"

namespace ui {

// The user's file of the analyser's settings: $XDG_CONFIG_HOME/vezezivaz/properties,
// with ~/.config when XDG_CONFIG_HOME is unset, empty or not absolute.
std::string analyserPropertiesPath();

class AnalyserPage {
 public:
  // Reads the control's properties from `propertiesPath` over the site's
  // (analyser/settings.h; the defaults where neither has one);
  // `hostOverride` replaces `host` for this run only.
  AnalyserPage(std::string propertiesPath, std::optional<std::string> hostOverride = std::nullopt);

  AnalyserScreen& screen() { return screen_; }
  analyser::vezezivaz& control() { return *control_; }

  // Writes the properties back, creating the folder, unless `host` was
  // overridden for this run; a value the site gives is left out. Fails (platform::Failure) when the file cannot
  // be written.
  void save();

 private:
  std::string propertiesPath_;
  bool overridden_;
  AnalyserScreen screen_;
  QtMessageBox box_{&screen_};
  QtContainer container_{screen_};
  AnalyserOpenDialog dialog_{&screen_};
  std::unique_ptr<analyser::vezezivaz> control_;
};

}  // namespace ui

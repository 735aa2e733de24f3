// The screen a hosted generator control is shown on, as `talvero host`
// drives it: its surface, the user's clicks and typing, the pointer, the
// dialogs of the commands, and message boxes that stay open while the
// host's lines go on being read.
#pragma once

#include <functional>
#include <string>

#include "generator/container.h"
#include "generator/document_viewer.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/save_dialog.h"
#include "generator/surface.h"
#include "platform/message_box.h"

namespace generator {
class ValueReaderActiveX;
}

namespace app {

class HostScreen {
 public:
  virtual ~HostScreen() = default;
  virtual generator::Surface& surface() = 0;
  // The control the user's clicks on the screen go to (not owned).
  virtual void attach(generator::ValueReaderActiveX& control) = 0;
  // Puts the screen up, before the control is displayed on it.
  virtual void display() = 0;
  // Runs when the user closes the screen's window.
  std::function<void()> closed;
  // The user's click (a check box toggles) or typing over a text box;
  // false, changing nothing, when the element is disabled or invisible.
  // The caller runs the element's handler.
  virtual bool press(generator::Element element) = 0;
  virtual bool type(generator::Element element, const std::string& text) = 0;

  virtual void setMousePointer(generator::MousePointer pointer) = 0;
  virtual void refresh() = 0;
  // The container's own lines on the control's panels: a batch's count
  // under the processing panel ("Document 3 sur 40"), a batch's summary
  // under the batch end panel (scrollable when long). A screen without
  // windows shows nothing.
  virtual void showProgress(const std::string& line) = 0;
  virtual void showSummary(const std::string& text) = 0;

  virtual generator::PrinterDialog& printerDialog() = 0;
  virtual generator::SaveDialog& saveDialog() = 0;
  virtual generator::DocumentViewer& viewer() = 0;
  // Where the control's boxes appear when no host answers them.
  virtual platform::MessageBox& messageBox() = 0;

  // Shows `message` without waiting; `answered` runs if the user answers
  // it on the screen. A screen without windows shows nothing.
  virtual void openBox(const platform::Message& message, std::function<void(platform::Answer)> answered) = 0;
  // Closes the open box, as if `answer` had been clicked.
  virtual void closeBox() = 0;
};

// No windows: nobody chooses a printer or a file name.
class HeadlessHostScreen : public HostScreen {
 public:
  generator::Surface& surface() override { return surface_; }
  void attach(generator::ValueReaderActiveX&) override {}
  void display() override {}
  bool press(generator::Element element) override { return surface_.click(element); }
  bool type(generator::Element element, const std::string& text) override { return surface_.type(element, text); }
  void setMousePointer(generator::MousePointer) override {}
  void refresh() override {}
  void showProgress(const std::string&) override {}
  void showSummary(const std::string&) override {}
  generator::PrinterDialog& printerDialog() override { return printerDialog_; }
  generator::SaveDialog& saveDialog() override { return saveDialog_; }
  generator::DocumentViewer& viewer() override { return viewer_; }
  platform::MessageBox& messageBox() override { return console_; }
  void openBox(const platform::Message&, std::function<void(platform::Answer)>) override {}
  void closeBox() override {}

  generator::HeadlessSurface& headlessSurface() { return surface_; }

 private:
  generator::HeadlessSurface surface_;
  generator::DefaultPrinterDialog printerDialog_;
  generator::CancellingSaveDialog saveDialog_;
  generator::XdgOpenViewer viewer_;
  platform::ConsoleMessageBox console_;
};

}  // namespace app

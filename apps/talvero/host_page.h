// The page that hosts the generator control: what the web application's
// page does, for the commands that generate documents. Without a screen
// of its own it answers a batch's options itself; on a screen the user
// answers them.
#pragma once

#include <string>
#include <vector>

#include "generator/batch_answers.h"
#include "generator/container.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/value_reader_activex.h"
#include "generation_log.h"
#include "host_screen.h"
#include "platform/message_box.h"

namespace app {

class HostPage {
 public:
  explicit HostPage(platform::MessageBox& box, generator::WordFactory word = generator::createWord);
  // On `screen` (not owned), which the user answers.
  HostPage(platform::MessageBox& box, HostScreen& screen, generator::WordFactory word);

  generator::ValueReaderActiveX& control() { return control_; }
  // The program named in the administrator's log ("talvero" unless told).
  void logAs(std::string program) { log_.program(std::move(program)); }

  // Displays the control; false when it did not become ready.
  bool display();
  // One cycle over `oids`: each object's type set, its template downloaded,
  // its document generated and its outcome logged; a batch's options answered before its first
  // object (by `answers` without a screen, else by the user); finTraitement
  // at the end.
  void cycle(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids,
             const generator::BatchAnswers& answers = {});
  // The cycle's documents still on disk, in generation order.
  std::vector<std::string> remainingDocuments() const;
  // Until the user is done with the end panel: one of the result panel's
  // commands (single mode) or the window closed.
  void waitForUser();

 private:
  // The page's part for the control: the pointer and repaints on the screen.
  class ScreenContainer : public generator::Container {
   public:
    explicit ScreenContainer(HostScreen& screen) : screen_(screen) {}
    void PropertyChanged(const std::string&) override {}
    void setMousePointer(generator::MousePointer pointer) override { screen_.setMousePointer(pointer); }
    void Refresh() override { screen_.refresh(); }

   private:
    HostScreen& screen_;
  };

  GenerationLog log_;
  HeadlessHostScreen headless_;
  HostScreen& screen_;
  ScreenContainer container_;
  generator::ValueReaderActiveX control_;
  bool ready_ = false;
  bool quit_ = false;
  bool closed_ = false;
};

// A folder as the user types it: relative names are taken from the current
// folder; an empty one stays empty.
std::string typedFolder(const std::string& folder);

}  // namespace app

// The page that hosts the generator control: what the web application's
// page does, for the commands that generate documents. Without a screen
// of its own it answers a batch's options itself; on a screen the user
// answers them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "generation_log.h"
#include "generator/batch_answers.h"
#include "generator/batch_summary.h"
#include "generator/container.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/value_reader_activex.h"
#include "host_screen.h"
#include "platform/message_box.h"

namespace app {

class HostPage {
 public:
  explicit HostPage(platform::MessageBox& box, generator::WordFactory word = generator::createWord);
  // On `screen` (not owned), which the user answers.
  HostPage(platform::MessageBox& box, HostScreen& screen, generator::WordFactory word);

  generator::ValueReaderActiveX& control() { return control_; }
  const generator::ValueReaderActiveX& control() const { return control_; }
  // The program named in the administrator's log ("talvero" unless told).
  void logAs(std::string program) { log_.program(std::move(program)); }

  // Displays the control; false when it did not become ready.
  bool display();
  // One cycle over `oids` (generator::BatchRun): each object once, its type
  // set, its template downloaded, its document generated and its outcome
  // logged (an object never started as "cancelled"); a batch's options
  // answered before its first object (by `answers` without a screen, else
  // by the user); finTraitement at the end. A batch shows its count on the
  // screen and ends with its summary on the screen's end panel, in
  // `report` and in the administrator's log.
  void cycle(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids,
             const generator::BatchAnswers& answers = {});
  // The cycle's documents still on disk, in generation order.
  std::vector<std::string> remainingDocuments() const;
  // Until the user closes the window (or Ctrl-C, SIGTERM come): the result
  // panel's commands stay offered after each of them.
  void waitForUser();

  // The last batch's account.
  const generator::BatchSummary& summary() const { return summary_; }
  // Lines for the user beside the screen (the repeated objects, a batch's
  // summary); and a batch's count before each of its documents.
  std::function<void(const std::string& line)> report;
  std::function<void(const std::string& line)> progress;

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

  // The control's boxes, shown through the log and accounted to the
  // batch's object that runs (the summary is made after the control).
  class SummaryBox : public platform::MessageBox {
   public:
    explicit SummaryBox(platform::MessageBox& inner) : inner_(inner) {}
    platform::Answer show(const platform::Message& message) override {
      if (summary != nullptr) summary->reported(message);
      return inner_.show(message);
    }
    generator::BatchSummary* summary = nullptr;

   private:
    platform::MessageBox& inner_;
  };

  GenerationLog log_;
  HeadlessHostScreen headless_;
  HostScreen& screen_;
  ScreenContainer container_;
  SummaryBox box_;
  generator::ValueReaderActiveX control_;
  generator::BatchSummary summary_{control_};
  bool ready_ = false;
  bool closed_ = false;
};

// A folder as the user types it: relative names are taken from the current
// folder; an empty one stays empty.
std::string typedFolder(const std::string& folder);

}  // namespace app

/*
 * Runs the generator control for a command, on a given screen or on the page's own headless one.
 * The constructor ties the control to the log, the summary and the screen. cycle() then gives a
 * BatchRun an observer that passes counts, notices and outcomes on to them. Closing the window
 * sets a flag that ends waitForUser(), and sets bquit for a batch that is still waiting.
 */
#include "host_page.h"

#include <filesystem>
#include <system_error>

#include "generator/batch_run.h"
#include "platform/interruption.h"
#include "platform/message_pump.h"

namespace app {

// `headless_` is not yet built when it is passed on here. This works because it is declared before
// `control_`, whose construction is the first to call into the screen.
HostPage::HostPage(platform::MessageBox& box, generator::WordFactory word)
    : HostPage(box, headless_, std::move(word)) {}

HostPage::HostPage(platform::MessageBox& box, HostScreen& screen, generator::WordFactory word)
    : log_(box, "talvero"),
      screen_(screen),
      container_(screen),
      box_(log_),
      control_(box_, container_, screen.surface(), screen.printerDialog(), std::move(word), generator::StampedNames(),
               generator::CommandDialogs{&screen.saveDialog(), &screen.viewer()}) {
  // Null until now, so a box shown while the control was being built would reach the log without
  // being counted.
  box_.summary = &summary_;
  control_.ready.subscribe([this] { ready_ = true; });
  screen_.attach(control_);
  screen_.closed = [this] {
    closed_ = true;
    // The page goes away: a batch still waiting for its options ends.
    control_.bquit(true);
  };
}

bool HostPage::display() {
  screen_.display();
  control_.Show();
  // Stays true once the control has signalled ready, also for later calls.
  return ready_;
}

void HostPage::waitForUser() {
  // Ctrl-C or SIGTERM close the page as the user would.
  platform::Interruption interruption([this] { closed_ = true; });
  // `closed_` is never reset, so this returns at once if the window was closed earlier. On the
  // headless screen only an interruption ends the wait.
  while (!closed_) {
    platform::sleepMilliseconds(1);
    platform::pumpMessages();
  }
}

void HostPage::cycle(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids,
                     const generator::BatchAnswers& answers) {
  generator::BatchRun::Observer observer;
  observer.progress = [this](int current, int total) {
    const std::string line = generator::progressLine(current, total);
    screen_.showProgress(line);
    if (progress) progress(line);
  };
  observer.notice = [this](const std::string& line) {
    if (report) report(line);
  };
  observer.beforeFirstStart = [this, answers] {
    // Comparing addresses tells whether the page runs on its own headless screen; one passed in by
    // the caller counts as a screen whose user answers.
    if (control_.batchProcess() && &screen_ == &headless_) {
      generator::postBatchAnswers(control_, headless_.headlessSurface(), answers);
    }
  };
  // `type` and `templateId` can be held by reference because the run ends before cycle() returns.
  observer.finished = [this, &type, &templateId](const std::string& oid, bool started) {
    log_.objectDone(type, oid, templateId, started && control_.documentFiles().Exists(oid));
  };
  generator::BatchRun(control_, summary_, observer).run(type, templateId, oids);
  if (!control_.batchProcess()) return;
  const std::string text = summary_.text();
  screen_.showSummary(text);
  if (report) report(text);
  log_.batchDone(templateId, text);
}

std::vector<std::string> HostPage::remainingDocuments() const {
  std::vector<std::string> remaining;
  for (const std::string& path : control_.documentFiles().Items()) {
    std::error_code ignored;
    // With an error code, a path that cannot be examined is left out instead of throwing.
    if (std::filesystem::is_regular_file(path, ignored)) remaining.push_back(path);
  }
  return remaining;
}

std::string typedFolder(const std::string& folder) {
  // An empty answer stays empty: the batch then keeps its documents in TEMP.
  if (folder.empty()) return folder;
  // Normalising works on the text alone and does not follow links: from /home/me, out/../docs
  // gives /home/me/docs.
  return std::filesystem::absolute(folder).lexically_normal().string();
}

}  // namespace app

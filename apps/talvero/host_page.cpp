#include "host_page.h"

#include <filesystem>
#include <system_error>

#include "platform/message_pump.h"

namespace app {

HostPage::HostPage(platform::MessageBox& box, generator::WordFactory word)
    : HostPage(box, headless_, std::move(word)) {}

HostPage::HostPage(platform::MessageBox& box, HostScreen& screen, generator::WordFactory word)
    : log_(box, "talvero"),
      screen_(screen),
      container_(screen),
      control_(log_, container_, screen.surface(), screen.printerDialog(), std::move(word),
               generator::StampedNames(), generator::CommandDialogs{&screen.saveDialog(), &screen.viewer()}) {
  control_.ready.subscribe([this] { ready_ = true; });
  control_.quit.subscribe([this] { quit_ = true; });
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
  return ready_;
}

void HostPage::waitForUser() {
  while (!closed_ && !(quit_ && !control_.batchProcess())) {
    platform::sleepMilliseconds(1);
    platform::pumpMessages();
  }
}

void HostPage::cycle(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids,
                     const generator::BatchAnswers& answers) {
  bool first = true;
  for (const std::string& oid : oids) {
    control_.oid(oid);
    control_.objectType(type);
    control_.download(templateId);
    if (first && control_.batchProcess() && &screen_ == &headless_) {
      generator::postBatchAnswers(control_, headless_.headlessSurface(), answers);
    }
    first = false;
    control_.Start();
    log_.objectDone(type, oid, templateId, control_.documentFiles().Exists(oid));
  }
  control_.finTraitement();
}

std::vector<std::string> HostPage::remainingDocuments() const {
  std::vector<std::string> remaining;
  for (const std::string& path : control_.documentFiles().Items()) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) remaining.push_back(path);
  }
  return remaining;
}

std::string typedFolder(const std::string& folder) {
  // An empty answer stays empty: the batch then keeps its documents in TEMP.
  if (folder.empty()) return folder;
  return std::filesystem::absolute(folder).lexically_normal().string();
}

}  // namespace app

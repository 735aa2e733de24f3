#include "host_page.h"

#include <filesystem>
#include <system_error>

namespace app {

HostPage::HostPage(platform::MessageBox& box, generator::WordFactory word)
    : control_(box, container_, surface_, printerDialog_, std::move(word)) {
  control_.ready.subscribe([this] { ready_ = true; });
}

bool HostPage::display() {
  control_.Show();
  return ready_;
}

void HostPage::cycle(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids,
                     const generator::BatchAnswers& answers) {
  bool first = true;
  for (const std::string& oid : oids) {
    control_.oid(oid);
    control_.objectType(type);
    control_.download(templateId);
    if (first && control_.batchProcess()) generator::postBatchAnswers(control_, surface_, answers);
    first = false;
    control_.Start();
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

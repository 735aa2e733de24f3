#include "ui/analyser_page.h"

#include <cstdlib>
#include <filesystem>

#include "platform/property_bag.h"

namespace ui {

std::string analyserPropertiesPath() {
  std::filesystem::path folder;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && std::filesystem::path(configHome).is_absolute()) {
    folder = configHome;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::filesystem::path(home != nullptr ? home : "") / ".config";
  }
  return (folder / "vezezivaz" / "properties").string();
}

AnalyserPage::AnalyserPage(std::string propertiesPath, std::optional<std::string> hostOverride)
    : propertiesPath_(std::move(propertiesPath)), overridden_(hostOverride.has_value()) {
  control_ = std::make_unique<analyser::vezezivaz>(box_, container_, screen_, dialog_);
  screen_.attach(*control_);
  screen_.onDisplay([this] { control_->UserControl_Show(); });
  if (std::filesystem::exists(propertiesPath_)) {
    platform::FilePropertyBag bag(propertiesPath_);
    control_->ReadProperties(bag);
  } else {
    control_->InitProperties();
  }
  if (hostOverride) control_->host(*hostOverride);
}

void AnalyserPage::save() {
  if (overridden_) return;
  std::filesystem::create_directories(std::filesystem::path(propertiesPath_).parent_path());
  platform::FilePropertyBag bag(propertiesPath_);
  control_->WriteProperties(bag);
  bag.save();
}

}  // namespace ui

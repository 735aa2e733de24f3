/*
 * Wires the control to its screen, container and dialogs, loads its properties from the settings
 * file and stores them back on request.
 */
#include "ui/analyser_page.h"

#include "analyser/settings.h"
#include "platform/site_settings.h"
#include "platform/xdg_folders.h"

namespace ui {

std::string analyserPropertiesPath() { return platform::userConfigHome() + "/" + analyser::kAnalyserSettings; }

AnalyserPage::AnalyserPage(std::string propertiesPath, std::optional<std::string> hostOverride)
    : propertiesPath_(std::move(propertiesPath)), overridden_(hostOverride.has_value()) {
  control_ = std::make_unique<analyser::vezezivaz>(box_, container_, screen_, dialog_);
  screen_.attach(*control_);
  screen_.onDisplay([this] { control_->UserControl_Show(); });
  platform::SiteSettings settings(propertiesPath_, analyser::kAnalyserSettings);
  control_->ReadProperties(settings);
  // Comes after ReadProperties so that the given host has the last word.
  if (hostOverride) control_->host(*hostOverride);
}

void AnalyserPage::save() {
  // Writing now would store this run's host as the user's own.
  if (overridden_) return;
  platform::SiteSettings settings(propertiesPath_, analyser::kAnalyserSettings);
  control_->WriteProperties(settings);
  settings.save();
}

}  // namespace ui

#include "platform/site_settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/failure.h"
#include "platform/xdg_folders.h"

namespace platform {

SiteSettings::SiteSettings(const std::string& relativePath)
    : SiteSettings(userConfigHome() + "/" + relativePath, relativePath) {}

SiteSettings::SiteSettings(std::string userFile, const std::string& relativePath)
    : userFile_(std::move(userFile)), user_(userFile_) {
  for (const std::string& folder : siteConfigFolders()) {
    const std::string path = folder + "/" + relativePath;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) site_.push_back({path, FilePropertyBag(path)});
  }
}

const SiteSettings::Layer* SiteSettings::layerOf(const std::string& name) const {
  for (const Layer& layer : site_) {
    if (layer.bag.find(name) != nullptr) return &layer;
  }
  return nullptr;
}

std::string SiteSettings::ReadProperty(const std::string& name, const std::string& defaultValue) {
  if (const std::string* mine = user_.find(name)) return *mine;
  const Layer* site = layerOf(name);
  return site != nullptr ? *site->bag.find(name) : defaultValue;
}

void SiteSettings::WriteProperty(const std::string& name, const std::string& value, const std::string& defaultValue) {
  const Layer* site = layerOf(name);
  user_.WriteProperty(name, value, site != nullptr ? *site->bag.find(name) : defaultValue);
}

void SiteSettings::save() {
  const std::filesystem::path folder = std::filesystem::path(userFile_).parent_path();
  std::error_code error;
  if (!folder.empty() && std::filesystem::create_directories(folder, error)) ::chmod(folder.c_str(), 0700);
  if (error) throw Failure(76, "Path not found (" + folder.string() + ")");
  user_.save();
}

std::string SiteSettings::sourceOf(const std::string& name) const {
  if (user_.find(name) != nullptr) return userFile_;
  const Layer* site = layerOf(name);
  return site != nullptr ? site->path : "";
}

std::vector<std::string> SiteSettings::siteFiles() const {
  std::vector<std::string> paths;
  for (const Layer& layer : site_) paths.push_back(layer.path);
  return paths;
}

}  // namespace platform

/*
 * Layers a user's property file over site files and a caller's default. The constructor loads
 * every layer; reads go from the user's bag to the site's, while writes change only the user's bag
 * until save() stores it. layerOf() picks the site file for reading, writing and sourceOf() alike.
 */
#include "platform/site_settings.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/failure.h"
#include "platform/xdg_folders.h"

namespace platform {

SiteSettings::SiteSettings(const std::string& relativePath)
    : SiteSettings(userConfigHome() + "/" + relativePath, relativePath) {}

// userFile_ is declared before user_ and so is initialised first; user_ can read the path from it
// after the move.
SiteSettings::SiteSettings(std::string userFile, const std::string& relativePath)
    : userFile_(std::move(userFile)), user_(userFile_) {
  for (const std::string& folder : siteConfigFolders()) {
    std::string path = folder + '/';
    path += relativePath;
    std::error_code error;
    // Layers are kept in folder order, which layerOf() relies on for precedence. With the
    // error_code overload a path that cannot be examined is no layer instead of an exception.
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
  // Presence counts, not content: an empty value stored by the user still hides the site's.
  if (const std::string* mine = user_.find(name)) return *mine;
  const Layer* site = layerOf(name);
  return site != nullptr ? *site->bag.find(name) : defaultValue;
}

namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An administrator writes a flag "true" where the programs write "True":
// both are one setting, as the programs read flags in any case.
bool sameSetting(const std::string& value, const std::string& inherited) {
  if (value == inherited) return true;
  const std::string lower = lowerAscii(value);
  return (lower == "true" || lower == "false") && lower == lowerAscii(inherited);
}

}  // namespace

void SiteSettings::WriteProperty(const std::string& name, const std::string& value, const std::string& defaultValue) {
  const Layer* site = layerOf(name);
  const std::string inherited = site != nullptr ? *site->bag.find(name) : defaultValue;
  // The bag drops a value equal to the default it is given. With "true" from the site and "True"
  // written the texts differ, so value itself is passed as the default to make the bag drop it.
  user_.WriteProperty(name, value, sameSetting(value, inherited) ? value : inherited);
}

void SiteSettings::save() {
  const std::filesystem::path folder = std::filesystem::path(userFile_).parent_path();
  std::error_code error;
  // create_directories returns true only when it made the folder, so one that already existed
  // keeps its mode.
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

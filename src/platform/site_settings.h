// A program's settings as a site and its users keep them, looked up as the
// XDG base directory rules say: the user's file (under $XDG_CONFIG_HOME,
// ~/.config by default), then the file of the same name under each folder
// of $XDG_CONFIG_DIRS (/etc/xdg by default), the first folder first.
//
//   SiteSettings settings("talvero/control.properties");
//   control.ReadProperties(settings);     // the user's value, else the site's, else the default
//   control.WriteProperties(settings);    // into the user's layer only
//   settings.save();                      // the user's file
//
// A site's administrator puts the host and any other property into
// /etc/xdg/talvero/control.properties; each user's file overrides it, and a
// program's options override both (the caller sets them after reading).
// The files are property bags ("name=value" lines, property_bag.h); lines
// beginning with "#" are comments. A missing or unreadable site file is no
// layer; a site or user file that is not a bag fails (13) at construction.
// Used on one thread.
#pragma once

#include <string>
#include <vector>

#include "platform/property_bag.h"

namespace platform {

class SiteSettings : public PropertyBag {
 public:
  // The user's file and the site's files of `relativePath`.
  explicit SiteSettings(const std::string& relativePath);
  // `userFile` in place of the user's (a --properties FILE), over the
  // site's files of `relativePath`.
  SiteSettings(std::string userFile, const std::string& relativePath);

  // The user's value, else the first site file's holding `name`, else
  // `defaultValue`.
  std::string ReadProperty(const std::string& name, const std::string& defaultValue) override;
  // Into the user's layer. A value equal to what the site gives (or to the
  // default where the site gives nothing; "true" and "false" in any case)
  // is left out of the user's file, so that the user follows the site's
  // later changes.
  void WriteProperty(const std::string& name, const std::string& value, const std::string& defaultValue) override;

  // Writes the user's file, readable by its owner alone; its folder is
  // created when missing. Fails (platform::Failure) when it cannot be.
  void save();

  // The file whose value ReadProperty gives for `name`, or "" for the
  // default.
  std::string sourceOf(const std::string& name) const;

  const std::string& userFile() const { return userFile_; }
  // The site's files that exist, most important first.
  std::vector<std::string> siteFiles() const;

 private:
  struct Layer {
    std::string path;
    FilePropertyBag bag;
  };
  const Layer* layerOf(const std::string& name) const;

  std::string userFile_;
  FilePropertyBag user_;
  std::vector<Layer> site_;
};

}  // namespace platform

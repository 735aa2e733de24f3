// The container's store of a control's persisted properties.
//
// Values are texts; a control converts its flags itself. A bag may leave out
// a value equal to its default, so reading gives the default back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  // The value stored under `name`, or `defaultValue` when there is none.
  virtual std::string ReadProperty(const std::string& name, const std::string& defaultValue) = 0;
  virtual void WriteProperty(const std::string& name, const std::string& value, const std::string& defaultValue) = 0;
};

// A bag kept in a text file of "name=value" lines, in the order written.
// Backslash, carriage return and line feed in values are written "\\", "\r"
// and "\n". Values equal to their default are left out. Lines beginning
// with "#" are comments, which a save does not keep.
class FilePropertyBag : public PropertyBag {
 public:
  // Reads `path` when it exists; a missing file is an empty bag. A line
  // without "=" is failure 13.
  explicit FilePropertyBag(std::string path);

  std::string ReadProperty(const std::string& name, const std::string& defaultValue) override;
  void WriteProperty(const std::string& name, const std::string& value, const std::string& defaultValue) override;

  // The value stored under `name`, or nothing.
  const std::string* find(const std::string& name) const;

  // Writes the bag back to its file, readable by its owner alone.
  void save() const;

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace platform

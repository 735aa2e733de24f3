/*
 * Keeps named texts in memory as an ordered list, filled from the file at construction. Reads and
 * writes work on that list alone, and only save() brings changes to the file. Escaping line breaks
 * on the way out keeps each value on one line for the line-by-line parse.
 */
#include "platform/property_bag.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/failure.h"
#include "platform/line_escape.h"
#include "platform/temp_files.h"

namespace platform {

namespace {

std::vector<std::pair<std::string, std::string>> parse(std::istream& in, const std::string& path) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    // The first "=" ends the name, so a value may hold more of them: "a=b=c" is name "a", value
    // "b=c".
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) throw errors::typeMismatch(path + ": \"" + line + "\" is not name=value");
    entries.emplace_back(line.substr(0, equals), unescapeLineBreaks(line.substr(equals + 1)));
  }
  return entries;
}

}  // namespace

FilePropertyBag::FilePropertyBag(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (in) entries_ = parse(in, path_);
}

std::string FilePropertyBag::ReadProperty(const std::string& name, const std::string& defaultValue) {
  const std::string* found = find(name);
  return found == nullptr ? defaultValue : *found;
}

// Among duplicate lines of a file the first wins. The pointer leads into entries_, so a later
// WriteProperty can leave it dangling.
const std::string* FilePropertyBag::find(const std::string& name) const {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
  return found == entries_.end() ? nullptr : &found->second;
}

void FilePropertyBag::WriteProperty(const std::string& name, const std::string& value,
                                    const std::string& defaultValue) {
  // Dropping the old entries first leaves at most one per name, and removes a stored value that
  // has gone back to its default; a rewritten name moves to the end.
  std::erase_if(entries_, [&](const auto& e) { return e.first == name; });
  if (value != defaultValue) entries_.emplace_back(name, value);
}

void FilePropertyBag::save() const {
  std::ostringstream out;
  for (const auto& [name, value] : entries_) out << name << '=' << escapeLineBreaks(value) << '\n';
  writePrivateFile(path_, out.str());
}

}  // namespace platform

// Small Word packages built in tests, and reading packages back.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/temp_files.h"

namespace testsupport {

// `text` with & < > " escaped, for element text and attribute values.
std::string xmlEscape(const std::string& text);

// <w:p> with one run holding `text` (XML-escaped; "\t" becomes a tab).
std::string p(const std::string& text);
// <w:tbl> with one row per inner vector and one cell (holding p(text)) per text.
std::string table(const std::vector<std::vector<std::string>>& rows);
// A whole word/document.xml around `body` (the content of <w:body>).
std::string documentXml(const std::string& body);

// Writes a minimal valid package: content types, relationships, styles and
// word/document.xml = documentXml(body). `extraParts` are added or replace
// the defaults (name -> bytes).
void writeDocx(const std::filesystem::path& path, const std::string& body,
               const std::map<std::string, std::string>& extraParts = {});
// Same, with a complete document.xml of the caller's.
void writeDocxWithDocument(const std::filesystem::path& path, const std::string& document,
                           const std::map<std::string, std::string>& extraParts = {});

// Every part of a package, uncompressed, by name.
std::map<std::string, std::string> readPackage(const std::filesystem::path& path);
// The raw (still compressed) bytes of one entry, to compare parts byte for byte.
std::string rawEntry(const std::filesystem::path& path, const std::string& name);

// Visible text of a saved document.xml: w:t contents, "\t" for w:tab, "\n"
// after each paragraph. Independent of the engine.
std::string visibleText(const std::filesystem::path& docx);

// A fresh private folder (platform::PrivateFolder), removed with the object.
class TempDir {
 public:
  TempDir() : folder_("talvero-test-"), path_(folder_.path()) {}
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  platform::PrivateFolder folder_;
  std::filesystem::path path_;
};

// The repository's root (for fixtures under tests/).
std::filesystem::path sourceDir();

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport

// The server's own tables: the table codes offered to template authors and
// the stored templates.
//
//   table_codes(code TEXT PRIMARY KEY, table_name TEXT, display_name TEXT UNIQUE)
//   templates(id TEXT PRIMARY KEY, code TEXT, name TEXT, bytes BLOB,
//             stored TEXT)  -- "YYYY-MM-DD HH:MM:SS" UTC, set by SQLite on
//                              insertion; databases made before it lack it
//
// Template ids are 16-digit texts, "0000000000000001" upwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"
#include "server/storage_quota.h"

namespace valueserver {

// One stored template as the listing shows it.
struct StoredTemplate {
  std::string id;
  std::string code;
  std::size_t bytes = 0;
  std::string stored;  // when it was stored; empty when the database does not say
};

class TemplateStore {
 public:
  explicit TemplateStore(Database& db) : db_(db) {}

  // Creates the server's tables in a new database.
  void create();
  // Fails (number 5) when the database lacks the server's tables.
  void check();

  void addTableCode(const std::string& code, const std::string& table, const std::string& displayName);
  // Every code followed at once by its display name, "#" between entries.
  std::string tableList();
  std::optional<std::string> tableOfCode(const std::string& code);

  std::optional<std::string> templateBytes(const std::string& id);
  // Stores `bytes` as a template of the table coded `code` and returns its
  // new id. Refuses (Refusal) an unknown code; bytes that are neither a
  // legacy Word file or an OpenDocument text (stored as they are: the
  // generator converts them when it opens them) nor a Word package (a zip
  // holding word/document.xml and at most kMostPackageEntries entries), and
  // templates that `check`, when given, refuses with a platform::Failure (415
  // with its description); and bytes that would take the stored templates
  // beyond `quota` (507).
  std::string upload(const std::string& code, const std::string& bytes,
                     const std::function<void(const std::string&)>& check = {}, const StorageQuota& quota = {});
  // Stores without checks, under a name; for the demo database.
  std::string add(const std::string& code, const std::string& name, const std::string& bytes);

  // Every stored template, by id.
  std::vector<StoredTemplate> templateList();

 private:
  // In the caller's write transaction.
  std::string insert(const std::string& code, const std::string& name, const std::string& bytes);

  Database& db_;
};

// True for the server's own table names, which are no business tables.
bool isServerTable(const std::string& table);

// Whether `bytes` begin as a legacy binary Word file (an OLE compound file)
// or as RTF: the formats templates were kept in before packages.
bool isLegacyWordFile(const std::string& bytes);

// Whether `bytes` are an OpenDocument text package (.odt, .ott) as the
// engine tells one (platform/open_document.h), within the packages' bound
// on entries.
bool isOpenDocumentText(const std::string& bytes);

// The most entries a stored package may hold.
constexpr std::int64_t kMostPackageEntries = 10'000;

// Whether `bytes` are a zip package holding word/document.xml and at most
// kMostPackageEntries entries; `why` gets the reason when not.
bool isWordPackage(const std::string& bytes, std::string& why);

}  // namespace valueserver

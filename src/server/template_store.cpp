#include "server/template_store.h"

#include <zip.h>

#include <memory>
#include <string_view>

#include "platform/failure.h"
#include "platform/open_document.h"
#include "server/detail/schema.h"
#include "server/refusal.h"

namespace valueserver {

namespace {
constexpr const char* kTableCodes = "table_codes";
constexpr const char* kTemplates = "templates";

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
}  // namespace

bool isServerTable(const std::string& table) { return table == kTableCodes || table == kTemplates; }

void TemplateStore::create() {
  db_.execute(
      "CREATE TABLE table_codes (code TEXT PRIMARY KEY, table_name TEXT NOT NULL, display_name TEXT NOT NULL UNIQUE);"
      "CREATE TABLE templates (id TEXT PRIMARY KEY, code TEXT NOT NULL REFERENCES table_codes(code), name TEXT,"
      " bytes BLOB NOT NULL, stored TEXT DEFAULT (datetime('now')));");
}

void TemplateStore::check() {
  Statement query = db_.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?1, ?2)");
  query.bind(1, kTableCodes).bind(2, kTemplates);
  if (!query.step() || query.text(0) != "2") {
    throw platform::errors::invalidArgument("the database has no table_codes and templates tables");
  }
}

void TemplateStore::addTableCode(const std::string& code, const std::string& table, const std::string& displayName) {
  Statement insert = db_.prepare("INSERT INTO table_codes (code, table_name, display_name) VALUES (?1, ?2, ?3)");
  insert.bind(1, code).bind(2, table).bind(3, displayName);
  insert.step();
}

std::string TemplateStore::tableList() {
  std::string list;
  Statement query = db_.prepare("SELECT code, display_name FROM table_codes ORDER BY rowid");
  while (query.step()) {
    if (!list.empty()) list += '#';
    list += query.text(0).value_or("") + query.text(1).value_or("");
  }
  return list;
}

std::optional<std::string> TemplateStore::tableOfCode(const std::string& code) {
  Statement query = db_.prepare("SELECT table_name FROM table_codes WHERE code = ?1");
  query.bind(1, code);
  if (!query.step()) return std::nullopt;
  return query.text(0);
}

std::optional<std::string> TemplateStore::templateBytes(const std::string& id) {
  Statement query = db_.prepare("SELECT bytes FROM templates WHERE id = ?1");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  return query.blob(0);
}

namespace {

// Only what the engine opens is stored: a template it cannot open would fail
// every later generation.
void checkWithEngine(const std::string& bytes, const std::function<void(const std::string&)>& check) {
  if (!check) return;
  try {
    check(bytes);
  } catch (const platform::Failure& failure) {
    throw Refusal(415, "Not a Word document: " + failure.description());
  }
}

std::uint64_t storedBytes(Database& db, const char* sql, const std::string& code = {}) {
  Statement query = db.prepare(sql);
  if (!code.empty()) query.bind(1, code);
  query.step();
  return std::stoull(query.text(0).value_or("0"));
}

// Within the write transaction, so that uploads at once cannot pass it together.
void checkQuota(Database& db, const std::string& code, std::size_t size, const StorageQuota& quota) {
  const std::uint64_t total = storedBytes(db, "SELECT coalesce(sum(length(bytes)), 0) FROM templates");
  if (total + size > quota.totalBytes) {
    throw Refusal(507, "Storage quota exceeded: the templates would take " + std::to_string(total + size) +
                           " bytes, beyond the " + std::to_string(quota.totalBytes) + " allowed");
  }
  const std::uint64_t table =
      storedBytes(db, "SELECT coalesce(sum(length(bytes)), 0) FROM templates WHERE code = ?1", code);
  if (table + size > quota.tableBytes) {
    throw Refusal(507, "Storage quota exceeded: the templates of table code '" + code + "' would take " +
                           std::to_string(table + size) + " bytes, beyond the " + std::to_string(quota.tableBytes) +
                           " allowed");
  }
}

}  // namespace

std::string TemplateStore::upload(const std::string& code, const std::string& bytes,
                                  const std::function<void(const std::string&)>& check, const StorageQuota& quota) {
  if (!tableOfCode(code)) throw Refusal(404, "Unknown table code '" + code + "'");
  std::string why;
  // A legacy file or an OpenDocument text is converted, and so checked, by `check`.
  if (!isLegacyWordFile(bytes) && !isOpenDocumentText(bytes) && !isWordPackage(bytes, why)) {
    throw Refusal(415, "Not a Word document: " + why);
  }
  checkWithEngine(bytes, check);
  Transaction write(db_, Transaction::Kind::Immediate);
  checkQuota(db_, code, bytes.size(), quota);
  std::string id = insert(code, "", bytes);
  write.commit();
  return id;
}

std::string TemplateStore::add(const std::string& code, const std::string& name, const std::string& bytes) {
  Transaction write(db_, Transaction::Kind::Immediate);
  std::string id = insert(code, name, bytes);
  write.commit();
  return id;
}

// The new id is read and used in the caller's write transaction, so two
// uploads at once cannot take the same id.
std::string TemplateStore::insert(const std::string& code, const std::string& name, const std::string& bytes) {
  Statement next = db_.prepare("SELECT coalesce(max(CAST(id AS INTEGER)), 0) + 1 FROM templates");
  next.step();
  std::string id = idText(std::stoll(next.text(0).value_or("1")));
  Statement insert = db_.prepare("INSERT INTO templates (id, code, name, bytes) VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, id).bind(2, code).bind(3, name).bindBlob(4, bytes);
  insert.step();
  return id;
}

namespace {

bool hasStoredDates(Database& db) {
  Statement query = db.prepare("SELECT count(*) FROM pragma_table_info(?1) WHERE name = 'stored'");
  query.bind(1, kTemplates);
  return query.step() && query.text(0) == "1";
}

// The zip package `bytes`, or nothing when they are none.
std::unique_ptr<zip_t, ZipCloser> openZip(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (source && !archive) zip_source_free(source);
  zip_error_fini(&error);
  return std::unique_ptr<zip_t, ZipCloser>(archive);
}

}  // namespace

std::vector<StoredTemplate> TemplateStore::templateList() {
  const std::string stored = hasStoredDates(db_) ? "stored" : "NULL";
  Statement query = db_.prepare("SELECT id, code, length(bytes), " + stored + " FROM templates ORDER BY id");
  std::vector<StoredTemplate> list;
  while (query.step()) {
    list.push_back({query.text(0).value_or(""), query.text(1).value_or(""),
                    static_cast<std::size_t>(std::stoull(query.text(2).value_or("0"))), query.text(3).value_or("")});
  }
  return list;
}

bool isOpenDocumentText(const std::string& bytes) {
  if (!platform::beginsOpenDocumentText(std::string_view(bytes).substr(0, platform::openDocumentHeadBytes))) {
    return false;
  }
  // Beyond the bound of packages, it is refused as a package is.
  const std::unique_ptr<zip_t, ZipCloser> archive = openZip(bytes);
  return archive && zip_get_num_entries(archive.get(), 0) <= kMostPackageEntries;
}

bool isLegacyWordFile(const std::string& bytes) {
  static const std::string compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  return bytes.starts_with(compoundFile) || bytes.starts_with("{\\rtf");
}

bool isWordPackage(const std::string& bytes, std::string& why) {
  if (bytes.empty()) {
    why = "the body is empty";
    return false;
  }
  const std::unique_ptr<zip_t, ZipCloser> archive = openZip(bytes);
  if (!archive) {
    why = "the body is not a zip package";
    return false;
  }
  if (zip_get_num_entries(archive.get(), 0) > kMostPackageEntries) {
    why = "the package holds more than " + std::to_string(kMostPackageEntries) + " entries";
    return false;
  }
  if (zip_name_locate(archive.get(), "word/document.xml", 0) < 0) {
    why = "the package holds no word/document.xml";
    return false;
  }
  return true;
}

}  // namespace valueserver

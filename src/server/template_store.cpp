#include "server/template_store.h"

#include <zip.h>

#include <memory>

#include "platform/failure.h"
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
      " bytes BLOB NOT NULL);");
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

std::string TemplateStore::upload(const std::string& code, const std::string& bytes,
                                  const std::function<void(const std::string&)>& check) {
  if (!tableOfCode(code)) throw Refusal(404, "Unknown table code '" + code + "'");
  std::string why;
  // A legacy file is converted, and so checked, only where it is opened.
  if (isLegacyWordFile(bytes)) return add(code, "", bytes);
  if (!isWordPackage(bytes, why)) throw Refusal(415, "Not a Word document: " + why);
  if (check) {
    try {
      check(bytes);
    } catch (const platform::Failure& failure) {
      throw Refusal(415, "Not a Word document: " + failure.description());
    }
  }
  return add(code, "", bytes);
}

std::string TemplateStore::add(const std::string& code, const std::string& name, const std::string& bytes) {
  // The new id is read and used in one write transaction, so two uploads at
  // once cannot take the same id.
  Transaction write(db_, Transaction::Kind::Immediate);
  std::string id;
  {
    Statement next = db_.prepare("SELECT coalesce(max(CAST(id AS INTEGER)), 0) + 1 FROM templates");
    next.step();
    id = idText(std::stoll(next.text(0).value_or("1")));
    Statement insert = db_.prepare("INSERT INTO templates (id, code, name, bytes) VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, id).bind(2, code).bind(3, name).bindBlob(4, bytes);
    insert.step();
  }
  write.commit();
  return id;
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
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    why = "out of memory";
    return false;
  }
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    zip_error_fini(&error);
    why = "the body is not a zip package";
    return false;
  }
  zip_error_fini(&error);
  if (zip_name_locate(archive.get(), "word/document.xml", 0) < 0) {
    why = "the package holds no word/document.xml";
    return false;
  }
  return true;
}

}  // namespace valueserver

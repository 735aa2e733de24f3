/*
 * Reads the business tables and their columns from SQLite's catalog into a Schema, which then
 * answers name lookups from memory, and formats row keys. Tables created after a read are absent
 * from that Schema.
 */
#include "server/detail/schema.h"

#include <cstdio>

#include "server/template_store.h"

namespace valueserver {

namespace {
std::set<std::string> columnsOf(Database& db, const std::string& table) {
  std::set<std::string> columns;
  Statement query = db.prepare("SELECT name FROM pragma_table_info(?1)");
  query.bind(1, table);
  while (query.step()) columns.insert(query.text(0).value_or(""));
  return columns;
}
}  // namespace

Schema Schema::read(Database& db) {
  Schema schema;
  // The underscore is escaped because LIKE would otherwise match any character there.
  Statement tables =
      db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  while (tables.step()) {
    std::string table = tables.text(0).value_or("");
    if (isServerTable(table)) continue;
    std::set<std::string> columns = columnsOf(db, table);
    if (columns.count(kIdColumn)) schema.columns_.emplace(table, std::move(columns));
  }
  return schema;
}

bool Schema::hasTable(const std::string& table) const { return columns_.count(table) != 0; }

bool Schema::hasColumn(const std::string& table, const std::string& column) const {
  auto found = columns_.find(table);
  return found != columns_.end() && found->second.count(column) != 0;
}

// Sixteen is a minimum width: 121 becomes 0000000000000121, while longer numbers are kept whole.
std::string idText(long long number) {
  char text[32];
  std::snprintf(text, sizeof text, "%016lld", number);
  return text;
}

}  // namespace valueserver

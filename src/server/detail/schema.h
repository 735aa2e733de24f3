// The business tables of a value database, read from its own schema: every
// table with an "Id" column, apart from the server's own tables. Table and
// column names of requests are checked against this, exactly (case
// included), before any SQL text is made with them.
#pragma once

#include <map>
#include <set>
#include <string>

#include "server/database.h"

namespace valueserver {

class Schema {
 public:
  static Schema read(Database& db);

  bool hasTable(const std::string& table) const;
  bool hasColumn(const std::string& table, const std::string& column) const;

 private:
  std::map<std::string, std::set<std::string>> columns_;
};

// The key column of every business table.
inline constexpr const char* kIdColumn = "Id";

// A key as the business tables hold it: `number` in 16 digits, zeros first.
std::string idText(long long number);

}  // namespace valueserver

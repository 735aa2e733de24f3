// A SQLite connection and its prepared statements, failing as
// platform::Failure. Values are always bound, never spliced into SQL text.
//
// A Database owns its connection; a Statement it prepares must end before
// it. The connection is opened without SQLite's own locking
// (SQLITE_OPEN_NOMUTEX): a Database and its statements are used by one
// thread at a time; threads that serve in parallel each take a connection
// of their own (see connection_pool.h, read_connection.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace valueserver {

class Statement;

class Database {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };

  // Opens `path` (never creating it unless Mode::Create); a missing file
  // fails with number 53.
  Database(const std::string& path, Mode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs SQL text of the system's own, without parameters.
  void execute(const std::string& sql);
  Statement prepare(const std::string& sql);

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Database& db, const std::string& sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1.
  Statement& bind(int index, std::string_view text);
  Statement& bindBlob(int index, std::string_view bytes);
  Statement& bind(int index, double number);
  Statement& bind(int index, long long number);

  // Ready to run again, bindings cleared.
  void reset();
  // Steps to the next row; false when there is none.
  bool step();
  // Column `index` (from 0) of the current row as text; nothing for NULL.
  std::optional<std::string> text(int index) const;
  std::string blob(int index) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A transaction for the object's lifetime: rolled back unless committed.
// Reading inside one also takes the file lock once instead of at every
// statement, and sees one consistent state of the database.
class Transaction {
 public:
  enum class Kind { Deferred, Immediate };  // Immediate: takes the write lock at once
  explicit Transaction(Database& db, Kind kind = Kind::Deferred);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

// `name` as an SQL identifier: in double quotes, inner quotes doubled. Names
// come from the schema only; quoting keeps keywords such as Order usable.
std::string quoteIdentifier(std::string_view name);

}  // namespace valueserver

#include "server/database.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/failure.h"

namespace valueserver {

namespace {
// Database failures carry SQLite's own (positive) result code plus 30000,
// well clear of the runtime's classic numbers.
constexpr int kDatabaseFailureBase = 30000;

platform::Failure databaseFailure(sqlite3* db, int code, const std::string& what) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return platform::Failure(kDatabaseFailureBase + code, "Database error: " + what + ": " + message);
}

int openFlags(Database::Mode mode) {
  switch (mode) {
    case Database::Mode::ReadOnly: return SQLITE_OPEN_READONLY;
    case Database::Mode::ReadWrite: return SQLITE_OPEN_READWRITE;
    case Database::Mode::Create: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  }
  return SQLITE_OPEN_READONLY;
}
}  // namespace

Database::Database(const std::string& path, Mode mode) {
  if (mode != Mode::Create && !std::filesystem::is_regular_file(path)) throw platform::errors::fileNotFound(path);
  int code = sqlite3_open_v2(path.c_str(), &db_, openFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    platform::Failure failure = databaseFailure(db_, code, "opening " + path);
    sqlite3_close(db_);
    throw failure;
  }
  sqlite3_busy_timeout(db_, 5000);
  execute("PRAGMA foreign_keys = ON");
}

Database::~Database() { sqlite3_close(db_); }

void Database::execute(const std::string& sql) {
  char* error = nullptr;
  int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (code == SQLITE_OK) return;
  std::string message = error ? error : sqlite3_errstr(code);
  sqlite3_free(error);
  throw platform::Failure(kDatabaseFailureBase + code, "Database error: " + message);
}

Statement Database::prepare(const std::string& sql) { return Statement(*this, sql); }

Statement::Statement(Database& db, const std::string& sql) : db_(db) {
  int code = sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (code != SQLITE_OK) throw databaseFailure(db.handle(), code, "preparing a statement");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::bind(int index, std::string_view text) {
  int code = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) throw databaseFailure(db_.handle(), code, "binding a value");
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
  int code = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) throw databaseFailure(db_.handle(), code, "binding a value");
  return *this;
}

Statement& Statement::bind(int index, double number) {
  int code = sqlite3_bind_double(stmt_, index, number);
  if (code != SQLITE_OK) throw databaseFailure(db_.handle(), code, "binding a value");
  return *this;
}

Statement& Statement::bind(int index, long long number) {
  int code = sqlite3_bind_int64(stmt_, index, number);
  if (code != SQLITE_OK) throw databaseFailure(db_.handle(), code, "binding a value");
  return *this;
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::step() {
  int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  throw databaseFailure(db_.handle(), code, "running a statement");
}

std::optional<std::string> Statement::text(int index) const {
  if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::nullopt;
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::string Statement::blob(int index) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
  return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))) : std::string();
}

Transaction::Transaction(Database& db, Kind kind) : db_(db) {
  db_.execute(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.execute("COMMIT");
  open_ = false;
}

std::string quoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace valueserver

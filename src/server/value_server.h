// The reference value server: the five exchanges of the generator and the
// analyser, over HTTP, from a SQLite database.
//
//   GET  base/ValueReader?mid=ID       the stored template's bytes (404: unknown)
//   POST base/ValueReader              request document -> value document
//   GET  base/ValueParser              the table list, "CODEName#CODEName..."
//   POST base/ValueParser              verification request -> verdicts
//   POST base/UploadDocument?ObjSql=C  stores a Word package, answers its id
//
// Refusals are 4xx replies with a plain text that says why; bodies larger
// than `maxBodyBytes` are refused with 413. Read exchanges open the database
// read-only. The database must hold the server's tables (template_store.h)
// and business tables with an "Id" column; see demo_database.h.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/detail/connection_limits.h"
#include "server/storage_quota.h"

namespace valueserver {

struct ServerOptions {
  std::string bind = "127.0.0.1";
  int port = 8080;  // 0 picks a free port
  std::string base = "/Corvane-dev";
  std::string database;
  std::size_t maxBodyBytes = 16 * 1024 * 1024;
  ConnectionLimits limits;
  // Refuses (throws platform::Failure saying why) an uploaded template, a
  // package or a legacy Word file, that the document engine does not open;
  // the server itself only checks that it begins as a legacy file or is a
  // zip holding word/document.xml and at most 10,000 entries. Called on the
  // server's threads, several at once.
  std::function<void(const std::string& bytes)> checkPackage;
  // Beyond it an upload is refused with 507.
  StorageQuota quota;
};

class ValueServer {
 public:
  explicit ValueServer(ServerOptions options);
  ~ValueServer();  // stops
  ValueServer(const ValueServer&) = delete;
  ValueServer& operator=(const ValueServer&) = delete;

  // Checks the database, binds and starts answering on a thread of its own;
  // returns the port bound. Fails (platform::Failure) on a missing or
  // foreign database and on an address that cannot be bound, a port another
  // server listens on included.
  int start();
  // Stops answering and waits for the server's thread; harmless when stopped.
  void stop();

  int port() const;
  // "http://" + bind + ":" + port + base: the controls' `host`.
  std::string url() const;

 private:
  struct Running;
  ServerOptions options_;
  std::unique_ptr<Running> running_;
  int port_ = 0;
};

}  // namespace valueserver

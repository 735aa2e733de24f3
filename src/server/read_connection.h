// A read-only connection to a value database together with what it has
// learnt of it: the schema, and the statements its resolver prepared. Both
// are kept from one exchange to the next and dropped when the database's
// schema changes.
//
//   ReadConnection connection(path);
//   ReadConnection::Snapshot snapshot(connection);  // one exchange
//   snapshot.schema(); snapshot.resolver(); snapshot.db();
#pragma once

#include <memory>
#include <string>

#include "server/database.h"
#include "server/detail/schema.h"
#include "server/detail/value_resolver.h"

namespace valueserver {

class ReadConnection {
 public:
  explicit ReadConnection(const std::string& path);

  // One consistent view of the database for one exchange.
  class Snapshot {
   public:
    explicit Snapshot(ReadConnection& connection);
    Database& db() { return connection_.db_; }
    const Schema& schema() { return *connection_.schema_; }
    ValueResolver& resolver() { return *connection_.resolver_; }

   private:
    ReadConnection& connection_;
    Transaction transaction_;
  };

 private:
  void refresh();

  Database db_;
  long long schemaVersion_ = -1;
  std::unique_ptr<Schema> schema_;
  std::unique_ptr<ValueResolver> resolver_;
};

}  // namespace valueserver

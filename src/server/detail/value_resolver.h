// The values of field references on one object, in the value language of
// the value document.
//
// A reference "T:C" on an object of table O with id I gives:
// - when T is O: column C of O's row I;
// - else, when O has a column named T (a link): column C of the T row whose
//   Id is that column's value;
// - else, when T has a column named O (a reverse link): column C of every T
//   row pointing at I, in Id order, joined by "@@@".
// No row, a NULL, or a reference outside the schema gives "<%UNKNOWN%>".
// The resolver keeps the statements it prepared last, at most kCachedStatements
// of them, by the column they read (so "T:C" and "T:C#format" share one); it
// must not outlive a change of `schema`.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "server/database.h"
#include "server/detail/schema.h"

namespace valueserver {

inline constexpr const char* kNoValue = "<%UNKNOWN%>";
inline constexpr const char* kElementSeparator = "@@@";

class ValueResolver {
 public:
  static constexpr std::size_t kCachedStatements = 256;

  ValueResolver(Database& db, const Schema& schema) : db_(db), schema_(schema) {}

  std::string value(const std::string& objectTable, const std::string& id, const std::string& reference);
  // The statements kept now.
  std::size_t cachedStatements() const { return recent_.size(); }

  // How T is reached from O, when it is.
  enum class Link { None, Same, Forward, Reverse };
  static Link linkBetween(const Schema& schema, const std::string& objectTable, const std::string& table);

 private:
  // The query for `reference` on objects of `objectTable`; null when the
  // reference has no value there.
  Statement* statementFor(const std::string& objectTable, const std::string& reference);

  // Object table, table and column read.
  using Key = std::tuple<std::string, std::string, std::string>;
  struct Cached {
    Key key;
    std::unique_ptr<Statement> statement;
  };

  Database& db_;
  const Schema& schema_;
  // A table block asks the same references of every record and a batch the
  // same of every object; the least recently used statement goes first.
  std::list<Cached> recent_;
  std::map<Key, std::list<Cached>::iterator> byKey_;
};

}  // namespace valueserver

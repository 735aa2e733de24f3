#include "server/detail/value_resolver.h"

#include "server/detail/field_reference.h"

namespace valueserver {

namespace {
std::string selectSql(const std::string& objectTable, ValueResolver::Link link, const std::string& table,
                      const std::string& column) {
  const std::string id = quoteIdentifier(kIdColumn);
  const std::string o = quoteIdentifier(objectTable);
  const std::string t = quoteIdentifier(table);
  const std::string c = quoteIdentifier(column);
  switch (link) {
    case ValueResolver::Link::Same: return "SELECT " + c + " FROM " + o + " WHERE " + id + " = ?1";
    case ValueResolver::Link::Forward:
      return "SELECT t." + c + " FROM " + o + " AS o JOIN " + t + " AS t ON t." + id + " = o." + t + " WHERE o." + id +
             " = ?1";
    case ValueResolver::Link::Reverse: return "SELECT " + c + " FROM " + t + " WHERE " + o + " = ?1 ORDER BY " + id;
    case ValueResolver::Link::None: break;
  }
  return {};
}
}  // namespace

ValueResolver::Link ValueResolver::linkBetween(const Schema& schema, const std::string& objectTable,
                                               const std::string& table) {
  if (!schema.hasTable(objectTable) || !schema.hasTable(table)) return Link::None;
  if (table == objectTable) return Link::Same;
  if (schema.hasColumn(objectTable, table)) return Link::Forward;
  if (schema.hasColumn(table, objectTable)) return Link::Reverse;
  return Link::None;
}

std::string ValueResolver::value(const std::string& objectTable, const std::string& id, const std::string& reference) {
  Statement* query = statementFor(objectTable, reference);
  if (!query) return kNoValue;
  query->reset();
  query->bind(1, id);
  std::string joined;
  bool any = false;
  while (query->step()) {
    if (any) joined += kElementSeparator;
    joined += query->text(0).value_or(kNoValue);
    any = true;
  }
  return any ? joined : kNoValue;
}

Statement* ValueResolver::statementFor(const std::string& objectTable, const std::string& reference) {
  auto parsed = parseReference(reference);
  if (!parsed || !schema_.hasColumn(parsed->table, parsed->column)) return nullptr;
  const Link link = linkBetween(schema_, objectTable, parsed->table);
  if (link == Link::None) return nullptr;

  Key key{objectTable, parsed->table, parsed->column};
  if (auto found = byKey_.find(key); found != byKey_.end()) {
    recent_.splice(recent_.begin(), recent_, found->second);
    return recent_.front().statement.get();
  }
  auto statement = std::make_unique<Statement>(db_, selectSql(objectTable, link, parsed->table, parsed->column));
  if (recent_.size() >= kCachedStatements) {
    byKey_.erase(recent_.back().key);
    recent_.pop_back();
  }
  recent_.push_front({key, std::move(statement)});
  byKey_.emplace(std::move(key), recent_.begin());
  return recent_.front().statement.get();
}

}  // namespace valueserver

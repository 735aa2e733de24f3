#include "server/value_exchange.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "server/detail/field_reference.h"
#include "server/detail/schema.h"
#include "server/detail/value_resolver.h"
#include "server/refusal.h"
#include "template/names.h"
#include "template/xml_text.h"

namespace valueserver {

namespace names = templating::names;

namespace {

struct Context {
  Database& db;
  const Schema& schema;
  ValueResolver& resolver;
  std::string objectTable;
  std::string id;
};

// Cell positions are 16-bit numbers, as the merger reads them.
constexpr long kLowestPosition = -32768;
constexpr long kHighestPosition = 32767;

Refusal positionRefusal(const char* attribute, const std::string& text) {
  return Refusal(400, std::string("Cell ") + attribute + " \"" + text + "\" is not a whole number from " +
                          std::to_string(kLowestPosition) + " to " + std::to_string(kHighestPosition));
}

// The cell's position `attribute`, `offset` rows further down.
long positionOf(const pugi::xml_node& cell, const char* attribute, long offset = 0) {
  std::string text = cell.attribute(attribute).value();
  long number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < kLowestPosition ||
      number > kHighestPosition) {
    throw positionRefusal(attribute, text);
  }
  if (number + offset > kHighestPosition) throw positionRefusal(attribute, std::to_string(number + offset));
  return number + offset;
}

// The Ids of the block's records, in order; none when its condition does
// not name a column of the schema.
std::vector<std::string> recordIds(Context& context, const std::string& condition, const std::string& orderby,
                                   std::string& listedTable) {
  std::size_t equals = condition.find('=');
  if (equals == std::string::npos) return {};
  auto left = parseReference(condition.substr(0, equals));
  if (!left || !context.schema.hasColumn(left->table, left->column)) return {};
  std::string wanted = context.resolver.value(context.objectTable, context.id, condition.substr(equals + 1));
  if (wanted == kNoValue) return {};

  listedTable = left->table;
  std::string order = quoteIdentifier(kIdColumn);
  auto by = parseReference(orderby);
  if (by && by->table == left->table && context.schema.hasColumn(by->table, by->column)) {
    order = quoteIdentifier(by->column) + ", " + order;
  }
  Statement query =
      context.db.prepare("SELECT " + quoteIdentifier(kIdColumn) + " FROM " + quoteIdentifier(left->table) + " WHERE " +
                         quoteIdentifier(left->column) + " = ?1 ORDER BY " + order);
  query.bind(1, wanted);
  std::vector<std::string> ids;
  while (query.step()) ids.push_back(query.text(0).value_or(""));
  return ids;
}

void answerField(Context& context, const pugi::xml_node& field, pugi::xml_node& root) {
  std::string name = field.attribute(names::name).value();
  pugi::xml_node answer = root.append_child(names::field);
  answer.append_attribute(names::name) = name.c_str();
  answer.append_attribute(names::value) = context.resolver.value(context.objectTable, context.id, name).c_str();
}

void answerRecord(Context& context, const std::string& table, const std::string& id, long n,
                  const pugi::xml_node& templateRow, pugi::xml_node& row) {
  for (pugi::xml_node cell : templateRow.children(names::cellTemplate)) {
    std::string name = cell.attribute(names::name).value();
    pugi::xml_node answer = row.append_child(names::cell);
    answer.append_attribute(names::name) = name.c_str();
    answer.append_attribute(names::value) = context.resolver.value(table, id, name).c_str();
    answer.append_attribute(names::numCol) = std::to_string(positionOf(cell, names::numCol)).c_str();
    answer.append_attribute(names::numRow) = std::to_string(positionOf(cell, names::numRow, n)).c_str();
    if (pugi::xml_attribute format = cell.attribute(names::format)) {
      answer.append_attribute(names::format) = format.value();
    }
  }
}

void answerTable(Context& context, const pugi::xml_node& table, pugi::xml_node& root) {
  std::string condition = table.attribute(names::condition).value();
  pugi::xml_node answer = root.append_child(names::table);
  answer.append_attribute(names::condition) = condition.c_str();
  if (pugi::xml_attribute orderby = table.attribute(names::orderby)) {
    answer.append_attribute(names::orderby) = orderby.value();
  }
  std::string listedTable;
  std::vector<std::string> ids = recordIds(context, condition, table.attribute(names::orderby).value(), listedTable);
  pugi::xml_node templateRow = table.child(names::row);
  for (std::size_t n = 0; n < ids.size(); ++n) {
    pugi::xml_node row = answer.append_child(names::row);
    answerRecord(context, listedTable, ids[n], static_cast<long>(n), templateRow, row);
  }
}

}  // namespace

std::string answerValueRequest(ReadConnection& connection, const std::string& requestText) {
  pugi::xml_document request;
  if (!templating::loadXml(request, requestText) || !request.document_element() ||
      std::strcmp(request.document_element().name(), names::object) != 0) {
    throw Refusal(400, "The body is not a request document (an XML document with an object root)");
  }
  pugi::xml_node object = request.document_element();
  ReadConnection::Snapshot snapshot(connection);
  Context context{snapshot.db(), snapshot.schema(), snapshot.resolver(), object.attribute(names::name).value(),
                  object.attribute(names::id).value()};
  if (!context.schema.hasTable(context.objectTable)) {
    throw Refusal(404, "Unknown object type '" + context.objectTable + "'");
  }

  pugi::xml_document reply;
  pugi::xml_node root = reply.append_child(names::object);
  root.append_attribute(names::name) = context.objectTable.c_str();
  root.append_attribute(names::id) = context.id.c_str();
  for (pugi::xml_node child : object.children()) {
    if (std::strcmp(child.name(), names::field) == 0) answerField(context, child, root);
    if (std::strcmp(child.name(), names::table) == 0) answerTable(context, child, root);
  }
  return templating::xmlText(reply);
}

}  // namespace valueserver

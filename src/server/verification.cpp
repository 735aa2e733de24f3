#include "server/verification.h"

#include <cstring>
#include <optional>

#include "server/detail/field_reference.h"
#include "server/detail/schema.h"
#include "server/detail/value_resolver.h"
#include "server/refusal.h"
#include "server/template_store.h"
#include "template/names.h"
#include "template/xml_text.h"

namespace valueserver {

namespace names = templating::names;

namespace {

constexpr const char* kGood = "good";

struct Scope {
  const Schema& schema;
  std::optional<std::string> table;  // the objects' table; none for an unknown code
  std::string code;
};

std::string verdict(const Scope& scope, const std::string& keyword) {
  if (keyword == "fin" || keyword == "end") return kGood;
  if (!scope.table) return "Unknown table code '" + scope.code + "'";
  auto reference = parseReference(keyword);
  if (!reference) return "'" + keyword + "' is not a field reference of the form Table:Column";
  if (!scope.schema.hasTable(reference->table)) return "Unknown table '" + reference->table + "'";
  if (!scope.schema.hasColumn(reference->table, reference->column)) {
    return "Unknown column '" + reference->column + "' in table '" + reference->table + "'";
  }
  if (ValueResolver::linkBetween(scope.schema, *scope.table, reference->table) == ValueResolver::Link::None) {
    return "Table '" + reference->table + "' is not linked to table '" + *scope.table + "'";
  }
  return kGood;
}

// The table whose records a condition "T2:C2=R" lists, or why it is refused.
std::optional<std::string> listedTable(const Scope& scope, const std::string& condition, std::string& why) {
  std::size_t equals = condition.find('=');
  if (equals == std::string::npos) {
    why = "The condition '" + condition + "' is not of the form Table:Column=Table:Column";
    return std::nullopt;
  }
  std::string left = condition.substr(0, equals);
  auto reference = parseReference(left);
  if (!reference) {
    why = "'" + left + "' is not a field reference of the form Table:Column";
    return std::nullopt;
  }
  Scope listed{scope.schema, reference->table, scope.code};
  std::string leftVerdict = verdict(listed, left);
  std::string rightVerdict = verdict(scope, condition.substr(equals + 1));
  why = leftVerdict != kGood ? leftVerdict : rightVerdict;
  if (why != kGood) return std::nullopt;
  return reference->table;
}

void judge(pugi::xml_node& answer, const std::string& text) {
  answer.append_child(pugi::node_pcdata).set_value(text.c_str());
}

pugi::xml_node echo(pugi::xml_node& parent, const char* element, const char* attribute, const pugi::xml_node& from) {
  pugi::xml_node answer = parent.append_child(element);
  answer.append_attribute(attribute) = from.attribute(attribute).value();
  return answer;
}

void answerTable(const Scope& scope, const pugi::xml_node& table, pugi::xml_node& root) {
  pugi::xml_node answer = echo(root, names::table, names::condition, table);
  std::string why;
  std::optional<std::string> listed;
  if (scope.table) {
    listed = listedTable(scope, table.attribute(names::condition).value(), why);
  } else {
    why = "Unknown table code '" + scope.code + "'";
  }
  if (!listed) judge(answer, why);
  Scope cells{scope.schema, listed, scope.code};
  for (pugi::xml_node cell : table.children(names::cell)) {
    pugi::xml_node cellAnswer = echo(answer, names::cell, names::value, cell);
    if (listed) judge(cellAnswer, verdict(cells, cell.attribute(names::value).value()));
  }
}

}  // namespace

std::string answerVerification(ReadConnection& connection, const std::string& requestText) {
  pugi::xml_document request;
  if (!templating::loadXml(request, requestText) || !request.document_element() ||
      std::strcmp(request.document_element().name(), names::dataBase) != 0) {
    throw Refusal(400, "The body is not a verification request (an XML document with a dataBase root)");
  }
  pugi::xml_node base = request.document_element();
  ReadConnection::Snapshot snapshot(connection);
  const Schema& schema = snapshot.schema();
  Scope scope{schema, TemplateStore(snapshot.db()).tableOfCode(base.attribute(names::radical).value()),
              base.attribute(names::radical).value()};
  if (scope.table && !schema.hasTable(*scope.table)) scope.table.reset();

  pugi::xml_document reply;
  pugi::xml_node root = reply.append_child(names::dataBase);
  root.append_attribute(names::radical) = scope.code.c_str();
  for (pugi::xml_node child : base.children()) {
    if (std::strcmp(child.name(), names::field) == 0) {
      pugi::xml_node answer = echo(root, names::field, names::value, child);
      judge(answer, verdict(scope, child.attribute(names::value).value()));
    }
    if (std::strcmp(child.name(), names::table) == 0) answerTable(scope, child, root);
  }
  return templating::xmlText(reply);
}

}  // namespace valueserver

/*
 * Walks a parsed reply in one pass and hands each verdict to the caller's function as soon as it
 * is built, so nothing is collected here. Fields and cells share one way of building a verdict,
 * while text directly in a table is paired with that table's condition. A reply without a usable
 * root element fails before the first verdict is handed over.
 */
#include "analyser/detail/reply_reading.h"

#include <string_view>

#include <pugixml.hpp>

#include "platform/failure.h"
#include "template/names.h"
#include "template/xml_text.h"

namespace analyser::detail {

namespace names = templating::names;

namespace {

bool isElementNamed(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// The verdict a field or cell carries: the XML text of its first child.
Verdict keywordVerdict(const pugi::xml_node& element) {
  const pugi::xml_node first = element.first_child();
  // pugixml gives a null node for a missing child, and reading on would turn it into an empty
  // text, so it is refused here. Only a field can get this far without a child, as readTable tests
  // its cells first.
  if (!first) throw platform::errors::objectMissing("a verdict element has no child node");
  return {Verdict::Kind::keyword, element.attribute(names::value).value(), templating::nodeXmlText(first)};
}

Verdict conditionVerdict(const pugi::xml_node& table, const pugi::xml_node& explanation) {
  // The condition Line:Order=Order:Id gives the key $$table condition="Line:Order=Order:Id"$$; a
  // table without the attribute gives the same key with nothing between the quotes.
  return {Verdict::Kind::condition,
          "$$table condition=\"" + std::string(table.attribute(names::condition).value()) + "\"$$",
          templating::nodeXmlText(explanation)};
}

// A cell without a child carries no verdict.
void readTable(const pugi::xml_node& table, const std::function<void(const Verdict&)>& take) {
  for (const pugi::xml_node part : table.children()) {
    if (isElementNamed(part, names::cell) && part.first_child()) take(keywordVerdict(part));
    // Each text node makes a verdict of its own, so a table whose text is split by cells yields
    // the same key several times. A CDATA section is another node type and is passed over.
    if (part.type() == pugi::node_pcdata) take(conditionVerdict(table, part));
  }
}

pugi::xml_node rootElement(const pugi::xml_document& reply) {
  const pugi::xml_node root = reply.first_child();
  if (!root) throw platform::errors::objectMissing("the reply holds no XML document");
  // Only the very first node counts: a comment or declaration kept in the tree ahead of the root
  // element is refused as well.
  if (root.type() != pugi::node_element) {
    throw platform::errors::typeMismatch("the reply's first node is not its root element");
  }
  return root;
}

}  // namespace

void readVerdicts(const pugi::xml_document& reply, const std::function<void(const Verdict&)>& take) {
  for (const pugi::xml_node child : rootElement(reply).children()) {
    if (isElementNamed(child, names::field)) take(keywordVerdict(child));
    if (isElementNamed(child, names::table)) readTable(child, take);
  }
}

}  // namespace analyser::detail

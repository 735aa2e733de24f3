// XML documents as the exchanges carry them: text in, text out.
#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace templating {

// Parses `text` into `document`, keeping every node in place (declaration,
// comments, processing instructions), since readers look at the first child.
// Text that does not parse leaves `document` empty and returns false.
bool loadXml(pugi::xml_document& document, std::string_view text);

// The document as one line of XML: no declaration, no whitespace between
// elements, childless elements written empty, attribute values in double
// quotes and escaped.
std::string xmlText(const pugi::xml_document& document);

// Appends `value` as xmlText writes an attribute's value between its double
// quotes: "&", "<" and '"' as entities, characters below U+0020 as "&#NN;",
// every other byte as it is. The value ends at its first NUL, as an
// attribute set from a C string would.
void appendAttributeValue(std::string& out, std::string_view value);

// One node's XML text, the way a reader of verdicts takes it: an element
// with its attributes and content, a text node as its text with "&", "<"
// and ">" escaped, a CDATA section with its markers; all on one line.
std::string nodeXmlText(const pugi::xml_node& node);

}  // namespace templating

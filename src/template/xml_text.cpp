/*
 * Reads and writes XML through pugixml, with hand-written shortcuts for plain text nodes and
 * attribute values that have to give the same text as its writer.
 */
#include "template/xml_text.h"

namespace templating {

namespace {
// pugixml may hand over its output in several pieces, hence the append.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};
// A text node without "&", "<", ">" or control characters is written as its
// value (quotes stay as they are in text): the writer would only copy it.
bool writtenAsItsValue(const pugi::xml_node& node) {
  if (node.type() != pugi::node_pcdata) return false;
  for (const char* c = node.value(); *c; ++c) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
    // characters.
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == '&' || byte == '<' || byte == '>') return false;
  }
  return true;
}

}  // namespace

bool loadXml(pugi::xml_document& document, std::string_view text) {
  const unsigned options =
      pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
  document.reset();
  if (document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) return true;
  // A failed parse can leave the nodes read so far; they are dropped here.
  document.reset();
  return false;
}

std::string xmlText(const pugi::xml_document& document) {
  StringWriter writer;
  document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.text;
}

// Copies runs of plain bytes and breaks them only at an escape: for a&b the run "a" goes out, then
// the entity, and the last append adds "b".
void appendAttributeValue(std::string& out, std::string_view value) {
  value = value.substr(0, value.find('\0'));
  std::size_t plain = 0;  // start of the bytes not yet appended
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if (byte >= 0x20 && byte != '&' && byte != '<' && byte != '"') continue;
    out.append(value, plain, i - plain);
    plain = i + 1;
    if (byte == '&') {
      out += "&amp;";
    } else if (byte == '<') {
      out += "&lt;";
    } else if (byte == '"') {
      out += "&quot;";
    } else {
      // Two digits are enough, as the byte is below 32: a line feed (10) gives 1 and 0, a tab (9)
      // gives 0 and 9.
      const char reference[] = {'&', '#', static_cast<char>('0' + byte / 10), static_cast<char>('0' + byte % 10), ';'};
      out.append(reference, sizeof reference);
    }
  }
  out.append(value, plain);
}

std::string nodeXmlText(const pugi::xml_node& node) {
  if (writtenAsItsValue(node)) return node.value();
  StringWriter writer;
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return writer.text;
}

}  // namespace templating

#include "template/xml_text.h"

namespace templating {

namespace {
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};
}  // namespace

bool loadXml(pugi::xml_document& document, std::string_view text) {
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                           pugi::parse_doctype;
  document.reset();
  if (document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) return true;
  document.reset();
  return false;
}

std::string xmlText(const pugi::xml_document& document) {
  StringWriter writer;
  document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.text;
}

std::string nodeXmlText(const pugi::xml_node& node) {
  StringWriter writer;
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return writer.text;
}

}  // namespace templating

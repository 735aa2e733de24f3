#include "word/detail/row_pattern.h"

#include <sstream>
#include <tuple>

#include "word/detail/text_edit.h"
#include "word/detail/utf.h"

namespace word::detail {

namespace {

// A character no pattern holds, written as it is, which marks where the
// varying part goes in a printed piece of markup.
constexpr char32_t kMarker = U'\uE000';
constexpr std::string_view kMarkerUtf8 = "\xEE\x80\x80";

std::string printed(pugi::xml_node node) {
  std::ostringstream out;
  pugi::xml_writer_stream writer(out);
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// The markup of `node` cut where the marker stands.
std::pair<std::string, std::string> split(pugi::xml_node node) {
  const std::string markup = printed(node);
  const std::size_t at = markup.rfind(kMarkerUtf8);
  return {markup.substr(0, at), markup.substr(at + kMarkerUtf8.size())};
}

bool carriesRevision(pugi::xml_node properties) {
  for (const char* revision : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}) {
    if (properties.child(revision)) return true;
  }
  return false;
}

// Appends `text` as pugixml writes character data.
void appendEscaped(std::string& out, std::u32string_view text) {
  for (char32_t c : text) {
    switch (c) {
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      default: appendUtf8(out, c);
    }
  }
}

// A copy of `element` holding only the marker, after its children that are
// not cells when `withRowProperties` (w:tblPrEx, w:trPr).
pugi::xml_node shell(pugi::xml_document& scratch, pugi::xml_node element, bool withRowProperties) {
  pugi::xml_node copy = scratch.append_child(element.name());
  for (pugi::xml_attribute a : element.attributes()) copy.append_attribute(a.name()) = a.value();
  for (pugi::xml_node child = element.first_child(); withRowProperties && child; child = child.next_sibling()) {
    if (!named(child, "w:tc")) copy.append_copy(child);
  }
  copy.append_child(pugi::node_pcdata).set_value(kMarkerUtf8.data());
  return copy;
}

}  // namespace

std::pair<std::string, std::string> elementTags(pugi::xml_node element) {
  pugi::xml_document scratch;
  return split(shell(scratch, element, false));
}

bool RowPattern::fits(pugi::xml_node tr) {
  if (!tr.child("w:tc")) return false;
  for (pugi::xml_node tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc")) {
    if (tc.child("w:tcPr").child("w:vMerge")) return false;
    if (carriesRevision(tc.child("w:p").child("w:pPr").child("w:rPr"))) return false;
  }
  return true;
}

RowPattern::RowPattern(pugi::xml_node tr) : row_(tr) {
  pugi::xml_document scratch;
  std::tie(open_, close_) = split(shell(scratch, tr, true));
  for (pugi::xml_node tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc")) {
    CellMarkup& cell = cells_.emplace_back();
    cell.empty = printed(tc);
    pugi::xml_node filled = scratch.append_copy(tc);
    // The run a put into the empty cell writes, holding the marker.
    Paragraph p;
    p.node = filled.child("w:p");
    replaceText(p, 0, 0, std::u32string(1, kMarker));
    std::tie(cell.head, cell.tail) = split(filled);
  }
}

bool RowPattern::sameShape(pugi::xml_node tr) const {
  std::string markup = open_;
  for (const CellMarkup& cell : cells_) markup += cell.empty;
  return markup + close_ == printed(tr);
}

void RowPattern::write(pugi::xml_writer& out, const RowNode& row, std::string& scratch) const {
  scratch.assign(open_);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const std::u32string& text = row.cells[i]->first->text;
    if (text.empty()) {
      scratch += cells_[i].empty;
    } else {
      scratch += cells_[i].head;
      appendEscaped(scratch, text);
      scratch += cells_[i].tail;
    }
  }
  scratch += close_;
  out.write(scratch.data(), scratch.size());
}

void RowPattern::copyInto(pugi::xml_node tr) const {
  for (pugi::xml_attribute a : row_.attributes()) tr.append_attribute(a.name()) = a.value();
  for (pugi::xml_node child = row_.first_child(); child; child = child.next_sibling()) tr.append_copy(child);
}

}  // namespace word::detail

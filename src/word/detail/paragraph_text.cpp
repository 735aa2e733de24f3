#include "word/detail/paragraph_text.h"

#include <cstdlib>

#include "word/detail/text_edit.h"
#include "word/detail/utf.h"

namespace word::detail {

namespace {

class Builder {
 public:
  Builder(Paragraph& p, FieldStack& fields) : p_(p), fields_(fields) {}

  void walkInline(pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (named(child, "w:r")) {
        walkRun(child);
      } else if (named(child, "w:sdt")) {
        for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling()) {
          if (!named(part, "w:sdtContent")) noteUnwalked(part);
        }
        walkInline(child.child("w:sdtContent"));
      } else if (isInlineContainer(child)) {
        if (named(child, "w:fldSimple")) p_.mayHoldField = true;
        walkInline(child);
      } else {
        noteUnwalked(child);
      }
    }
  }

 private:
  bool visible() const { return fields_.find('i') == FieldStack::npos; }

  // Markup whose inside the walk does not read (a text box, a formula, a
  // deleted revision) may hold a field; formatting and empty elements never do.
  void noteUnwalked(pugi::xml_node node) {
    if (node.type() != pugi::node_element || isProperties(node)) return;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) {
        p_.mayHoldField = true;
        return;
      }
    }
  }

  void add(pugi::xml_node element, pugi::xml_node run, char32_t c) {
    if (!visible()) return;
    p_.pieces.push_back({static_cast<std::uint32_t>(p_.text.size()), 1, element, run});
    p_.text.push_back(c);
  }

  void fieldChar(pugi::xml_node element) {
    const char* type = element.attribute("w:fldCharType").value();
    if (std::strcmp(type, "begin") == 0) {
      fields_.push_back('i');
    } else if (std::strcmp(type, "separate") == 0) {
      if (!fields_.empty()) fields_.back() = 'r';
    } else if (std::strcmp(type, "end") == 0) {
      if (!fields_.empty()) fields_.pop_back();
    }
  }

  void walkRun(pugi::xml_node run) {
    for (pugi::xml_node e = run.first_child(); e; e = e.next_sibling()) {
      if (e.type() != pugi::node_element) continue;
      noteUnwalked(e);
      const char* name = e.name();
      if (std::strcmp(name, "w:t") == 0) {
        if (!visible()) continue;
        const std::size_t before = p_.text.size();
        for (pugi::xml_node t = e.first_child(); t; t = t.next_sibling()) appendUtf32(p_.text, t.value());
        if (p_.text.size() > before) {
          p_.pieces.push_back(
              {static_cast<std::uint32_t>(before), static_cast<std::uint32_t>(p_.text.size() - before), e, run});
        }
      } else if (std::strcmp(name, "w:fldChar") == 0) {
        p_.mayHoldField = true;
        fieldChar(e);
      } else if (std::strcmp(name, "w:tab") == 0 || std::strcmp(name, "w:ptab") == 0) {
        add(e, run, U'\t');
      } else if (std::strcmp(name, "w:br") == 0) {
        const char* type = e.attribute("w:type").value();
        add(e, run,
            std::strcmp(type, "page") == 0     ? kPageBreak
            : std::strcmp(type, "column") == 0 ? kColumnBreak
                                               : kLineBreak);
      } else if (std::strcmp(name, "w:cr") == 0) {
        add(e, run, kLineBreak);
      } else if (std::strcmp(name, "w:noBreakHyphen") == 0) {
        add(e, run, U'\u2011');
      } else if (std::strcmp(name, "w:softHyphen") == 0) {
        add(e, run, U'\u00AD');
      } else if (std::strcmp(name, "w:sym") == 0) {
        add(e, run, static_cast<char32_t>(std::strtoul(e.attribute("w:char").value(), nullptr, 16)));
      } else if (std::strcmp(name, "w:drawing") == 0 || std::strcmp(name, "w:pict") == 0 ||
                 std::strcmp(name, "w:object") == 0 || std::strcmp(name, "mc:AlternateContent") == 0) {
        add(e, run, kObject);
      } else if (std::strcmp(name, "w:footnoteReference") == 0 || std::strcmp(name, "w:endnoteReference") == 0) {
        add(e, run, kNoteReference);
      }
    }
  }

  Paragraph& p_;
  FieldStack& fields_;
};

}  // namespace

bool isInlineContainer(pugi::xml_node node) {
  static const char* const kContainers[] = {"w:hyperlink", "w:smartTag", "w:customXml", "w:ins",       "w:moveTo",
                                            "w:fldSimple", "w:dir",      "w:bdo",       "w:sdtContent"};
  for (const char* name : kContainers) {
    if (named(node, name)) return true;
  }
  return false;
}

void indexParagraph(Paragraph& p, FieldStack& fields) {
  p.fieldsAtStart = fields;
  p.text.clear();
  p.pieces.clear();
  p.mayHoldField = false;
  Builder(p, fields).walkInline(p.node);
}

}  // namespace word::detail

// The value document as the merger holds it: its text read once, without
// a DOM, into its strings (unescaped, each name once) and an index of its
// nodes in document order. Text in forms a server does not write is parsed
// in place by pugixml instead, and kept as the storage of its strings.
//
// The index costs 24 bytes a node and 8 an attribute, where a DOM costs
// several times that. A document copied from a DOM keeps its strings in a
// pool instead, which holds names, and each attribute's recent values, once.
// Nodes are read-only handles, valid while the document is neither loaded
// again nor destroyed. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace merger {

class ValueDocument {
 public:
  enum class Kind : std::uint8_t { element, pcdata, cdata, comment, pi, declaration, doctype };

  class Attribute {
   public:
    const char* name() const;
    const char* value() const;
    explicit operator bool() const { return document_ != nullptr; }
    Attribute next() const;

   private:
    friend class ValueDocument;
    Attribute(const ValueDocument* document, std::uint32_t index, std::uint32_t end)
        : document_(document), index_(index), end_(end) {}
    const ValueDocument* document_;
    std::uint32_t index_;
    std::uint32_t end_;  // past the element's last attribute
  };

  class Node {
   public:
    explicit operator bool() const { return document_ != nullptr; }
    Kind kind() const;
    bool isElement(const char* name) const;
    // Of an element, a processing instruction or the declaration; "" otherwise.
    const char* name() const;
    // Of character data, a comment, a processing instruction or a doctype.
    const char* value() const;
    Attribute firstAttribute() const;
    Node firstChild() const;
    Node nextSibling() const;

   private:
    friend class ValueDocument;
    Node(const ValueDocument* document, std::uint32_t index) : document_(document), index_(index) {}
    const ValueDocument* document_;
    std::uint32_t index_;
  };

  ValueDocument() = default;
  // The moved-from document is left empty.
  ValueDocument(ValueDocument&& other) noexcept;
  ValueDocument& operator=(ValueDocument&& other) noexcept;

  // Parses `text` (its storage is used and freed) as templating::loadXml parses: the
  // declaration, comments, processing instructions and doctype are kept as
  // nodes. Text that does not parse leaves the document empty; returns false.
  bool load(std::string text);
  // Replaces the content by a copy of `document`.
  void load(const pugi::xml_document& document);

  // The first node of the document, null when it is empty.
  Node firstChild() const { return nodes_.empty() ? Node(nullptr, 0) : Node(this, 0); }
  // Builds the document as a DOM in `out` (emptied first).
  void copyTo(pugi::xml_document& out) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::uint32_t kPooled = 0x80000000u;  // marks an offset into pool_

  // Strings are offsets into strings_ (when the reader read the text) or
  // text_, or with kPooled into pool_; kNone for the empty string.
  struct NodeEntry {
    std::uint32_t name;
    std::uint32_t value;
    std::uint32_t firstAttribute;
    std::uint32_t attributeCount;
    std::uint32_t nextSibling;  // kNone for the last child
    Kind kind;
    bool hasChildren;  // the first child is the next entry
  };
  struct AttributeEntry {
    std::uint32_t name;
    std::uint32_t value;
  };
  class Indexer;
  class Reader;

  void clear();
  const char* at(std::uint32_t offset) const {
    if (offset == kNone) return "";
    if ((offset & kPooled) != 0) return pool_.data() + (offset & ~kPooled);
    return (strings_ ? strings_.get() : text_.data()) + offset;
  }

  std::unique_ptr<char[]> strings_;  // the reader's copy of the strings, each ended by a NUL
  std::string text_;                 // else the text parsed in place: its strings each end with a NUL
  std::string pool_;                 // strings that lie outside text_, each ended by a NUL
  std::vector<NodeEntry> nodes_;
  std::vector<AttributeEntry> attributes_;  // each element's in a row, in document order
};

}  // namespace merger

#include "merger/value_document.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace merger {

namespace {

constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

// Each kind of node and pugixml's type for it.
constexpr std::pair<ValueDocument::Kind, pugi::xml_node_type> kTypes[] = {
    {ValueDocument::Kind::element, pugi::node_element}, {ValueDocument::Kind::pcdata, pugi::node_pcdata},
    {ValueDocument::Kind::cdata, pugi::node_cdata},     {ValueDocument::Kind::comment, pugi::node_comment},
    {ValueDocument::Kind::pi, pugi::node_pi},           {ValueDocument::Kind::declaration, pugi::node_declaration},
    {ValueDocument::Kind::doctype, pugi::node_doctype},
};

ValueDocument::Kind kindOf(pugi::xml_node_type type) {
  for (const auto& [kind, pugiType] : kTypes) {
    if (pugiType == type) return kind;
  }
  return ValueDocument::Kind::element;
}

pugi::xml_node_type typeOf(ValueDocument::Kind kind) {
  for (const auto& [ownKind, pugiType] : kTypes) {
    if (ownKind == kind) return pugiType;
  }
  return pugi::node_element;
}

// The nodes of `root` below it, in document order, without recursion.
// `visit(node, firstChild, depth)`.
template <class Visit>
void walk(pugi::xml_node root, Visit&& visit) {
  std::size_t depth = 0;
  for (pugi::xml_node n = root.first_child(); n;) {
    const pugi::xml_node child = n.first_child();
    visit(n, child, depth);
    if (child) {
      n = child;
      ++depth;
      continue;
    }
    while (n != root && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    n = n == root ? pugi::xml_node() : n.next_sibling();
  }
}

}  // namespace

// Builds the index of a DOM. A string that lies in the parsed text (every
// one of a text parsed in place) is kept as its offset there. Any other goes
// into the pool: names, and the values an attribute had lately, come back
// element after element in a value document (the same cell names, column
// numbers, row number), so each is pooled once and the pool holds little
// more than the distinct values.
class ValueDocument::Indexer {
 public:
  Indexer(std::string_view text, std::string& pool) : text_(text), pool_(pool) {}

  void index(pugi::xml_node root, std::vector<NodeEntry>& nodes, std::vector<AttributeEntry>& attributes) {
    nodes_ = &nodes;
    attributes_ = &attributes;
    std::vector<std::uint32_t> lastAtDepth;  // the node indexed last at each depth of the current path
    walk(root, [&](pugi::xml_node n, pugi::xml_node child, std::size_t depth) { add(n, child, depth, lastAtDepth); });
  }

 private:
  // The last strings pooled under one key, most recent first.
  struct Recent {
    static constexpr std::size_t kSize = 8;
    std::uint32_t key = kNone;
    std::uint32_t offsets[kSize] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  };

  void add(pugi::xml_node n, pugi::xml_node child, std::size_t depth, std::vector<std::uint32_t>& lastAtDepth) {
    std::vector<NodeEntry>& nodes = *nodes_;
    const auto index = static_cast<std::uint32_t>(nodes.size());
    if (lastAtDepth.size() <= depth) lastAtDepth.resize(depth + 1, kNone);
    if (lastAtDepth[depth] != kNone) nodes[lastAtDepth[depth]].nextSibling = index;
    lastAtDepth[depth] = index;
    if (lastAtDepth.size() > depth + 1) lastAtDepth[depth + 1] = kNone;  // its children start afresh

    const Kind kind = kindOf(n.type());
    const auto firstAttribute = static_cast<std::uint32_t>(attributes_->size());
    if (kind == Kind::element || kind == Kind::declaration) {
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::uint32_t name = keep(names_, a.name());
        attributes_->push_back({name, keepValue(name, a.value())});
      }
    }
    const auto attributeCount = static_cast<std::uint32_t>(attributes_->size()) - firstAttribute;
    const bool named = kind == Kind::element || kind == Kind::pi || kind == Kind::declaration;
    const std::uint32_t name = named ? keep(names_, n.name()) : kNone;
    const std::uint32_t value = kind == Kind::element || kind == Kind::declaration ? kNone : keepOnce(n.value());
    nodes.push_back({name, value, firstAttribute, attributeCount, kNone, kind, static_cast<bool>(child)});
  }

  // The offset of `s` in the text, kNone when it lies elsewhere.
  std::uint32_t inText(const char* s) const {
    if (s < text_.data() || s >= text_.data() + text_.size()) return kNone;
    return static_cast<std::uint32_t>(s - text_.data());
  }

  std::uint32_t keepValue(std::uint32_t name, const char* s) {
    if (!*s) return kNone;
    const std::uint32_t offset = inText(s);
    return offset != kNone ? offset : keep(valuesOf(name), s);
  }

  // The recent values of the attribute whose name is at `name`.
  Recent& valuesOf(std::uint32_t name) {
    for (Recent& recent : values_) {
      if (recent.key == name) return recent;
    }
    Recent& reused = values_[nextValues_++ % values_.size()];
    reused = Recent();
    reused.key = name;
    return reused;
  }

  std::uint32_t keep(Recent& recent, const char* s) {
    if (!*s) return kNone;
    if (const std::uint32_t offset = inText(s); offset != kNone) return offset;
    for (std::size_t i = 0; i < Recent::kSize && recent.offsets[i] != kNone; ++i) {
      if (std::strcmp(pooled(recent.offsets[i]), s) == 0) {
        const std::uint32_t found = recent.offsets[i];
        for (std::size_t j = i; j > 0; --j) recent.offsets[j] = recent.offsets[j - 1];
        recent.offsets[0] = found;
        return found;
      }
    }
    const std::uint32_t offset = pool(s);
    for (std::size_t j = Recent::kSize - 1; j > 0; --j) recent.offsets[j] = recent.offsets[j - 1];
    recent.offsets[0] = offset;
    return offset;
  }

  std::uint32_t keepOnce(const char* s) {
    if (!*s) return kNone;
    const std::uint32_t offset = inText(s);
    return offset != kNone ? offset : pool(s);
  }

  const char* pooled(std::uint32_t offset) const { return pool_.data() + (offset & ~kPooled); }

  std::uint32_t pool(const char* s) {
    const auto offset = static_cast<std::uint32_t>(pool_.size()) | kPooled;
    pool_ += s;
    pool_ += '\0';
    return offset;
  }

  std::string_view text_;
  std::string& pool_;
  std::vector<NodeEntry>* nodes_ = nullptr;
  std::vector<AttributeEntry>* attributes_ = nullptr;
  Recent names_;
  std::vector<Recent> values_ = std::vector<Recent>(8);
  std::size_t nextValues_ = 0;
};

// Reads the text as pugixml reads it with kParseOptions, for the documents
// a server sends: elements, attributes in quotes, character data with the
// five named escapes and numeric ones, comments. The strings are copied,
// unescaped and each ended by a NUL, into a buffer of the text's size, and
// indexed as they are read: no DOM is built. Anything else (a declaration, a
// processing instruction, CDATA, a doctype, a CR, text beside the root,
// a second root, any form pugixml might read otherwise or refuse) makes
// read() return false with the text untouched, for pugixml to read.
class ValueDocument::Reader {
 public:
  // `out` gets the buffer, left uninitialised: only the pages written to
  // are ever taken.
  Reader(std::string_view text, std::unique_ptr<char[]>& out, std::vector<NodeEntry>& nodes,
         std::vector<AttributeEntry>& attributes)
      : at_(text.data()),
        end_(text.data() + text.size()),
        out_((out = std::make_unique_for_overwrite<char[]>(text.size() + 1)).get()),
        nodes_(nodes),
        attributes_(attributes) {
    // Every node but character data starts with a "<", and an attribute
    // takes five characters at least: the index never grows by copies. What
    // is reserved beyond it is address space, never touched.
    std::size_t tags = 0;
    for (const char* lt = at_;
         (lt = static_cast<const char*>(std::memchr(lt, '<', static_cast<std::size_t>(end_ - lt)))) != nullptr; ++lt) {
      ++tags;
    }
    nodes_.reserve(tags);
    attributes_.reserve(text.size() / 5);
  }

  bool read() {
    bool rootSeen = false;
    for (;;) {
      skipSpaces();
      if (at_ == end_) break;
      if (!startsWith("<")) return false;
      if (startsWith("<!--")) {
        if (!comment()) return false;
      } else if (!rootSeen && at_ + 1 < end_ && isNameStart(at_[1])) {
        if (!element()) return false;
        rootSeen = true;
      } else {
        return false;
      }
    }
    return rootSeen;
  }

 private:
  // What each character is to the reader, by bits.
  enum : std::uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kSpecial = 8 };
  static constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kNameStart | kNameChar;
    for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = kNameStart | kNameChar;
    for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kNameChar;
    for (char c : {'_', ':'}) classes[static_cast<unsigned char>(c)] = kNameStart | kNameChar;
    for (char c : {'-', '.'}) classes[static_cast<unsigned char>(c)] = kNameChar;
    for (char c : {' ', '\t', '\n'}) classes[static_cast<unsigned char>(c)] = kSpace;
    // Those that end a run of text or need a look: quotes, escapes, blanks
    // that attribute values turn into spaces, and those left to pugixml.
    for (char c : {'"', '\'', '&', '<', '\t', '\n', '\r', '\0'}) classes[static_cast<unsigned char>(c)] |= kSpecial;
    return classes;
  }();
  static bool is(char c, std::uint8_t kind) { return (kClasses[static_cast<unsigned char>(c)] & kind) != 0; }
  static bool isSpace(char c) { return is(c, kSpace); }
  static bool isNameStart(char c) { return is(c, kNameStart); }
  static bool isNameChar(char c) { return is(c, kNameChar); }

  bool startsWith(std::string_view s) const {
    return static_cast<std::size_t>(end_ - at_) >= s.size() && std::memcmp(at_, s.data(), s.size()) == 0;
  }
  void skipSpaces() {
    while (at_ < end_ && isSpace(*at_)) ++at_;
  }

  // A node at the current depth; it follows the last one there.
  std::uint32_t addNode(Kind kind, std::uint32_t name, std::uint32_t value) {
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    const std::size_t depth = open_.size();
    if (lastAtDepth_.size() <= depth) lastAtDepth_.resize(depth + 1, kNone);
    if (lastAtDepth_[depth] != kNone) {
      nodes_[lastAtDepth_[depth]].nextSibling = index;
    } else if (depth > 0) {
      nodes_[open_.back()].hasChildren = true;
    }
    lastAtDepth_[depth] = index;
    const auto firstAttribute = static_cast<std::uint32_t>(attributes_.size());
    nodes_.push_back({name, value, firstAttribute, 0, kNone, kind, false});
    return index;
  }

  // The name at the current position, copied; kNone when there is none.
  // Names come back element after element (cell, numCol, value...): each
  // is copied once, and found again through a small table of those seen.
  std::uint32_t name() {
    if (at_ == end_ || !isNameStart(*at_)) return kNone;
    const char* begin = at_;
    while (at_ < end_ && isNameChar(*at_)) ++at_;
    const auto size = static_cast<std::size_t>(at_ - begin);
    const std::size_t slot = (size * 31 + std::size_t{static_cast<unsigned char>(begin[0])} * 7 +
                              static_cast<unsigned char>(begin[size - 1])) %
                             kNameSlots;
    SeenName& seen = seenNames_[slot];
    if (seen.size == size && std::memcmp(out_ + seen.offset, begin, size) == 0) return seen.offset;
    seen = {copy(begin, size), size};
    return seen.offset;
  }

  // Copies the characters up to the next special one into the buffer.
  // Locals, not the members, in the loop: stores through a char pointer
  // would make the compiler reload them at every character.
  void copyOrdinary() {
    const char* in = at_;
    const char* const end = end_;
    char* out = out_ + written_;
    char* const first = out;
    while (in < end && !is(*in, kSpecial)) *out++ = *in++;
    written_ += static_cast<std::size_t>(out - first);
    at_ = in;
  }

  std::uint32_t copy(const char* begin, std::size_t size) {
    const auto offset = static_cast<std::uint32_t>(written_);
    std::memcpy(out_ + written_, begin, size);
    written_ += size;
    out_[written_++] = '\0';
    return offset;
  }

  // After "<": the element, its attributes and its content.
  bool element() {
    ++at_;
    const std::uint32_t element = addNode(Kind::element, name(), kNone);
    for (;;) {
      const bool spaced = at_ < end_ && isSpace(*at_);
      skipSpaces();
      if (at_ == end_) return false;
      if (*at_ == '/') {
        if (!startsWith("/>")) return false;
        at_ += 2;
        return true;
      }
      if (*at_ == '>') break;
      if (!spaced || !attribute()) return false;
      ++nodes_[element].attributeCount;
    }
    ++at_;
    open_.push_back(element);
    const bool read = content();
    open_.pop_back();
    if (lastAtDepth_.size() > open_.size() + 1) lastAtDepth_[open_.size() + 1] = kNone;
    return read && endTag(element);
  }

  bool attribute() {
    const std::uint32_t attributeName = name();
    if (attributeName == kNone) return false;
    skipSpaces();
    if (at_ == end_ || *at_ != '=') return false;
    ++at_;
    skipSpaces();
    if (at_ == end_ || (*at_ != '"' && *at_ != '\'')) return false;
    const char quote = *at_++;
    std::uint32_t value = kNone;
    if (!text(quote, value)) return false;
    ++at_;  // the closing quote
    if (at_ < end_ && !isSpace(*at_) && *at_ != '/' && *at_ != '>') return false;
    attributes_.push_back({attributeName, value});
    return true;
  }

  // Character data, elements and comments up to the end tag's "</".
  bool content() {
    for (;;) {
      const char* begin = at_;
      skipSpaces();
      if (at_ == end_) return false;
      if (*at_ != '<') {
        at_ = begin;
        std::uint32_t value = kNone;
        if (!text('<', value)) return false;
        addNode(Kind::pcdata, kNone, value);
        continue;
      }
      if (startsWith("</")) return true;
      if (startsWith("<!--")) {
        if (!comment()) return false;
      } else if (at_ + 1 < end_ && isNameStart(at_[1])) {
        if (!element()) return false;
      } else {
        return false;
      }
    }
  }

  bool endTag(std::uint32_t element) {
    at_ += 2;
    const char* name = out_ + nodes_[element].name;
    const std::size_t size = std::strlen(name);
    if (static_cast<std::size_t>(end_ - at_) < size || std::memcmp(at_, name, size) != 0) return false;
    at_ += size;
    if (at_ < end_ && isNameChar(*at_)) return false;
    skipSpaces();
    if (at_ == end_ || *at_ != '>') return false;
    ++at_;
    return true;
  }

  bool comment() {
    at_ += 4;
    const std::string_view rest(at_, static_cast<std::size_t>(end_ - at_));
    const std::size_t close = rest.find("-->");
    if (close == std::string_view::npos ||
        rest.substr(0, close).find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) {
      return false;
    }
    addNode(Kind::comment, kNone, close == 0 ? kNone : copy(at_, close));
    at_ += close + 3;
    return true;
  }

  // Text up to `stop` (a quote, or "<" for character data), unescaped into
  // the buffer; attribute values read tabs and line feeds as spaces.
  bool text(char stop, std::uint32_t& value) {
    const bool attribute = stop != '<';
    const std::size_t start = written_;
    char* out = out_;
    for (;;) {
      copyOrdinary();
      if (at_ == end_) return false;
      const char c = *at_;
      if (c == stop) break;
      if (c == '&') {
        if (!escape()) return false;
      } else if (c == '\t' || c == '\n' || c == '"' || c == '\'') {
        out[written_++] = attribute && (c == '\t' || c == '\n') ? ' ' : c;
        ++at_;
      } else {
        return false;  // "<" in a value, CR, NUL
      }
    }
    if (written_ == start) {
      value = kNone;
      return true;
    }
    out[written_++] = '\0';
    value = static_cast<std::uint32_t>(start);
    return true;
  }

  // After "&": one of the five named escapes, or a character by its number.
  bool escape() {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [escape, c] : kNamed) {
      if (startsWith(escape)) {
        out_[written_++] = c;
        at_ += escape.size();
        return true;
      }
    }
    if (!startsWith("&#")) return false;
    const bool hex = at_ + 2 < end_ && at_[2] == 'x';
    const char* digit = at_ + (hex ? 3 : 2);
    std::uint32_t code = 0;
    std::size_t count = 0;
    for (; digit < end_ && *digit != ';'; ++digit, ++count) {
      const int d = digitValue(*digit, hex);
      if (d < 0 || count == 7) return false;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (digit == end_ || count == 0 || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    appendUtf8(code);
    at_ = digit + 1;
    return true;
  }

  static int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void appendUtf8(std::uint32_t code) {
    char* out = out_;
    if (code < 0x80) {
      out[written_++] = static_cast<char>(code);
    } else if (code < 0x800) {
      out[written_++] = static_cast<char>(0xC0 | (code >> 6));
      out[written_++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out[written_++] = static_cast<char>(0xE0 | (code >> 12));
      out[written_++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out[written_++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out[written_++] = static_cast<char>(0xF0 | (code >> 18));
      out[written_++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out[written_++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out[written_++] = static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  const char* at_;
  const char* end_;
  char* out_;
  std::size_t written_ = 0;
  std::vector<NodeEntry>& nodes_;
  std::vector<AttributeEntry>& attributes_;
  std::vector<std::uint32_t> open_;         // the elements whose content is being read
  std::vector<std::uint32_t> lastAtDepth_;  // the node read last at each depth of the current path
  struct SeenName {
    std::uint32_t offset = 0;
    std::size_t size = 0;  // 0: none yet
  };
  static constexpr std::size_t kNameSlots = 64;
  std::array<SeenName, kNameSlots> seenNames_{};
};

ValueDocument::ValueDocument(ValueDocument&& other) noexcept { *this = std::move(other); }

ValueDocument& ValueDocument::operator=(ValueDocument&& other) noexcept {
  text_ = std::exchange(other.text_, {});
  pool_ = std::exchange(other.pool_, {});
  strings_ = std::move(other.strings_);
  nodes_ = std::exchange(other.nodes_, {});
  attributes_ = std::exchange(other.attributes_, {});
  return *this;
}

void ValueDocument::clear() {
  nodes_.clear();
  attributes_.clear();
  text_.clear();
  pool_.clear();
  strings_.reset();
}

bool ValueDocument::load(std::string text) {
  clear();
  // Offsets are 31-bit; a value document is never near that size.
  if (text.size() >= kPooled) return false;
  if (Reader(text, strings_, nodes_, attributes_).read()) return true;
  clear();
  pugi::xml_document dom;
  if (!dom.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8)) return false;
  Indexer(text, pool_).index(dom, nodes_, attributes_);
  text_ = std::move(text);
  return true;
}

void ValueDocument::load(const pugi::xml_document& document) {
  clear();
  Indexer({}, pool_).index(document, nodes_, attributes_);
}

void ValueDocument::copyTo(pugi::xml_document& out) const {
  out.reset();
  std::vector<std::pair<Node, pugi::xml_node>> pending;  // the next node to copy, and where it goes
  pending.emplace_back(firstChild(), out);
  while (!pending.empty()) {
    Node source = pending.back().first;
    pugi::xml_node parent = pending.back().second;
    if (!source) {
      pending.pop_back();
      continue;
    }
    pending.back().first = source.nextSibling();
    pugi::xml_node copy = parent.append_child(typeOf(source.kind()));
    const NodeEntry& entry = nodes_[source.index_];
    if (*at(entry.name)) copy.set_name(at(entry.name));
    if (*at(entry.value)) copy.set_value(at(entry.value));
    for (Attribute a = source.firstAttribute(); a; a = a.next()) copy.append_attribute(a.name()) = a.value();
    if (source.firstChild()) pending.emplace_back(source.firstChild(), copy);
  }
}

// --- handles

const char* ValueDocument::Attribute::name() const { return document_->at(document_->attributes_[index_].name); }

const char* ValueDocument::Attribute::value() const { return document_->at(document_->attributes_[index_].value); }

ValueDocument::Attribute ValueDocument::Attribute::next() const {
  return index_ + 1 < end_ ? Attribute(document_, index_ + 1, end_) : Attribute(nullptr, 0, 0);
}

ValueDocument::Kind ValueDocument::Node::kind() const { return document_->nodes_[index_].kind; }

bool ValueDocument::Node::isElement(const char* name) const {
  return kind() == Kind::element && std::strcmp(this->name(), name) == 0;
}

const char* ValueDocument::Node::name() const { return document_->at(document_->nodes_[index_].name); }

const char* ValueDocument::Node::value() const { return document_->at(document_->nodes_[index_].value); }

ValueDocument::Attribute ValueDocument::Node::firstAttribute() const {
  const NodeEntry& entry = document_->nodes_[index_];
  if (entry.attributeCount == 0) return Attribute(nullptr, 0, 0);
  return Attribute(document_, entry.firstAttribute, entry.firstAttribute + entry.attributeCount);
}

ValueDocument::Node ValueDocument::Node::firstChild() const {
  return document_->nodes_[index_].hasChildren ? Node(document_, index_ + 1) : Node(nullptr, 0);
}

ValueDocument::Node ValueDocument::Node::nextSibling() const {
  const std::uint32_t next = document_->nodes_[index_].nextSibling;
  return next == kNone ? Node(nullptr, 0) : Node(document_, next);
}

}  // namespace merger

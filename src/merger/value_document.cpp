#include "merger/value_document.h"

#include <cstring>
#include <utility>

namespace merger {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                   pugi::parse_pi | pugi::parse_doctype;

// Each kind of node and pugixml's type for it.
constexpr std::pair<ValueDocument::Kind, pugi::xml_node_type> kTypes[] = {
    {ValueDocument::Kind::element, pugi::node_element},
    {ValueDocument::Kind::pcdata, pugi::node_pcdata},
    {ValueDocument::Kind::cdata, pugi::node_cdata},
    {ValueDocument::Kind::comment, pugi::node_comment},
    {ValueDocument::Kind::pi, pugi::node_pi},
    {ValueDocument::Kind::declaration, pugi::node_declaration},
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

ValueDocument::ValueDocument(ValueDocument&& other) noexcept { *this = std::move(other); }

ValueDocument& ValueDocument::operator=(ValueDocument&& other) noexcept {
  text_ = std::exchange(other.text_, {});
  pool_ = std::exchange(other.pool_, {});
  nodes_ = std::exchange(other.nodes_, {});
  attributes_ = std::exchange(other.attributes_, {});
  return *this;
}

void ValueDocument::clear() {
  nodes_.clear();
  attributes_.clear();
  text_.clear();
  pool_.clear();
}

bool ValueDocument::load(std::string text) {
  clear();
  // Offsets are 31-bit; a value document is never near that size.
  if (text.size() >= kPooled) return false;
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

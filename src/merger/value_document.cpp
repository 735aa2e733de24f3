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

// Builds the index of a DOM and the pool of its strings. Names, and the
// values an attribute had lately, come back element after element in a value
// document (the same cell names, column numbers, row number): each is kept
// once, so that the pool holds little more than the distinct values.
class ValueDocument::Indexer {
 public:
  explicit Indexer(std::string& pool) : pool_(pool) {}

  void index(pugi::xml_node root, std::vector<NodeEntry>& nodes, std::vector<AttributeEntry>& attributes) {
    nodes_ = &nodes;
    attributes_ = &attributes;
    std::vector<std::uint32_t> lastAtDepth;  // the node indexed last at each depth of the current path
    walk(root, [&](pugi::xml_node n, pugi::xml_node child, std::size_t depth) { add(n, child, depth, lastAtDepth); });
  }

 private:
  // The last strings kept under one key, most recent first.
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
        attributes_->push_back({name, keep(valuesOf(name), a.value())});
      }
    }
    const auto attributeCount = static_cast<std::uint32_t>(attributes_->size()) - firstAttribute;
    const bool named = kind == Kind::element || kind == Kind::pi || kind == Kind::declaration;
    const std::uint32_t name = named ? keep(names_, n.name()) : kNone;
    const std::uint32_t value = kind == Kind::element || kind == Kind::declaration ? kNone : append(n.value());
    nodes.push_back({name, value, firstAttribute, attributeCount, kNone, kind, static_cast<bool>(child)});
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
    for (std::size_t i = 0; i < Recent::kSize && recent.offsets[i] != kNone; ++i) {
      if (std::strcmp(pool_.data() + recent.offsets[i], s) == 0) {
        const std::uint32_t found = recent.offsets[i];
        for (std::size_t j = i; j > 0; --j) recent.offsets[j] = recent.offsets[j - 1];
        recent.offsets[0] = found;
        return found;
      }
    }
    const std::uint32_t offset = append(s);
    for (std::size_t j = Recent::kSize - 1; j > 0; --j) recent.offsets[j] = recent.offsets[j - 1];
    recent.offsets[0] = offset;
    return offset;
  }

  std::uint32_t append(const char* s) {
    if (!*s) return kNone;
    const auto offset = static_cast<std::uint32_t>(pool_.size());
    pool_ += s;
    pool_ += '\0';
    return offset;
  }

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
  nodes_ = std::exchange(other.nodes_, {});
  attributes_ = std::exchange(other.attributes_, {});
  return *this;
}

bool ValueDocument::load(std::string text) {
  nodes_.clear();
  attributes_.clear();
  text_.clear();
  // Offsets are 32-bit; a value document is never near that size.
  if (text.size() >= kNone / 2) return false;
  pugi::xml_document dom;
  if (!dom.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8)) return false;
  Indexer(text_).index(dom, nodes_, attributes_);
  return true;
}

void ValueDocument::load(const pugi::xml_document& document) {
  nodes_.clear();
  attributes_.clear();
  text_.clear();
  Indexer(text_).index(document, nodes_, attributes_);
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

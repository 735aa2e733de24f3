#include "merger/value_document.h"

#include <cstring>
#include <utility>

namespace merger {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                   pugi::parse_pi | pugi::parse_doctype;

ValueDocument::Kind kindOf(pugi::xml_node_type type) {
  switch (type) {
    case pugi::node_pcdata:
      return ValueDocument::Kind::pcdata;
    case pugi::node_cdata:
      return ValueDocument::Kind::cdata;
    case pugi::node_comment:
      return ValueDocument::Kind::comment;
    case pugi::node_pi:
      return ValueDocument::Kind::pi;
    case pugi::node_declaration:
      return ValueDocument::Kind::declaration;
    case pugi::node_doctype:
      return ValueDocument::Kind::doctype;
    default:
      return ValueDocument::Kind::element;
  }
}

pugi::xml_node_type typeOf(ValueDocument::Kind kind) {
  switch (kind) {
    case ValueDocument::Kind::pcdata:
      return pugi::node_pcdata;
    case ValueDocument::Kind::cdata:
      return pugi::node_cdata;
    case ValueDocument::Kind::comment:
      return pugi::node_comment;
    case ValueDocument::Kind::pi:
      return pugi::node_pi;
    case ValueDocument::Kind::declaration:
      return pugi::node_declaration;
    case ValueDocument::Kind::doctype:
      return pugi::node_doctype;
    case ValueDocument::Kind::element:
      break;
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

// Builds the index of a DOM whose strings lie in [begin, end) of the
// document's text where the parse left them; others are appended to it.
class ValueDocument::Indexer {
 public:
  explicit Indexer(ValueDocument& document)
      : document_(document),
        begin_(document.text_.data()),
        end_(begin_ + document.text_.size()),
        base_(document.text_.size()) {}

  // The index grows as it goes: room that is reserved and never written
  // costs address space only, and counting first would cost a walk.
  void index(pugi::xml_node root) {
    std::vector<std::uint32_t> lastAtDepth;  // the node indexed last at each depth of the current path
    walk(root, [&](pugi::xml_node n, pugi::xml_node child, std::size_t depth) { add(n, child, depth, lastAtDepth); });
    document_.text_ += extra_;
  }

 private:
  void add(pugi::xml_node n, pugi::xml_node child, std::size_t depth, std::vector<std::uint32_t>& lastAtDepth) {
    const auto index = static_cast<std::uint32_t>(document_.nodes_.size());
    if (lastAtDepth.size() <= depth) lastAtDepth.resize(depth + 1, kNone);
    if (lastAtDepth[depth] != kNone) document_.nodes_[lastAtDepth[depth]].nextSibling = index;
    lastAtDepth[depth] = index;
    if (lastAtDepth.size() > depth + 1) lastAtDepth[depth + 1] = kNone;  // its children start afresh

    const Kind kind = kindOf(n.type());
    const auto firstAttribute = static_cast<std::uint32_t>(document_.attributes_.size());
    if (kind == Kind::element || kind == Kind::declaration) {
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        document_.attributes_.push_back({offsetOf(a.name()), offsetOf(a.value())});
      }
    }
    const auto attributeCount = static_cast<std::uint32_t>(document_.attributes_.size()) - firstAttribute;
    const bool named = kind == Kind::element || kind == Kind::pi || kind == Kind::declaration;
    const std::uint32_t name = named ? offsetOf(n.name()) : kNone;
    const std::uint32_t value = kind == Kind::element || kind == Kind::declaration ? kNone : offsetOf(n.value());
    document_.nodes_.push_back({name, value, firstAttribute, attributeCount, kNone, kind, static_cast<bool>(child)});
  }

  std::uint32_t offsetOf(const char* s) {
    if (s >= begin_ && s < end_) return static_cast<std::uint32_t>(s - begin_);
    if (!*s) return kNone;
    const auto offset = static_cast<std::uint32_t>(base_ + extra_.size());
    extra_ += s;
    extra_ += '\0';
    return offset;
  }

  ValueDocument& document_;
  const char* begin_;
  const char* end_;
  std::size_t base_;
  std::string extra_;  // strings found outside the text, each ended by a NUL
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
  text_ = std::move(text);
  // Offsets are 32-bit; a value document is never near that size.
  if (text_.size() >= kNone / 2) {
    text_.clear();
    return false;
  }
  pugi::xml_document dom;
  if (!dom.load_buffer_inplace(text_.data(), text_.size(), kParseOptions, pugi::encoding_utf8)) {
    text_.clear();
    return false;
  }
  Indexer(*this).index(dom);
  return true;
}

void ValueDocument::load(const pugi::xml_document& document) {
  nodes_.clear();
  attributes_.clear();
  text_.clear();
  Indexer(*this).index(document);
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

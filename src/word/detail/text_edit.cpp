#include "word/detail/text_edit.h"

#include <algorithm>

#include "word/detail/paragraph_text.h"
#include "word/detail/utf.h"

namespace word::detail {

namespace {

void reindex(Paragraph& p) {
  FieldStack fields = p.fieldsAtStart;
  indexParagraph(p, fields);
}

const TextPiece& pieceAt(const Paragraph& p, std::size_t offset) {
  auto it = std::upper_bound(p.pieces.begin(), p.pieces.end(), offset,
                             [](std::size_t value, const TextPiece& piece) { return value < piece.offset; });
  return *(it - 1);
}

bool isAnchor(pugi::xml_node node) {
  static const char* const kAnchors[] = {
      "w:bookmarkStart", "w:bookmarkEnd",        "w:commentRangeStart", "w:commentRangeEnd",  "w:permStart",
      "w:permEnd",       "w:moveFromRangeStart", "w:moveFromRangeEnd",  "w:moveToRangeStart", "w:moveToRangeEnd"};
  for (const char* name : kAnchors) {
    if (named(node, name)) return true;
  }
  return false;
}

bool hasContent(pugi::xml_node node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && !isProperties(child) && !named(child, "w:lastRenderedPageBreak")) {
      return true;
    }
  }
  return false;
}

void setText(pugi::xml_node t, std::u32string_view text) {
  while (t.first_child()) t.remove_child(t.first_child());
  t.append_child(pugi::node_pcdata).set_value(toUtf8(text).c_str());
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
}

void copyAttributes(pugi::xml_node from, pugi::xml_node to) {
  for (pugi::xml_attribute a : from.attributes()) to.append_attribute(a.name()) = a.value();
}

// Makes `element` the first content of a run, moving it and what follows it
// into a new run with the same properties; returns the run holding it.
pugi::xml_node splitRunBefore(pugi::xml_node element) {
  pugi::xml_node run = element.parent();
  bool contentBefore = false;
  for (pugi::xml_node n = element.previous_sibling(); n && !contentBefore; n = n.previous_sibling()) {
    contentBefore = n.type() == pugi::node_element && !isProperties(n);
  }
  if (!contentBefore) return run;
  pugi::xml_node second = run.parent().insert_child_after("w:r", run);
  copyAttributes(run, second);
  if (pugi::xml_node properties = run.child("w:rPr")) second.append_copy(properties);
  for (pugi::xml_node n = element; n;) {
    pugi::xml_node next = n.next_sibling();
    second.append_move(n);
    n = next;
  }
  return second;
}

// Splits runs so that character `offset` (< length) begins a run; returns it.
pugi::xml_node startRunAt(Paragraph& p, std::size_t offset) {
  const TextPiece piece = pieceAt(p, offset);
  pugi::xml_node element = piece.element;
  if (offset > piece.offset) {
    const std::u32string whole = p.text.substr(piece.offset, piece.length);
    const std::size_t cut = offset - piece.offset;
    pugi::xml_node second = element.parent().insert_child_after("w:t", element);
    setText(element, std::u32string_view(whole).substr(0, cut));
    setText(second, std::u32string_view(whole).substr(cut));
    element = second;
  }
  pugi::xml_node run = splitRunBefore(element);
  reindex(p);
  return run;
}

// Splits the run holding `element` so that `element` is its last content.
pugi::xml_node endRunAfter(pugi::xml_node element) {
  for (pugi::xml_node n = element.next_sibling(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) {
      splitRunBefore(n);
      break;
    }
  }
  return element.parent();
}

// The mark's run properties, as properties for a run.
void appendMarkProperties(pugi::xml_node run, pugi::xml_node paragraph) {
  pugi::xml_node mark = paragraph.child("w:pPr").child("w:rPr");
  if (!mark) return;
  pugi::xml_node properties = run.append_copy(mark);
  for (const char* revision : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}) {
    while (pugi::xml_node n = properties.child(revision)) properties.remove_child(n);
  }
}

// Appends `text` to `run` as w:t, w:tab and w:br; returns the characters written.
std::size_t appendContent(pugi::xml_node run, std::u32string_view text) {
  std::size_t count = 0;
  std::u32string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    setText(run.append_child("w:t"), pending);
    pending.clear();
  };
  for (char32_t c : text) {
    if (c == U'\t') {
      flush();
      run.append_child("w:tab");
    } else if (c == kLineBreak || c == kPageBreak || c == kColumnBreak) {
      flush();
      pugi::xml_node br = run.append_child("w:br");
      if (c != kLineBreak) br.append_attribute("w:type") = c == kPageBreak ? "page" : "column";
    } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
      continue;  // no XML form
    } else {
      pending.push_back(c);
    }
    ++count;
  }
  flush();
  return count;
}

std::vector<std::u32string_view> paragraphSegments(std::u32string_view text) {
  std::vector<std::u32string_view> segments;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'\r' && text[i] != U'\n') continue;
    segments.push_back(text.substr(start, i - start));
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    start = i + 1;
  }
  segments.push_back(text.substr(start));
  return segments;
}

void collectLeaves(pugi::xml_node parent, std::vector<pugi::xml_node>& leaves) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || isProperties(child)) continue;
    if (named(child, "w:sdt")) {
      collectLeaves(child.child("w:sdtContent"), leaves);
    } else if (isInlineContainer(child)) {
      collectLeaves(child, leaves);
    } else {
      leaves.push_back(child);
    }
  }
}

// Removes `node`, then every container it leaves empty, up to the paragraph.
void removeUpwards(pugi::xml_node node, pugi::xml_node paragraph) {
  pugi::xml_node parent = node.parent();
  parent.remove_child(node);
  while (parent != paragraph && !hasContent(parent)) {
    pugi::xml_node up = parent.parent();
    if (named(parent, "w:sdtContent")) {
      parent = up;  // the content control goes as a whole
      up = parent.parent();
    }
    up.remove_child(parent);
    parent = up;
  }
}

// Removes characters [begin, end), which start and end on run boundaries;
// anchors between them move before `insertion`.
void removeRange(Paragraph& p, std::size_t begin, std::size_t end, pugi::xml_node insertion) {
  std::vector<pugi::xml_node> elements, runs;
  for (const TextPiece& piece : p.pieces) {
    if (piece.offset < begin || piece.offset >= end) continue;
    elements.push_back(piece.element);
    if (runs.empty() || runs.back() != piece.run) runs.push_back(piece.run);
  }
  std::vector<pugi::xml_node> leaves;
  collectLeaves(p.node, leaves);
  auto first = std::find(leaves.begin(), leaves.end(), runs.front());
  auto last = std::find(leaves.begin(), leaves.end(), runs.back());
  for (auto it = first; it != leaves.end() && it <= last; ++it) {
    pugi::xml_node leaf = *it;
    if (std::find(runs.begin(), runs.end(), leaf) != runs.end()) continue;
    if (isAnchor(leaf)) {
      insertion.parent().insert_move_before(leaf, insertion);
    } else if (named(leaf, "w:proofErr") || (named(leaf, "w:r") && !hasContent(leaf))) {
      removeUpwards(leaf, p.node);
    }
  }
  for (pugi::xml_node element : elements) element.parent().remove_child(element);
  for (pugi::xml_node run : runs) {
    if (!hasContent(run)) removeUpwards(run, p.node);
  }
}

// Index of `node` among all its parent's children.
std::size_t childIndex(pugi::xml_node node) {
  std::size_t index = 0;
  for (pugi::xml_node n = node.previous_sibling(); n; n = n.previous_sibling()) ++index;
  return index;
}

pugi::xml_node childAt(pugi::xml_node parent, std::size_t index) {
  pugi::xml_node n = parent.first_child();
  while (index-- > 0) n = n.next_sibling();
  return n;
}

void removeSectionBreak(pugi::xml_node paragraph) {
  pugi::xml_node pPr = paragraph.child("w:pPr");
  if (pugi::xml_node section = pPr.child("w:sectPr")) pPr.remove_child(section);
}

// Splits `paragraph` after `node` (a descendant): what follows moves to a new
// paragraph inserted after it, which keeps the paragraph properties and the
// containers around `node`. Returns the new paragraph and the copy of
// `node`'s container where text continues.
std::pair<pugi::xml_node, pugi::xml_node> splitParagraphAfter(pugi::xml_node paragraph, pugi::xml_node node) {
  std::vector<pugi::xml_node> path;
  for (pugi::xml_node n = node; n != paragraph; n = n.parent()) path.push_back(n);
  std::vector<std::size_t> indices;
  indices.reserve(path.size());
  for (pugi::xml_node n : path) indices.push_back(childIndex(n));

  pugi::xml_node copy = paragraph.parent().insert_copy_after(paragraph, paragraph);
  forgetIdentity(copy);
  for (pugi::xml_node n : path) {
    while (n.next_sibling()) n.parent().remove_child(n.next_sibling());
  }
  removeSectionBreak(paragraph);

  pugi::xml_node container = copy;
  for (std::size_t level = path.size(); level-- > 0;) {
    pugi::xml_node target = childAt(container, indices[level]);
    for (pugi::xml_node s = target.previous_sibling(); s;) {
      pugi::xml_node previous = s.previous_sibling();
      if (!isProperties(s)) container.remove_child(s);
      s = previous;
    }
    if (level == 0) {
      container.remove_child(target);
    } else {
      container = target;
    }
  }
  return {copy, container};
}

pugi::xml_node prependRun(pugi::xml_node container) {
  pugi::xml_node after;
  for (pugi::xml_node n = container.first_child(); n && (n.type() != pugi::node_element || isProperties(n));
       n = n.next_sibling()) {
    after = n;
  }
  return after ? container.insert_child_after("w:r", after) : container.prepend_child("w:r");
}

pugi::xml_node newRunAt(Paragraph& p, std::size_t begin, std::size_t end) {
  const std::size_t length = p.text.size();
  if (length == 0) {
    pugi::xml_node run = p.node.append_child("w:r");
    appendMarkProperties(run, p.node);
    return run;
  }
  pugi::xml_node holder, run;
  if (begin < length && (begin < end || begin == 0)) {
    if (end < length && end > begin) startRunAt(p, end);
    holder = startRunAt(p, begin);
    run = holder.parent().insert_child_before("w:r", holder);
  } else {
    if (begin < length) startRunAt(p, begin);
    holder = endRunAfter(pieceAt(p, begin - 1).element);
    run = holder.parent().insert_child_after("w:r", holder);
  }
  if (pugi::xml_node properties = holder.child("w:rPr")) run.append_copy(properties);
  return run;
}

// The one-run form replaceText would reach in `p`, which holds only its
// properties, for plain `text` that shows there.
Replacement putIntoBareParagraph(Paragraph& p, std::u32string_view text) {
  Replacement result;
  result.endOffset = text.size();
  if (text.empty()) return result;
  pugi::xml_node run = p.node.append_child("w:r");
  appendMarkProperties(run, p.node);
  pugi::xml_node t = run.append_child("w:t");
  setText(t, text);
  p.text.assign(text);
  p.pieces.clear();
  p.pieces.push_back({0, static_cast<std::uint32_t>(text.size()), t, run});
  p.mayHoldField = false;
  return result;
}

}  // namespace

bool isPlain(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x20 && c != 0xFFFE && c != 0xFFFF; });
}

bool holdsOnlyProperties(pugi::xml_node paragraph) {
  for (pugi::xml_node child = paragraph.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || !named(child, "w:pPr")) return false;
  }
  return true;
}

bool isProperties(pugi::xml_node node) {
  const std::string_view name = node.name();
  return name.size() > 2 && name.substr(name.size() - 2) == "Pr";
}

void forgetIdentity(pugi::xml_node copy) {
  copy.remove_attribute("w14:paraId");
  copy.remove_attribute("w14:textId");
}

void setMarkProperties(pugi::xml_node pPr, pugi::xml_node properties) {
  if (pugi::xml_node old = pPr.child("w:rPr")) pPr.remove_child(old);
  pugi::xml_node before = pPr.child("w:sectPr") ? pPr.child("w:sectPr") : pPr.child("w:pPrChange");
  pugi::xml_node mark = before ? pPr.insert_copy_before(properties, before) : pPr.append_copy(properties);
  if (pugi::xml_node change = mark.child("w:rPrChange")) mark.remove_child(change);
}

Replacement replaceText(Paragraph& p, std::size_t begin, std::size_t end, std::u32string_view text) {
  if (p.text.empty() && isPlain(text) && p.fieldsAtStart.find('i') == FieldStack::npos && holdsOnlyProperties(p.node)) {
    return putIntoBareParagraph(p, text);
  }
  const std::vector<std::u32string_view> segments = paragraphSegments(text);
  pugi::xml_node run = newRunAt(p, begin, end);
  if (begin < end) removeRange(p, begin, end, run);

  Replacement result;
  const std::size_t written = appendContent(run, segments.front());
  result.endOffset = begin + written;
  if (segments.size() > 1) {
    pugi::xml_node properties = run.child("w:rPr");
    auto [last, container] = splitParagraphAfter(p.node, run);
    pugi::xml_node after = p.node;
    for (std::size_t i = 1; i + 1 < segments.size(); ++i) {
      pugi::xml_node middle = p.node.parent().insert_child_after("w:p", after);
      if (pugi::xml_node pPr = p.node.child("w:pPr")) middle.append_copy(pPr);
      pugi::xml_node middleRun = middle.append_child("w:r");
      if (properties) middleRun.append_copy(properties);
      if (appendContent(middleRun, segments[i]) == 0) middle.remove_child(middleRun);
      result.added.push_back(middle);
      after = middle;
    }
    pugi::xml_node lastRun = prependRun(container);
    if (properties) lastRun.append_copy(properties);
    result.endOffset = appendContent(lastRun, segments.back());
    if (result.endOffset == 0) container.remove_child(lastRun);
    result.added.push_back(last);
  }
  if (written == 0) run.parent().remove_child(run);
  reindex(p);
  return result;
}

void clearParagraph(Paragraph& p) {
  if (!p.pieces.empty()) {
    if (pugi::xml_node properties = p.pieces.front().run.child("w:rPr")) {
      pugi::xml_node pPr = p.node.child("w:pPr") ? p.node.child("w:pPr") : p.node.prepend_child("w:pPr");
      setMarkProperties(pPr, properties);
    }
  }
  std::vector<pugi::xml_node> leaves;
  collectLeaves(p.node, leaves);
  std::vector<pugi::xml_node> anchors;
  for (pugi::xml_node leaf : leaves) {
    if (isAnchor(leaf)) anchors.push_back(leaf);
  }
  for (pugi::xml_node anchor : anchors) p.node.append_move(anchor);
  for (pugi::xml_node n = p.node.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    if (!named(n, "w:pPr") && !isAnchor(n)) p.node.remove_child(n);
    n = next;
  }
  reindex(p);
}

void mergeParagraphs(pugi::xml_node to, pugi::xml_node from) {
  for (pugi::xml_node n = from.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    if (!named(n, "w:pPr")) to.append_move(n);
    n = next;
  }
  if (pugi::xml_node section = from.child("w:pPr").child("w:sectPr")) {
    pugi::xml_node pPr = to.child("w:pPr") ? to.child("w:pPr") : to.prepend_child("w:pPr");
    removeSectionBreak(to);
    pugi::xml_node change = pPr.child("w:pPrChange");
    change ? pPr.insert_move_before(section, change) : pPr.append_move(section);
  }
  from.parent().remove_child(from);
}

}  // namespace word::detail

// Fields in WordprocessingML: complex fields (w:fldChar begin, separate and
// end around w:instrText and the result runs) and simple ones (w:fldSimple).
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "word/fields/field_code.h"

namespace word::fields {
namespace {

bool named(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

bool namedAny(pugi::xml_node node, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (named(node, name)) return true;
  }
  return false;
}

// Content removed from the document by a tracked change.
bool isDeleted(pugi::xml_node node) { return namedAny(node, {"w:del", "w:moveFrom"}); }

// Formatting (w:rPr, w:pPr, w:tcPr, w:sectPr, ...) never holds a field, and
// it is most of a table's nodes: its subtrees are passed over whole.
bool isProperties(pugi::xml_node node) {
  const char* name = node.name();
  const std::size_t length = std::strlen(name);
  return length > 2 && name[length - 2] == 'P' && name[length - 1] == 'r';
}

pugi::xml_node ancestor(pugi::xml_node node, const char* name) {
  while (node && !named(node, name)) node = node.parent();
  return node;
}

bool contains(pugi::xml_node outer, pugi::xml_node inner) {
  for (; inner; inner = inner.parent()) {
    if (inner == outer) return true;
  }
  return false;
}

// The node after `node` in document order, its own children passed over when
// `skipChildren`; never leaves `root` (when given).
pugi::xml_node nextInOrder(pugi::xml_node node, bool skipChildren, pugi::xml_node root = {}) {
  if (!skipChildren && node.first_child()) return node.first_child();
  for (; node && node != root; node = node.parent()) {
    if (node.next_sibling()) return node.next_sibling();
  }
  return {};
}

std::string fldCharType(pugi::xml_node fldChar) { return fldChar.attribute("w:fldCharType").value(); }

pugi::xml_node appendRun(pugi::xml_node parent, pugi::xml_node runProperties) {
  pugi::xml_node run = parent.append_child("w:r");
  if (runProperties) run.append_copy(runProperties);
  return run;
}

void appendText(pugi::xml_node run, const char* name, const std::string& text) {
  pugi::xml_node element = run.append_child(name);
  element.append_attribute("xml:space") = "preserve";
  element.text().set(text.c_str());
}

void appendFldChar(pugi::xml_node run, const char* type) {
  run.append_child("w:fldChar").append_attribute("w:fldCharType") = type;
}

// Collects the outermost fields of a story, with the instruction text of
// each (results of fields nested in the instruction included, as Word reads them).
class FieldFinder {
 public:
  std::vector<FieldRef> find(pugi::xml_node story) {
    for (pugi::xml_node node = story.first_child(); node;) {
      bool skip = visit(node);
      node = nextInOrder(node, skip, story);
    }
    return std::move(fields_);
  }

 private:
  // True when the node's children are not to be visited.
  bool visit(pugi::xml_node node) {
    if (node.type() != pugi::node_element) return false;
    if (isProperties(node) || isDeleted(node)) return true;
    if (named(node, "w:fldSimple")) {
      simple(node);
      return true;
    }
    if (named(node, "w:fldChar")) {
      fldChar(node);
    } else if (named(node, "w:instrText")) {
      if (levels_.size() == 1 && !levels_[0]) current_.code += node.text().get();
    } else if (named(node, "w:t")) {
      if (inNestedResultOfCode()) current_.code += node.text().get();
    }
    return false;
  }

  void simple(pugi::xml_node node) {
    if (levels_.empty()) {
      fields_.push_back({node.attribute("w:instr").value(), node, ancestor(node, "w:p")});
    } else if (levels_.size() == 1 && !levels_[0]) {
      for (const pugi::xpath_node& t : node.select_nodes(".//w:t")) current_.code += t.node().text().get();
    }
  }

  void fldChar(pugi::xml_node node) {
    std::string type = fldCharType(node);
    if (type == "begin") {
      if (levels_.empty()) current_ = {std::string(), ancestor(node, "w:r"), pugi::xml_node()};
      levels_.push_back(false);
    } else if (type == "separate" && !levels_.empty()) {
      levels_.back() = true;
      if (levels_.size() == 1) current_.paragraph = ancestor(node, "w:p");
    } else if (type == "end" && !levels_.empty()) {
      if (levels_.size() == 1) {
        if (!current_.paragraph) current_.paragraph = ancestor(node, "w:p");
        fields_.push_back(current_);
      }
      levels_.pop_back();
    }
  }

  // Text shown by a field nested in the outer field's instruction.
  bool inNestedResultOfCode() const {
    if (levels_.size() < 2 || levels_[0]) return false;
    for (std::size_t i = 1; i < levels_.size(); ++i) {
      if (!levels_[i]) return false;
    }
    return true;
  }

  std::vector<FieldRef> fields_;
  std::vector<bool> levels_;  // per open field: its separator was passed
  FieldRef current_;
};

bool isOn(pugi::xml_attribute flag) {
  const std::string value = flag.value();
  return flag && (value == "true" || value == "1" || value == "on" || value.empty());
}

// Builds the nesting of every field of a story in one walk.
class FieldTreeFinder {
 public:
  std::vector<FieldNode> find(pugi::xml_node story) {
    for (pugi::xml_node node = story.first_child(); node;) {
      bool skip = visit(node);
      node = nextInOrder(node, skip, story);
    }
    return std::move(roots_);
  }

 private:
  struct Open {
    FieldNode node;
    bool separated = false;
    bool listed = false;  // nested in the code of the field below it (or outermost)
  };

  bool visit(pugi::xml_node node) {
    if (node.type() != pugi::node_element) return false;
    if (isProperties(node) || isDeleted(node)) return true;
    if (named(node, "w:fldSimple")) {
      FieldNode simple{
          {node.attribute("w:instr").value(), node, ancestor(node, "w:p")}, isOn(node.attribute("w:fldLock")), {}, {}};
      place(std::move(simple), inCodeHere());
      return true;
    }
    if (!named(node, "w:fldChar")) return false;
    const std::string type = fldCharType(node);
    if (type == "begin") {
      Open open;
      open.node.field = {std::string(), ancestor(node, "w:r"), pugi::xml_node()};
      open.node.locked = isOn(node.attribute("w:fldLock"));
      open.node.marks.begin = node;
      open.listed = inCodeHere();
      open_.push_back(std::move(open));
    } else if (type == "separate" && !open_.empty()) {
      open_.back().separated = true;
      if (!open_.back().node.marks.separate) open_.back().node.marks.separate = node;
      if (!open_.back().node.field.paragraph) open_.back().node.field.paragraph = ancestor(node, "w:p");
    } else if (type == "end" && !open_.empty()) {
      Open done = std::move(open_.back());
      open_.pop_back();
      done.node.marks.end = node;
      if (!done.node.field.paragraph) done.node.field.paragraph = ancestor(node, "w:p");
      if (done.listed) place(std::move(done.node), true);
    }
    return false;
  }

  // A field starting here belongs to the tree: outside every field, or in
  // the code of the innermost open field that is itself listed.
  bool inCodeHere() const { return open_.empty() || (!open_.back().separated && open_.back().listed); }

  void place(FieldNode node, bool listed) {
    if (!listed) return;
    if (open_.empty()) {
      roots_.push_back(std::move(node));
    } else {
      open_.back().node.inCode.push_back(std::move(node));
    }
  }

  std::vector<FieldNode> roots_;
  std::vector<Open> open_;
};

// Markers that only delimit ranges; they stay where they are.
bool isRangeMarker(pugi::xml_node node) {
  return namedAny(
      node, {"w:bookmarkStart", "w:bookmarkEnd", "w:commentRangeStart", "w:commentRangeEnd", "w:permStart", "w:permEnd",
             "w:moveFromRangeStart", "w:moveFromRangeEnd", "w:moveToRangeStart", "w:moveToRangeEnd"});
}

bool isRunLevelContent(pugi::xml_node node) {
  return namedAny(node, {"w:r", "w:hyperlink", "w:ins", "w:del", "w:moveTo", "w:moveFrom", "w:proofErr", "w:fldSimple",
                         "w:smartTag", "w:sdt", "w:customXml"});
}

// The runs holding the separator and the end of the complex field that
// starts at `begin`; nested fields are matched and passed over.
struct ComplexField {
  pugi::xml_node separate;
  pugi::xml_node end;
};

// The runs of a field whose marks are known.
ComplexField runsOf(const FieldMarks& marks) {
  if (!marks.end) return {};
  return {marks.separate ? ancestor(marks.separate, "w:r") : pugi::xml_node(), ancestor(marks.end, "w:r")};
}

ComplexField locate(pugi::xml_node begin) {
  ComplexField field;
  int depth = 0;
  for (pugi::xml_node node = begin; node;) {
    bool skip = isDeleted(node);
    if (!skip && named(node, "w:fldChar")) {
      std::string type = fldCharType(node);
      if (type == "begin") ++depth;
      if (type == "separate" && depth == 1 && !field.separate) field.separate = ancestor(node, "w:r");
      if (type == "end" && --depth == 0) {
        field.end = ancestor(node, "w:r");
        return field;
      }
    }
    node = nextInOrder(node, skip);
  }
  return {};
}

// A detached copy, so that removing the original leaves it intact.
class PropertiesCopy {
 public:
  explicit PropertiesCopy(pugi::xml_node run) {
    if (pugi::xml_node rPr = run.child("w:rPr")) document_.append_copy(rPr);
  }
  pugi::xml_node node() const { return document_.first_child(); }

 private:
  pugi::xml_document document_;
};

pugi::xml_node firstRunBetween(pugi::xml_node from, pugi::xml_node to) {
  for (pugi::xml_node node = nextInOrder(from, true); node && node != to; node = nextInOrder(node, false)) {
    if (named(node, "w:r")) return node;
  }
  return {};
}

// Removes what lies between the separator and the end: runs and their
// containers, and whole paragraphs when the result spans several; tables,
// range markers and paragraph properties stay.
void clearResult(const ComplexField& field) {
  pugi::xml_node first = ancestor(field.separate, "w:p");
  pugi::xml_node last = ancestor(field.end, "w:p");
  bool siblings = first && last && first.parent() == last.parent();
  std::vector<pugi::xml_node> removed;
  for (pugi::xml_node node = nextInOrder(field.separate, true); node && node != field.end;) {
    bool keep = contains(node, field.end) || isRangeMarker(node) || named(node, "w:pPr");
    bool wholeParagraph = siblings && named(node, "w:p") && node.parent() == first.parent();
    bool remove = !keep && (isRunLevelContent(node) || wholeParagraph);
    if (remove) removed.push_back(node);
    node = nextInOrder(node, !contains(node, field.end));
  }
  for (pugi::xml_node node : removed) node.parent().remove_child(node);
  if (siblings && first != last) {
    // One result, one paragraph: what follows the end joins the first one.
    for (pugi::xml_node child = last.first_child(); child;) {
      pugi::xml_node next = child.next_sibling();
      if (!named(child, "w:pPr")) first.append_move(child);
      child = next;
    }
    last.parent().remove_child(last);
  }
}

// The run holding the field's first instruction text (its kind's first
// character), or `begin` without one.
pugi::xml_node firstCodeRun(const ComplexField& field, pugi::xml_node begin) {
  const pugi::xml_node stop = field.separate ? field.separate : field.end;
  for (pugi::xml_node node = nextInOrder(begin, true); node && node != stop; node = nextInOrder(node, false)) {
    if (named(node, "w:instrText") && *node.text().get()) return node.parent();
  }
  return begin;
}

// Returns the run of the separator, made when the field had none; null when
// the field is left as it is.
pugi::xml_node setComplexResult(pugi::xml_node begin, ComplexField field, const std::string& result, ResultLook look) {
  // Marks sharing one run leave no room for result runs between them.
  if (!field.end || field.end == field.separate || field.end == begin) return {};
  if (!field.separate) {
    PropertiesCopy properties(begin);
    field.separate = field.end.parent().insert_child_before("w:r", field.end);
    if (properties.node()) field.separate.append_copy(properties.node());
    appendFldChar(field.separate, "separate");
  }
  pugi::xml_node firstResult = firstRunBetween(field.separate, field.end);
  PropertiesCopy properties(look == ResultLook::OfTheCode ? firstCodeRun(field, begin)
                                                          : (firstResult ? firstResult : begin));
  clearResult(field);
  pugi::xml_node run = field.separate.parent().insert_child_after("w:r", field.separate);
  if (properties.node()) run.append_copy(properties.node());
  appendText(run, "w:t", result);
  return field.separate;
}

void setSimpleResult(pugi::xml_node field, const std::string& result) {
  PropertiesCopy properties(field.select_node(".//w:r").node());
  for (pugi::xml_node child = field.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (!isRangeMarker(child)) field.remove_child(child);
    child = next;
  }
  appendText(appendRun(field, properties.node()), "w:t", result);
}

// Takes the field's mark of `type` and any instruction text out of `run`.
void removeMark(pugi::xml_node run, const char* type) {
  for (pugi::xml_node child = run.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (named(child, "w:instrText") || (named(child, "w:fldChar") && fldCharType(child) == type)) {
      run.remove_child(child);
    }
    child = next;
  }
}

void removeIfEmpty(pugi::xml_node run) {
  for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling()) {
    if (!named(child, "w:rPr")) return;
  }
  run.parent().remove_child(run);
}

void unlinkComplex(pugi::xml_node begin) {
  ComplexField field = locate(begin);
  if (!field.end || !field.separate) return;
  std::vector<pugi::xml_node> instruction;
  for (pugi::xml_node node = begin == field.separate ? pugi::xml_node() : nextInOrder(begin, true);
       node && node != field.separate;) {
    const bool holdsSeparator = contains(node, field.separate);
    if (!holdsSeparator && !isRangeMarker(node) && isRunLevelContent(node)) instruction.push_back(node);
    node = nextInOrder(node, !holdsSeparator);
  }
  for (pugi::xml_node node : instruction) node.parent().remove_child(node);
  removeMark(begin, "begin");
  removeMark(field.separate, "separate");
  removeMark(field.end, "end");
  // Marks may share a run: each run is looked at once, as a removed node is gone.
  removeIfEmpty(begin);
  if (field.separate != begin) removeIfEmpty(field.separate);
  if (field.end != begin && field.end != field.separate) removeIfEmpty(field.end);
}

void unlinkSimple(pugi::xml_node field) {
  for (pugi::xml_node child = field.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    field.parent().insert_move_before(child, field);
    child = next;
  }
  field.parent().remove_child(field);
}

}  // namespace

void writeField(pugi::xml_node paragraph, const std::string& code, const std::string& result,
                pugi::xml_node runProperties) {
  pugi::xml_document copy;  // for properties that live in the content replaced
  if (runProperties && contains(paragraph, runProperties)) runProperties = copy.append_copy(runProperties);
  for (pugi::xml_node child = paragraph.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (!named(child, "w:pPr")) paragraph.remove_child(child);
    child = next;
  }
  appendFldChar(appendRun(paragraph, runProperties), "begin");
  appendText(appendRun(paragraph, runProperties), "w:instrText", " " + code + " ");
  appendFldChar(appendRun(paragraph, runProperties), "separate");
  appendText(appendRun(paragraph, runProperties), "w:t", result);
  appendFldChar(appendRun(paragraph, runProperties), "end");
}

std::vector<FieldRef> findFields(pugi::xml_node story) { return FieldFinder().find(story); }

std::vector<FieldNode> findFieldTree(pugi::xml_node story) { return FieldTreeFinder().find(story); }

namespace {

// The code of the field begun in the run `begin`; the complex fields nested
// in it whose marks `nested` holds, in document order, are passed over from
// their begin to their separator, their code never read.
std::string codeFrom(pugi::xml_node begin, const std::vector<const FieldMarks*>& nested) {
  std::size_t next = 0;  // the first of `nested` not passed yet
  // The field's own runs sit among its paragraph's; a story around it is
  // not needed: the walk ends at the field's end.
  std::vector<bool> levels;  // per open field: its separator was passed
  std::string code;
  for (pugi::xml_node node = begin; node;) {
    bool skip = node.type() == pugi::node_element && (isProperties(node) || isDeleted(node));
    if (!skip && named(node, "w:fldChar")) {
      const std::string type = fldCharType(node);
      if (type == "begin" && levels.size() == 1 && !levels[0] && next < nested.size() && nested[next]->begin == node) {
        const FieldMarks& marks = *nested[next++];
        if (marks.separate) levels.push_back(true);
        node = nextInOrder(marks.separate ? marks.separate : marks.end, true);
        continue;
      }
      if (type == "begin") levels.push_back(false);
      if (type == "separate" && !levels.empty()) levels.back() = true;
      if (type == "end" && !levels.empty()) {
        levels.pop_back();
        if (levels.empty()) return code;
      }
    } else if (!skip && named(node, "w:instrText")) {
      if (levels.size() == 1 && !levels[0]) code += node.text().get();
    } else if (!skip && named(node, "w:t") && levels.size() >= 2 && !levels[0]) {
      if (std::all_of(levels.begin() + 1, levels.end(), [](bool separated) { return separated; })) {
        code += node.text().get();
      }
    } else if (!skip && named(node, "w:fldSimple") && levels.size() == 1 && !levels[0]) {
      for (const pugi::xpath_node& t : node.select_nodes(".//w:t")) code += t.node().text().get();
      skip = true;
    }
    node = nextInOrder(node, skip);
  }
  return code;
}

std::string resultText(pugi::xml_node begin, const ComplexField& complex) {
  std::string shown;
  auto collect = [&](pugi::xml_node from, pugi::xml_node to) {
    for (pugi::xml_node node = nextInOrder(from, from != begin); node && node != to;) {
      if (named(node, "w:t")) shown += node.text().get();
      node = nextInOrder(node, isDeleted(node) || isProperties(node));
    }
  };
  if (named(begin, "w:fldSimple")) {
    collect(begin, nextInOrder(begin, true));
  } else if (named(begin, "w:r")) {
    if (complex.separate && complex.end && complex.separate != complex.end) collect(complex.separate, complex.end);
  }
  return shown;
}

}  // namespace

std::string codeOf(const FieldNode& node) {
  const pugi::xml_node begin = node.field.begin;
  if (named(begin, "w:fldSimple")) return begin.attribute("w:instr").value();
  std::vector<const FieldMarks*> nested;
  for (const FieldNode& inner : node.inCode) {
    if (inner.marks.begin) nested.push_back(&inner.marks);
  }
  return codeFrom(begin, nested);
}

void setResult(const FieldRef& field, const std::string& result, ResultLook look) {
  if (named(field.begin, "w:fldSimple")) {
    setSimpleResult(field.begin, result);
  } else if (named(field.begin, "w:r")) {
    setComplexResult(field.begin, locate(field.begin), result, look);
  }
}

void setResult(FieldNode& node, const std::string& result, ResultLook look) {
  const pugi::xml_node begin = node.field.begin;
  if (named(begin, "w:fldSimple")) {
    setSimpleResult(begin, result);
  } else if (named(begin, "w:r")) {
    const pugi::xml_node separate = setComplexResult(begin, runsOf(node.marks), result, look);
    if (separate && !node.marks.separate) node.marks.separate = separate.child("w:fldChar");
  }
}

std::string storedResult(const FieldNode& node) { return resultText(node.field.begin, runsOf(node.marks)); }

void unlink(const FieldRef& field) {
  if (named(field.begin, "w:fldSimple")) {
    unlinkSimple(field.begin);
  } else if (named(field.begin, "w:r")) {
    unlinkComplex(field.begin);
  }
}

bool setCode(pugi::xml_node begin, const std::string& code) {
  if (named(begin, "w:fldSimple")) {
    begin.attribute("w:instr").set_value(code.c_str());
    return true;
  }
  std::vector<pugi::xml_node> texts;
  int depth = 0;
  for (pugi::xml_node node = begin; node;) {
    const bool skip = node.type() == pugi::node_element && (isProperties(node) || isDeleted(node));
    if (!skip && named(node, "w:fldChar")) {
      const std::string type = fldCharType(node);
      if (type == "begin" && ++depth > 1) return false;  // a nested field's result is part of the code
      if (type == "separate" || type == "end") break;
    } else if (!skip && named(node, "w:instrText")) {
      texts.push_back(node);
    } else if (!skip && named(node, "w:fldSimple")) {
      return false;
    }
    node = nextInOrder(node, skip);
  }
  if (texts.empty()) return false;
  for (pugi::xml_node text : texts) {
    while (text.first_child()) text.remove_child(text.first_child());
  }
  texts.front().append_child(pugi::node_pcdata).set_value(code.c_str());
  if (!texts.front().attribute("xml:space")) texts.front().append_attribute("xml:space") = "preserve";
  return true;
}

}  // namespace word::fields

#include "word/detail/field_update.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "word/detail/field_context.h"
#include "word/fields/field_instruction.h"

namespace word::detail {
namespace {

// The element's name without its prefix: "dc:title" -> "title".
const char* localName(pugi::xml_node node) {
  const char* colon = std::strchr(node.name(), ':');
  return colon ? colon + 1 : node.name();
}

pugi::xml_node rootOf(pugi::xml_document& document, const std::optional<std::string>& xml) {
  if (!xml || !document.load_buffer(xml->data(), xml->size(), pugi::parse_default | pugi::parse_ws_pcdata)) return {};
  return document.document_element();
}

void readCoreProperties(const DocumentState& state, fields::PropertyMap& out) {
  static const std::pair<const char*, const char*> kNames[] = {{"title", "Title"},
                                                               {"subject", "Subject"},
                                                               {"creator", "Author"},
                                                               {"keywords", "Keywords"},
                                                               {"description", "Comments"},
                                                               {"lastModifiedBy", "LastSavedBy"},
                                                               {"revision", "RevisionNumber"},
                                                               {"category", "Category"},
                                                               {"created", "CreateTime"},
                                                               {"modified", "LastSavedTime"},
                                                               {"lastPrinted", "LastPrinted"}};
  pugi::xml_document document;
  for (pugi::xml_node property : rootOf(document, state.readPart("docProps/core.xml")).children()) {
    for (const auto& [element, name] : kNames) {
      if (std::strcmp(localName(property), element) == 0) out[name] = property.text().get();
    }
  }
}

void readExtendedProperties(const DocumentState& state, fields::PropertyMap& out) {
  pugi::xml_document document;
  for (pugi::xml_node property : rootOf(document, state.readPart("docProps/app.xml")).children()) {
    if (!property.first_child() || property.first_child().type() != pugi::node_pcdata) continue;
    out[localName(property)] = property.text().get();
  }
}

void readCustomProperties(const DocumentState& state, fields::PropertyMap& out) {
  pugi::xml_document document;
  for (pugi::xml_node property : rootOf(document, state.readPart("docProps/custom.xml")).children()) {
    const char* name = property.attribute("name").value();
    pugi::xml_node value = property.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (*name && value) out[name] = named(value, "vt:bool") ? (value.text().as_bool() ? "Y" : "N") : value.text().get();
  }
}

std::string partFolder(const DocumentState& state) {
  const std::string& main = state.mainPartName();
  const std::size_t slash = main.find_last_of('/');
  return slash == std::string::npos ? std::string() : main.substr(0, slash + 1);
}

void readVariables(const DocumentState& state, fields::PropertyMap& out) {
  pugi::xml_document document;
  const pugi::xml_node settings = rootOf(document, state.readPart(partFolder(state) + "settings.xml"));
  for (pugi::xml_node variable : settings.child("w:docVars").children("w:docVar")) {
    out[variable.attribute("w:name").value()] = variable.attribute("w:val").value();
  }
}

// The text between a bookmark's start and its end, as the reader sees it.
std::string textBetween(pugi::xml_node start) {
  const std::string id = start.attribute("w:id").value();
  std::string text;
  for (pugi::xml_node node = start; node;) {
    const bool element = node.type() == pugi::node_element;
    if (element && named(node, "w:bookmarkEnd") && id == node.attribute("w:id").value()) break;
    const bool skip = element && (named(node, "w:del") || named(node, "w:moveFrom") || named(node, "w:rPr") ||
                                  named(node, "w:pPr") || named(node, "w:instrText"));
    if (element && named(node, "w:t")) text += node.text().get();
    if (element && named(node, "w:tab")) text += '\t';
    if (!skip && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return text;
}

// Bookmarks of the main text by name, found once, read when asked.
class Bookmarks {
 public:
  explicit Bookmarks(pugi::xml_node body) : body_(body) {}

  std::optional<std::string> text(const std::string& name) {
    if (!indexed_) index();
    auto found = starts_.find(name);
    if (found == starts_.end()) return std::nullopt;
    return textBetween(found->second);
  }

 private:
  void index() {
    indexed_ = true;
    for (const pugi::xpath_node& start : body_.select_nodes(".//w:bookmarkStart")) {
      starts_.emplace(start.node().attribute("w:name").value(), start.node());
    }
  }

  pugi::xml_node body_;
  bool indexed_ = false;
  std::map<std::string, pugi::xml_node, fields::NoCase> starts_;
};

bool isInTable(pugi::xml_node node) {
  for (; node; node = node.parent()) {
    if (named(node, "w:tc")) return true;
  }
  return false;
}

fields::ResultLook lookOf(const std::string& code) {
  for (const std::string& format : fields::readInstruction(code).generalFormats()) {
    if (strcasecmp(format.c_str(), "CHARFORMAT") == 0) return fields::ResultLook::OfTheCode;
  }
  return fields::ResultLook::OfTheResult;
}

// Updates the fields of one story, each field after those nested in its code.
class StoryUpdate {
 public:
  using TableOf = std::function<const fields::TableContext*(pugi::xml_node paragraph)>;
  using Updated = std::function<void(const fields::FieldRef&)>;

  StoryUpdate(fields::FieldComputer& computer, TableOf tableOf, Updated updated)
      : computer_(computer), tableOf_(std::move(tableOf)), updated_(std::move(updated)) {}

  // True when the field's result was rewritten.
  bool update(fields::FieldNode& node) {
    if (node.locked) return false;
    std::string code = fields::codeOf(node);
    if (fields::keepsStoredResult(code)) return false;
    bool nestedChanged = false;
    for (fields::FieldNode& nested : node.inCode) nestedChanged = update(nested) || nestedChanged;
    if (nestedChanged) code = fields::codeOf(node);
    const std::optional<std::string> result =
        computer_.compute(code, tableOf_(node.field.paragraph), fields::storedResult(node));
    if (!result) return nestedChanged;
    fields::setResult(node, *result, lookOf(code));
    if (updated_) updated_(node.field);
    return true;
  }

 private:
  fields::FieldComputer& computer_;
  TableOf tableOf_;
  Updated updated_;
};

void collectFieldChars(pugi::xml_node parent, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (named(child, "w:fldChar")) {
      out.push_back(child);
    } else if (!named(child, "w:del") && !named(child, "w:moveFrom")) {
      collectFieldChars(child, out);
    }
  }
}

bool isStoryPart(const std::string& name, const std::string& folder) {
  if (name.compare(0, folder.size(), folder) != 0) return false;
  const std::string file = name.substr(folder.size());
  if (file.find('/') != std::string::npos || file.size() < 5 || file.compare(file.size() - 4, 4, ".xml") != 0)
    return false;
  return file.rfind("header", 0) == 0 || file.rfind("footer", 0) == 0 || file == "footnotes.xml" ||
         file == "endnotes.xml";
}

// The fields of the indexed stories under `root` (a part's root element).
void updateIndexedPart(DocumentState& state, pugi::xml_node root, fields::FieldComputer& computer) {
  // Only a paragraph whose markup may hold a field has one to update (or
  // holds the text box that has one); a part without one is not walked.
  std::unordered_map<pugi::xml_node_struct*, Paragraph*> paragraphs;
  for (Paragraph* p = state.firstParagraph(); p; p = p->next) {
    if (p->mayHoldField && p->node.root() == root.root()) paragraphs.emplace(p->node.internal_object(), p);
  }
  if (paragraphs.empty()) return;
  // A paragraph of a text box is not in the index: the indexed one holding the box is.
  auto indexedHolder = [&](pugi::xml_node paragraph) -> Paragraph* {
    for (pugi::xml_node node = paragraph; node; node = node.parent()) {
      auto found = paragraphs.find(node.internal_object());
      if (found != paragraphs.end()) return found->second;
    }
    return nullptr;
  };
  PendingReindex changed(state);
  std::optional<CellContext> cell;
  auto tableOf = [&](pugi::xml_node paragraph) -> const fields::TableContext* {
    auto found = paragraphs.find(paragraph.internal_object());
    if (found == paragraphs.end() || !found->second->cell) return nullptr;
    changed.flush();  // the formula reads cells
    cell.emplace(state, *found->second->cell);
    return &*cell;
  };
  StoryUpdate story(computer, tableOf, [&](const fields::FieldRef& field) {
    if (Paragraph* p = indexedHolder(field.paragraph)) {
      state.markChanged(p);
      changed.add(p);
    }
  });
  FieldEnds ends;
  for (fields::FieldNode& node : fields::findFieldTree(root)) {
    if (indexedHolder(node.field.paragraph) && ends.endsWithin(node.field.begin, node.field.paragraph)) {
      story.update(node);
    }
  }
}

void updateOtherStory(DocumentState& state, const std::string& name, fields::FieldComputer& computer) {
  pugi::xml_document document;
  const std::optional<std::string> xml = state.readPart(name);
  if (!xml || !document.load_buffer(xml->data(), xml->size(), pugi::parse_default | pugi::parse_ws_pcdata)) return;
  bool changed = false;
  // Outside the main text a formula keeps its result where it would read cells.
  StoryUpdate story(
      computer, [](pugi::xml_node) -> const fields::TableContext* { return nullptr; },
      [&](const fields::FieldRef&) { changed = true; });
  FieldEnds ends;
  for (fields::FieldNode& node : fields::findFieldTree(document.document_element())) {
    if (isInTable(node.field.paragraph) && fields::isCalculated(fields::codeOf(node))) continue;
    if (ends.endsWithin(node.field.begin, node.field.paragraph)) story.update(node);
  }
  if (!changed) return;
  std::ostringstream out;
  document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  state.replacePart(name, out.str());
}

}  // namespace

bool FieldEnds::endsWithin(pugi::xml_node begin, pugi::xml_node paragraph) {
  if (named(begin, "w:fldSimple")) return true;
  if (paragraph != paragraph_) {
    paragraph_ = paragraph;
    ending_.clear();
    std::vector<pugi::xml_node> marks;
    collectFieldChars(paragraph, marks);
    // Each begin matched with its end, as a count of the marks from a
    // field's first begin mark would; a run's later begin marks are nested ones.
    struct Open {
      pugi::xml_node_struct* run;
      bool first;
    };
    std::vector<Open> open;
    std::unordered_set<pugi::xml_node_struct*> begun;
    for (pugi::xml_node mark : marks) {
      const std::string_view type = mark.attribute("w:fldCharType").value();
      if (type == "begin") {
        pugi::xml_node_struct* run = mark.parent().internal_object();
        open.push_back({run, begun.insert(run).second});
      } else if (type == "end" && !open.empty()) {
        if (open.back().first) ending_.insert(open.back().run);
        open.pop_back();
      }
    }
  }
  return ending_.contains(begin.internal_object());
}

void PendingReindex::add(Paragraph* p) {
  if (pending_.empty() || pending_.back() != p) pending_.push_back(p);
}

void PendingReindex::flush() {
  for (Paragraph* p : pending_) state_.reindex(p);
  pending_.clear();
}

fields::DocumentFacts documentFacts(const DocumentState& state) {
  fields::DocumentFacts facts;
  const UserSettings settings = state.userSettings();
  facts.now = fields::civilTime(settings.now(), settings.timeZone);
  facts.locale = settings.locale;
  facts.timeZone = settings.timeZone;
  facts.userName = settings.userName;
  facts.userInitials = settings.userInitials;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(state.path(), error);
  facts.path = error ? state.path() : absolute.lexically_normal().string();
  facts.conventions = state.numberConventions();
  readCoreProperties(state, facts.coreProperties);
  readExtendedProperties(state, facts.extendedProperties);
  readCustomProperties(state, facts.customProperties);
  readVariables(state, facts.variables);
  return facts;
}

void updateAllFields(DocumentState& state) {
  fields::DocumentFacts facts = documentFacts(state);
  auto bookmarks = std::make_shared<Bookmarks>(state.body());
  facts.bookmarkText = [bookmarks](const std::string& name) { return bookmarks->text(name); };
  fields::FieldComputer main(facts);
  updateIndexedPart(state, state.body(), main);
  const std::string folder = partFolder(state);
  const std::vector<std::pair<std::string, pugi::xml_node>> indexed = state.otherStoryParts();
  for (const std::string& name : state.partNames()) {
    if (!isStoryPart(name, folder)) continue;
    fields::FieldComputer other(facts);  // each story numbers its own sequences
    auto part = std::find_if(indexed.begin(), indexed.end(), [&](const auto& entry) { return entry.first == name; });
    if (part != indexed.end()) {
      updateIndexedPart(state, part->second, other);
    } else {
      updateOtherStory(state, name, other);
    }
  }
  state.keepSelectionInText();
}

}  // namespace word::detail

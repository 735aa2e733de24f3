/*
 * Keeps the screen as an array of states indexed by element, next to a log of changes. Each
 * setter, and each choice that is accepted, updates the state first and then appends one line to
 * the log, while reading and refused choices leave both alone.
 */
#include "analyser/headless_surface.h"

namespace analyser {

HeadlessSurface::HeadlessSurface() {
  // Writes the states directly and not through the setters, so the log starts empty and holds only
  // what happened after construction.
  for (const ElementDesign& element : design()) {
    ElementState& initial = mutableState(element.element);
    initial.text = element.content;
    initial.visible = element.visible;
  }
}

void HeadlessSurface::record(Element element, const std::string& change) {
  changes_.push_back(std::string(elementName(element)) + "." + change);
}

void HeadlessSurface::setVisible(Element element, bool visible) {
  mutableState(element).visible = visible;
  record(element, std::string("Visible = ") + (visible ? "True" : "False"));
}

void HeadlessSurface::setText(Element element, const std::string& text) {
  mutableState(element).text = text;
  record(element, "Text = " + text);
}

std::string HeadlessSurface::text(Element element) const {
  const ElementState& current = state(element);
  Kind kind = designOf(element).kind;
  // For list and combo boxes the text field is not consulted: whatever setText stored there, the
  // answer comes from the current item.
  if (kind != Kind::ListBox && kind != Kind::ComboBox) return current.text;
  if (current.listIndex < 0) return {};
  return current.items[static_cast<std::size_t>(current.listIndex)];
}

void HeadlessSurface::addItem(Element element, const std::string& item) {
  mutableState(element).items.push_back(item);
  record(element, "AddItem " + item);
}

void HeadlessSurface::clear(Element element) {
  mutableState(element).items.clear();
  // The index must go with the items, or text() would read past the end of the emptied list.
  mutableState(element).listIndex = -1;
  record(element, "Clear");
}

bool HeadlessSurface::choose(Element element, int index) {
  ElementState& box = mutableState(element);
  // With three items, 0 to 2 are accepted; -1 is refused, so a choice cannot undo the current
  // item.
  if (!box.visible || index < 0 || static_cast<std::size_t>(index) >= box.items.size()) return false;
  box.listIndex = index;
  record(element, "ListIndex = " + std::to_string(index));
  return true;
}

}  // namespace analyser

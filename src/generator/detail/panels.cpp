/*
 * Turns a panel into an ordered list of element and look pairs, then carries each pair out on the
 * surface. Nothing is remembered between calls, so what the user sees also depends on what earlier
 * panels did to the elements, or to the properties, that the present one leaves alone. That is why
 * the order in which the caller applies panels matters.
 */
#include "generator/detail/panels.h"

#include <initializer_list>
#include <vector>

namespace generator {

namespace {

// on: enabled and visible; off: disabled and invisible; hidden: invisible,
// enabled state kept; shownDisabled: visible but disabled.
enum class Look { on, off, hidden, shownDisabled, offEmptied, loadingCaption };

struct Change {
  Element element;
  Look look;
};

using E = Element;

// Gives the same look to several elements, keeping their order; concat then joins such groups into
// one panel's list.
std::vector<Change> each(std::initializer_list<Element> elements, Look look) {
  std::vector<Change> changes;
  for (Element element : elements) changes.push_back({element, look});
  return changes;
}

std::vector<Change> concat(std::initializer_list<std::vector<Change>> parts) {
  std::vector<Change> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::initializer_list<Element> configurationLabels = {E::Label4, E::Label5, E::Label6, E::Label7};
const std::initializer_list<Element> resultCommands = {E::Command1, E::Command2, E::Command3};

std::vector<Change> changesOf(Panel panel) {
  switch (panel) {
    case Panel::initial:
      // Command4 is only made invisible here and keeps its enabled state, unlike the other
      // commands, which are also disabled.
      return concat({each({E::Label8}, Look::on), each({E::Label3, E::Label1, E::Label2}, Look::off),
                     each(configurationLabels, Look::off), each({E::Check1, E::Check2}, Look::off),
                     each({E::Text1}, Look::offEmptied), each({E::Command5}, Look::off),
                     each({E::Command4}, Look::hidden), each(resultCommands, Look::off)});
    case Panel::loading: return each({E::Label8}, Look::loadingCaption);
    case Panel::leaveInitial: return each({E::Label8}, Look::off);
    case Panel::configuration:
      // Text1 appears but cannot be edited yet: no panel enables it.
      return concat({each(configurationLabels, Look::on), each({E::Check1, E::Check2}, Look::on),
                     each({E::Text1}, Look::shownDisabled), each({E::Command5, E::Command4}, Look::on)});
    case Panel::leaveConfiguration:
      // Hidden rather than off, so the enabled states survive; Text1 keeps whatever state it had
      // when the options were confirmed.
      return concat({each(configurationLabels, Look::hidden),
                     each({E::Check1, E::Check2, E::Text1, E::Command5, E::Command4}, Look::hidden)});
    case Panel::processing: return each({E::Label3}, Look::on);
    case Panel::end:
      // Clears the screen for the panel that follows: result and batchEnd name only what they show
      // and hide nothing themselves, so without this step older elements would stay visible beside
      // theirs.
      return concat({each({E::Label8}, Look::hidden), each({E::Label3}, Look::off),
                     each({E::Label1, E::Label2}, Look::hidden), each(configurationLabels, Look::hidden),
                     each({E::Check1, E::Check2, E::Text1, E::Command5, E::Command4}, Look::hidden),
                     each(resultCommands, Look::hidden)});
    case Panel::result: return concat({each({E::Label1}, Look::on), each(resultCommands, Look::on)});
    case Panel::batchEnd: return each({E::Label2}, Look::on);
  }
  // Reached only by a value outside the enumerators; the empty list then changes nothing.
  return {};
}

void apply(const Change& change, Surface& surface) {
  switch (change.look) {
    case Look::on:
      surface.setEnabled(change.element, true);
      surface.setVisible(change.element, true);
      break;
    // Empties the text, then goes on into off for the disabling and hiding.
    case Look::offEmptied: surface.setText(change.element, ""); [[fallthrough]];
    case Look::off:
      surface.setEnabled(change.element, false);
      surface.setVisible(change.element, false);
      break;
    case Look::hidden: surface.setVisible(change.element, false); break;
    case Look::shownDisabled:
      surface.setVisible(change.element, true);
      surface.setEnabled(change.element, false);
      break;
    // Sets the caption alone, so the element shows only if an earlier panel, such as initial, made
    // it visible.
    case Look::loadingCaption: surface.setCaption(change.element, "Chargement des documents"); break;
  }
  surface.repaint(change.element);
}

}  // namespace

void applyPanel(Panel panel, Surface& surface) {
  for (const Change& change : changesOf(panel)) apply(change, surface);
}

// The loading panel later overwrites the caption of Label8 and no panel puts it back, so
// "Initialisation" returns only through another call of this function.
void setCreationCaptions(Surface& surface) {
  const struct {
    Element element;
    const char* caption;
  } captions[] = {
      {E::Label8, "Initialisation\r\nVeuillez appuyer sur F5"},
      {E::Label3, "Traitement en cours\r\nVeuillez patienter"},
      {E::Label1, "Traitement terminé"},
      {E::Label2, "Traitement terminé\r\nVeuillez fermer cette fenêtre"},
      {E::Label4, "Configuration"},
      {E::Label5, "Sauvegarde massive"},
      {E::Label7, "(Optionnel)répertoire de sauvegarde"},
      {E::Label6, "Impression massive"},
      {E::Command5, "Exécution"},
      {E::Command4, "Annuler"},
      {E::Command1, "Ouvrir sous Word ..."},
      {E::Command2, "Enregistrer sous ..."},
      {E::Command3, "Imprimer ..."},
  };
  for (const auto& c : captions) surface.setCaption(c.element, c.caption);
}

}  // namespace generator

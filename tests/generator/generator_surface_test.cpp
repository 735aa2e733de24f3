/*
 * Checks that panels leave a HeadlessSurface in the expected state, and that simulated user input
 * respects that state. The cycle test applies the panels in sequence to one surface, so each step
 * starts from what the former one left and its checks depend on the order. Helpers turn the two
 * flags of an element into one word and look for a repaint in the surface's change log. The second
 * test needs no panel: it sets single flags itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "generator/detail/panels.h"
#include "generator/headless_surface.h"

using namespace generator;
using E = Element;

namespace {

// "on" enabled and visible, "off" neither, "hidden" invisible but enabled,
// "shown-disabled" visible but disabled.
std::string look(const HeadlessSurface& surface, Element element) {
  const ElementState& s = surface.state(element);
  if (s.enabled && s.visible) return "on";
  if (!s.enabled && !s.visible) return "off";
  // The two flags differ here, so visible alone tells the two mixed states apart.
  return s.visible ? "shown-disabled" : "hidden";
}

bool repainted(const HeadlessSurface& surface, Element element) {
  const auto& changes = surface.changes();
  // The whole entry must match, for example "Check2.Refresh". A hit anywhere in the log counts, so
  // this tells that a repaint happened, not when.
  return std::find(changes.begin(), changes.end(), std::string(elementName(element)) + ".Refresh") != changes.end();
}

}  // namespace

TEST(Panels, FollowTheCycleElementByElement) {
  HeadlessSurface surface;
  setCreationCaptions(surface);
  // Text is typed first so that the empty text expected after Panel::initial is not merely the
  // starting state.
  surface.type(E::Text1, "left over");
  applyPanel(Panel::initial, surface);
  EXPECT_EQ(surface.state(E::Label8).caption, "Initialisation\r\nVeuillez appuyer sur F5");
  EXPECT_EQ(surface.state(E::Text1).text, "");
  for (E e : {E::Label3, E::Label1, E::Label2, E::Label4, E::Label7, E::Check1, E::Check2, E::Text1, E::Command5,
              E::Command1, E::Command3}) {
    EXPECT_EQ(look(surface, e), "off") << elementName(e);
    EXPECT_TRUE(repainted(surface, e)) << elementName(e);
  }
  EXPECT_EQ(look(surface, E::Label8), "on");
  EXPECT_EQ(look(surface, E::Command4), "hidden");

  applyPanel(Panel::loading, surface);
  EXPECT_EQ(surface.state(E::Label8).caption, "Chargement des documents");
  applyPanel(Panel::leaveInitial, surface);
  applyPanel(Panel::configuration, surface);
  EXPECT_EQ(look(surface, E::Label8), "off");
  for (E e : {E::Label4, E::Label5, E::Label6, E::Label7, E::Check1, E::Check2, E::Command5, E::Command4}) {
    EXPECT_EQ(look(surface, e), "on") << elementName(e);
  }
  EXPECT_EQ(look(surface, E::Text1), "shown-disabled");

  applyPanel(Panel::leaveConfiguration, surface);
  EXPECT_EQ(look(surface, E::Check1), "hidden");  // the enabled state is kept
  EXPECT_EQ(look(surface, E::Text1), "off");
  applyPanel(Panel::processing, surface);
  EXPECT_EQ(look(surface, E::Label3), "on");

  applyPanel(Panel::end, surface);
  for (int i = 0; i < elementCount; ++i) EXPECT_FALSE(surface.state(Element(i)).visible) << elementName(Element(i));
  EXPECT_EQ(look(surface, E::Label3), "off");
  applyPanel(Panel::result, surface);
  for (E e : {E::Label1, E::Command1, E::Command2, E::Command3}) EXPECT_EQ(look(surface, e), "on") << elementName(e);
  EXPECT_FALSE(surface.state(E::Label2).visible);
}

TEST(HeadlessSurface, TheUserActsOnlyOnEnabledVisibleElements) {
  HeadlessSurface surface;
  surface.setEnabled(E::Text1, false);
  EXPECT_FALSE(surface.type(E::Text1, "/tmp/out"));
  EXPECT_EQ(surface.text(E::Text1), "");
  surface.setVisible(E::Check1, false);
  EXPECT_FALSE(surface.click(E::Check1));
  // A refused click must also leave the value as it was.
  EXPECT_FALSE(surface.value(E::Check1));

  EXPECT_TRUE(surface.click(E::Check2));
  EXPECT_TRUE(surface.value(E::Check2));
  // A second click toggles the box back, and the log spells the new value as "False".
  EXPECT_TRUE(surface.click(E::Check2));
  EXPECT_FALSE(surface.value(E::Check2));
  EXPECT_EQ(surface.changes().back(), "Check2.Value = False");
}

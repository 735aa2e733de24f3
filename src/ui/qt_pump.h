// Lets the platform's message pump deliver Qt's events too, so that a wait
// that pumps (a batch waiting for its options) also lets the user's clicks
// through. Call once, on the thread of the QApplication, after creating it.
#pragma once

namespace ui {

void pumpQtEvents();

}  // namespace ui

// Qt's event loop and the platform's message pump, each delivering the
// other's events.

// Lets the platform's message pump deliver Qt's events too, so that a wait
// that pumps (a batch waiting for its options) also lets the user's clicks
// through. Call once, on the thread of the QApplication, after creating it.
#pragma once

namespace ui {

void pumpQtEvents();

// The other way round: Qt's event loop delivers the platform's posted
// messages (a background transfer's state events) every few milliseconds,
// in modal loops too. A pump already running is not entered again. Call
// once, on the thread of the QApplication, after creating it.
void deliverPlatformMessages();

}  // namespace ui

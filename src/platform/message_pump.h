// The owner thread's queue of pending messages, and the millisecond sleep.
//
// Worker threads post work; it runs only when the owner thread pumps, so
// callbacks such as transfer state events always run on the owner's thread,
// inside a wait that pumps.
#pragma once

#include <functional>

namespace platform {

// Queues `message` for the owner thread. Safe from any thread.
void postMessage(std::function<void()> message);

// Runs every message pending now, on the calling thread; messages they post
// wait for the next pump. Then lets each pump source (addPumpSource) deliver
// its own pending events. Returns how many messages ran.
int pumpMessages();

// Another queue that every pump drains after the posted messages, such as a
// window system's events, so that a wait that pumps also lets a screen's
// clicks through. Call from the owner thread, before pumping.
void addPumpSource(std::function<void()> source);

// Blocks the calling thread for `milliseconds`.
void sleepMilliseconds(int milliseconds);

}  // namespace platform

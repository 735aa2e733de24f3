// The hourglass of a control: Qt's wait cursor over the whole application
// while it is set. Setting it twice, or clearing it twice, changes nothing.
// Runs on the thread of the QApplication.
#pragma once

namespace ui {

class WaitCursor {
 public:
  WaitCursor() = default;
  // A wait cursor still set is taken away.
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  void set(bool waiting);
  bool waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
};

}  // namespace ui

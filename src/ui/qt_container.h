// The page that holds a control on a Qt screen: the hourglass as Qt's wait
// cursor, a repaint of the control's widget, and the names of the persisted
// properties changed since the container last saved them. Runs on the
// thread of the QApplication.
#pragma once

#include <set>
#include <string>

#include "platform/container.h"
#include "ui/wait_cursor.h"

class QWidget;

namespace ui {

class QtContainer : public platform::Container {
 public:
  // `control` is the control's widget (not owned); it must outlive this.
  explicit QtContainer(QWidget& control) : control_(control) {}

  void PropertyChanged(const std::string& name) override { changed_.insert(name); }
  void setMousePointer(platform::MousePointer pointer) override {
    cursor_.set(pointer == platform::MousePointer::Hourglass);
  }
  void Refresh() override;

  bool waiting() const { return cursor_.waiting(); }
  const std::set<std::string>& changedProperties() const { return changed_; }

 private:
  QWidget& control_;
  WaitCursor cursor_;
  std::set<std::string> changed_;
};

}  // namespace ui

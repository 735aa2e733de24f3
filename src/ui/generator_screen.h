// The generator control's screen: a widget at the control's design size
// (3150 by 3015 twips) holding its sixteen elements at their design
// positions. It draws what the control core applies through the Surface
// interface; the user's clicks run the control's handlers. Runs on the
// thread of the QApplication.
#pragma once

#include <QWidget>
#include <array>

#include "generator/surface.h"

namespace generator {
class ValueReaderActiveX;
}

namespace ui {

class GeneratorScreen : public QWidget, public generator::Surface {
  Q_OBJECT

 public:
  explicit GeneratorScreen(QWidget* parent = nullptr);

  // The widget's own members, beside the Surface's per element.
  using QWidget::repaint;
  using QWidget::setEnabled;
  using QWidget::setVisible;

  // The control whose handlers the user's clicks run (not owned); clicks
  // before do nothing.
  void attach(generator::ValueReaderActiveX& control) { control_ = &control; }

  void setCaption(generator::Element element, const std::string& caption) override;
  void setEnabled(generator::Element element, bool enabled) override;
  void setVisible(generator::Element element, bool visible) override;
  void setText(generator::Element element, const std::string& text) override;
  std::string text(generator::Element element) const override;
  bool value(generator::Element element) const override;
  void repaint(generator::Element element) override;

  QWidget& widget(generator::Element element) const { return *widgets_[index(element)]; }
  // Enabled and not hidden: a user can reach it.
  bool usable(generator::Element element) const;
  // The user's click done by a program: a check box toggles; the caller
  // runs the handler. False, changing nothing, when not usable.
  bool press(generator::Element element);
  // Typing over the text box; false when not usable.
  bool type(generator::Element element, const std::string& text);

 private:
  static std::size_t index(generator::Element element) { return static_cast<std::size_t>(element); }
  void clicked(generator::Element element);

  std::array<QWidget*, generator::elementCount> widgets_{};
  generator::ValueReaderActiveX* control_ = nullptr;
};

}  // namespace ui

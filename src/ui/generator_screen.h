// The generator control's screen: a widget at the control's design size
// (3150 by 3015 twips) holding its sixteen elements at their design
// positions. It draws what the control core applies through the Surface
// interface; the user's clicks run the control's handlers. Runs on the
// thread of the QApplication.
#pragma once

#include <QWidget>
#include <array>

#include "generator/surface.h"

class QLabel;
class QPlainTextEdit;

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

  // The container's lines, beside the control's elements: a batch's count
  // under the processing panel's two lines, shown with that panel; a
  // batch's summary under the batch end panel's, read-only and scrollable.
  void setProgress(const std::string& line);
  void setSummary(const std::string& text);
  QLabel& progress() const { return *progress_; }
  QPlainTextEdit& summary() const { return *summary_; }

 private:
  static std::size_t index(generator::Element element) { return static_cast<std::size_t>(element); }
  void clicked(generator::Element element);

  std::array<QWidget*, generator::elementCount> widgets_{};
  QLabel* progress_;
  QPlainTextEdit* summary_;
  generator::ValueReaderActiveX* control_ = nullptr;
};

}  // namespace ui

// The analyser control's screen: a widget at the control's design size
// (10875 by 7470 twips) holding its eleven elements at their design
// positions, in their tab order, and drawing its eleven lines. It shows
// what the control applies through the Surface interface; the user's
// clicks run the control's handlers. Runs on the thread of the
// QApplication.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "analyser/surface.h"

namespace analyser {
class vezezivaz;
}

namespace ui {

class AnalyserScreen : public QWidget, public analyser::Surface {
  Q_OBJECT

 public:
  explicit AnalyserScreen(QWidget* parent = nullptr);

  using QWidget::setVisible;

  // The control whose handlers the user's clicks run (not owned); clicks
  // before do nothing.
  void attach(analyser::vezezivaz& control) { control_ = &control; }
  // Runs each time the screen is displayed by the program (not when the
  // window system shows it again), once the screen is drawn.
  void onDisplay(std::function<void()> display) { display_ = std::move(display); }

  void setVisible(analyser::Element element, bool visible) override;
  bool visible(analyser::Element element) const override;
  void setText(analyser::Element element, const std::string& text) override;
  std::string text(analyser::Element element) const override;
  void addItem(analyser::Element element, const std::string& item) override;
  void clear(analyser::Element element) override;
  std::vector<std::string> items(analyser::Element element) const override;

  QWidget& widget(analyser::Element element) const { return *widgets_[index(element)]; }
  // The eleven lines at the screen's DPI.
  std::vector<QLine> lines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  static std::size_t index(analyser::Element element) { return static_cast<std::size_t>(element); }
  void build(const analyser::ElementDesign& design);
  void connectClicks();

  std::array<QWidget*, analyser::elementCount> widgets_{};
  analyser::vezezivaz* control_ = nullptr;
  std::function<void()> display_;
};

}  // namespace ui

// Answering the modal dialogs a screen opens, as the user would: queued
// before the code that opens them, run once the dialog is shown.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// What a message box showed.
struct SeenBox {
  std::string text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Waits for a modal widget of type `Dialog`, then hands it to `act`.
template <class Dialog>
void whenModal(std::function<void(Dialog&)> act) {
  auto timer = new QTimer(QCoreApplication::instance());  // so that it never outlives the application
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

// Clicks `button` of the next message box and keeps what it showed.
inline std::shared_ptr<SeenBox> answerBox(QMessageBox::StandardButton button) {
  auto seen = std::make_shared<SeenBox>();
  whenModal<QMessageBox>([seen, button](QMessageBox& box) {
    seen->text = box.text().toStdString();
    seen->title = box.windowTitle().toStdString();
    seen->icon = box.icon();
    seen->buttons = box.standardButtons();
    box.button(button)->click();
  });
  return seen;
}

// Clicks `button` of every message box from now on, keeping what each
// showed in order, until the returned list is let go.
inline std::shared_ptr<std::vector<SeenBox>> answerEveryBox(QMessageBox::StandardButton button) {
  auto seen = std::make_shared<std::vector<SeenBox>>();
  auto timer = new QTimer(QCoreApplication::instance());  // so that it never outlives the application
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, button, watched = std::weak_ptr(seen)] {
    const auto kept = watched.lock();
    if (!kept) return timer->deleteLater();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    kept->push_back({box->text().toStdString(), box->windowTitle().toStdString(), box->icon(), box->standardButtons()});
    box->button(button)->click();
  });
  timer->start();
  return seen;
}

}  // namespace uitest

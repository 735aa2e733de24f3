// Modal message boxes. Every report of the system goes through one
// `MessageBox`; hosts choose where boxes appear (standard error, a recording
// for tests, a window).
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class Buttons { OK, OKCancel, YesNo };
enum class Icon { None, Exclamation, Information, Question, Critical };
enum class Answer { OK, Cancel, Yes, No };

struct Message {
  std::string text;
  Buttons buttons = Buttons::OK;
  Icon icon = Icon::None;
  std::string title;
};

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows the box and returns the button chosen.
  virtual Answer show(const Message& message) = 0;
};

// Writes each box to standard error ("title: text") and answers as a user
// who accepts: OK, or Yes for a question.
class ConsoleMessageBox : public MessageBox {
 public:
  Answer show(const Message& message) override;
};

// Counts the boxes shown through it, passing them on to `inner`, which it
// does not own; hosts use it for "exit status 1 when a box was shown".
class CountingMessageBox : public MessageBox {
 public:
  explicit CountingMessageBox(MessageBox& inner) : inner_(inner) {}
  Answer show(const Message& message) override;
  // Every box shown.
  int count() const { return count_; }
  // The boxes that report something: all but the questions (Yes / No) that
  // a host answers itself.
  int reports() const { return reports_; }

 private:
  MessageBox& inner_;
  int count_ = 0;
  int reports_ = 0;
};

}  // namespace platform

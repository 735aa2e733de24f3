// The message box of tests: keeps every box shown and answers from a queue
// (then as a user who accepts: OK, or Yes for a question).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace testsupport {

class RecordingMessageBox : public platform::MessageBox {
 public:
  platform::Answer show(const platform::Message& message) override {
    messages_.push_back(message);
    if (answers_.empty())
      return message.buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::OK;
    const platform::Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void answerNext(platform::Answer answer) { answers_.push_back(answer); }

  const std::vector<platform::Message>& messages() const { return messages_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const auto& message : messages_) texts.push_back(message.text);
    return texts;
  }
  void clear() { messages_.clear(); }

 private:
  std::vector<platform::Message> messages_;
  std::deque<platform::Answer> answers_;
};

}  // namespace testsupport

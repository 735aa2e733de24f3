#include "platform/message_box.h"

#include <cstdio>

namespace platform {

Answer ConsoleMessageBox::show(const Message& message) {
  std::string line = message.title.empty() ? message.text : message.title + ": " + message.text;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::OK;
}

Answer RecordingMessageBox::show(const Message& message) {
  messages_.push_back(message);
  if (!answers_.empty()) {
    Answer answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  }
  return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::OK;
}

std::vector<std::string> RecordingMessageBox::texts() const {
  std::vector<std::string> texts;
  for (const auto& message : messages_) texts.push_back(message.text);
  return texts;
}

Answer CountingMessageBox::show(const Message& message) {
  ++count_;
  if (message.buttons != Buttons::YesNo) ++reports_;
  return inner_.show(message);
}

}  // namespace platform

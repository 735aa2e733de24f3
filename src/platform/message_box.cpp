#include "platform/message_box.h"

#include <cstdio>

namespace platform {

Answer ConsoleMessageBox::show(const Message& message) {
  std::string line = message.title.empty() ? message.text : message.title + ": " + message.text;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::OK;
}

Answer CountingMessageBox::show(const Message& message) {
  ++count_;
  if (message.buttons != Buttons::YesNo) ++reports_;
  return inner_.show(message);
}

}  // namespace platform

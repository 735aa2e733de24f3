#include "platform/line_splitter.h"

#include <cstring>

namespace platform {

void LineSplitter::feed(std::string_view bytes, const Deliver& deliver) {
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) {
      take(bytes);
      return;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    take(bytes.substr(0, length));
    endLine(deliver);
    bytes.remove_prefix(length + 1);
  }
}

void LineSplitter::finish(const Deliver& deliver) {
  if (started_) endLine(deliver);
}

void LineSplitter::take(std::string_view part) {
  if (part.empty()) return;
  started_ = true;
  if (overlong_) return;
  if (pending_.size() + part.size() > maxLineBytes_) {
    overlong_ = true;
    std::string().swap(pending_);  // the memory goes too
    return;
  }
  pending_.append(part);
}

void LineSplitter::endLine(const Deliver& deliver) {
  Line line{std::move(pending_), overlong_};
  pending_.clear();
  overlong_ = false;
  started_ = false;
  deliver(std::move(line));
}

}  // namespace platform

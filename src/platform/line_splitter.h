// A byte stream cut into lines ("\n" ends one), in time linear in its
// length: every byte is looked at once, however the stream is chunked.
// Memory stays within the longest line allowed: a longer line is dropped
// as it comes and reported as overlong once its end arrives.
//
//   LineSplitter lines(16 << 20);
//   while (read(chunk)) lines.feed(chunk, deliver);
//   lines.finish(deliver);
//
// One splitter belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class LineSplitter {
 public:
  struct Line {
    std::string text;       // without its "\n"; empty when overlong
    bool overlong = false;  // longer than the limit: its text was dropped
  };
  using Deliver = std::function<void(Line line)>;

  // Lines of up to `maxLineBytes` bytes (the "\n" not counted) are kept.
  explicit LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

  // Takes the next bytes of the stream; `deliver` receives each line they
  // complete, in order.
  void feed(std::string_view bytes, const Deliver& deliver);
  // End of the stream: the last line, when it has no "\n", is delivered.
  void finish(const Deliver& deliver);

 private:
  void take(std::string_view part);
  void endLine(const Deliver& deliver);

  std::size_t maxLineBytes_;
  std::string pending_;    // the line being read
  bool overlong_ = false;  // the line being read is past the limit
  bool started_ = false;   // some byte of the line being read has come
};

}  // namespace platform

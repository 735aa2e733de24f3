// Where "Ouvrir sous Word ..." shows the generated document: the user's
// word processor, the desktop's handler for the file.
#pragma once

#include <string>

namespace generator {

class DocumentViewer {
 public:
  virtual ~DocumentViewer() = default;
  // Opens the document `path` in the user's word processor and returns once
  // it has been handed over. Throws platform::Failure 4198 when the desktop
  // could not open it.
  virtual void open(const std::string& path) = 0;
};

// Hands the file to xdg-open, the desktop's opener, and waits for its
// answer (xdg-open returns once the handler is started).
class XdgOpenViewer : public DocumentViewer {
 public:
  void open(const std::string& path) override;
};

// 4198 "Command failed", the desktop's refusal.
[[noreturn]] void openingFailed(const std::string& path);

}  // namespace generator

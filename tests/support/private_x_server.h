// An X server of the test's own (Xvfb on a free display number, no TCP),
// for programs whose windows a test acts on as a user or a window manager
// would. Construction fails, naming the cause, when Xvfb cannot start, so a
// test that needs it fails rather than skips. Not thread-safe; one object
// per test.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class PrivateXServer {
 public:
  PrivateXServer();
  // Stops the server.
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

  // Asks the top-level window titled `title` to close, as a window
  // manager's close button does (WM_DELETE_WINDOW); false when no such
  // window is mapped.
  bool closeWindow(const std::string& title) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testsupport

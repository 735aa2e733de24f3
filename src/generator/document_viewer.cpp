#include "generator/document_viewer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/failure.h"

extern char** environ;

namespace generator {

void openingFailed(const std::string& path) {
  throw platform::Failure(4198, "Command failed: no application opened " + path);
}

void XdgOpenViewer::open(const std::string& path) {
  // Without a shell, so that no file name can change what runs.
  std::vector<std::string> args = {"xdg-open", path};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) openingFailed(path);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) openingFailed(path);
}

}  // namespace generator

/*
 * Starts a program with the caller's environment, blocks until it ends and reduces the outcome to
 * one number.
 */
#include "platform/run_program.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

int runProgram(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  // posix_spawnp takes non-const char pointers, so they point into this copy, which must outlive
  // the call.
  std::vector<std::string> words = args;
  std::vector<char*> argv = argumentPointers(words);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A child killed by a signal has no exit status and gives -1.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<char*> argumentPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace platform

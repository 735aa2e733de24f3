// Running another program to its end, as the desktop's tools are run
// (xdg-open, xdg-mime): found on PATH, its arguments given apart and never
// through a shell, so that no file name or URL can change what runs.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs `args` (the program, then its arguments) and waits for it: its exit
// status, or -1 when it could not be started or did not exit.
int runProgram(const std::vector<std::string>& args);

// The argv (or envp) form of `texts` for exec and posix_spawn: a pointer to
// each text's characters, then a null pointer. The pointers stay valid while
// `texts` is neither changed nor destroyed.
std::vector<char*> argumentPointers(std::vector<std::string>& texts);

}  // namespace platform

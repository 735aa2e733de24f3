// Starting the office program for one conversion run, and waiting for it
// with a time limit. See office_converter.h for why it runs as it does.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace word::detail {

// `program` itself when it holds a "/", else the first executable file of
// that name on PATH; throws failure 53 naming the program when there is none.
std::string findProgram(const std::string& program);

struct OfficeRun {
  std::string program;                   // a path, as findProgram gives it
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // the whole environment, NAME=VALUE
  std::string folder;                    // working folder; holds the message file
  std::chrono::steady_clock::duration limit;
};

struct OfficeEnd {
  bool timedOut = false;
  int status = 0;        // waitpid's status when it ended by itself
  std::string messages;  // what the office wrote to its standard error
};

// Runs the office in a process group and network namespace of its own and
// waits for it, killing the whole group once `limit` has passed. Throws
// failure 53 when the program cannot be executed.
OfficeEnd runOffice(const OfficeRun& run);

}  // namespace word::detail

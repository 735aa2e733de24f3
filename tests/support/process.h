// Running programs in tests: one that runs to its end with its outputs
// captured, and one that keeps running (a server) until it is terminated.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out, err;
  std::vector<std::string> outLines() const;
};

// `text` quoted for the shell, as one word.
std::string shellQuoted(const std::string& text);

// Runs `program` with `args` (each one word, nothing interpreted) in `cwd`
// (this process's folder when empty), `input` on its standard input, with
// the "NAME=value" entries of `environment` added to this process's
// environment.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& cwd = {}, const std::vector<std::string>& environment = {},
                   const std::string& input = {});

// A program started with `args`, its standard output read through a pipe;
// terminated (SIGTERM) and waited for when the object goes.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& args);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The next line the program prints, without its "\n"; empty at the end.
  std::string readLine();
  // Whether readLine would return at once: output (or the end) is waiting.
  bool hasOutput() const;
  // Sends SIGTERM and waits: the exit status, -1 when it did not exit.
  int terminate();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace testsupport

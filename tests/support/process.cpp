/*
 * Runs programs in two ways: through the shell, with input and outputs kept in files of a
 * temporary folder, or spawned directly with standard output on a pipe that is read while the
 * program runs. The first builds one command line in which shellQuoted keeps each outside word
 * whole; the second owns a child process and a descriptor, which the destructor releases.
 */
#include "process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "docx_builder.h"

extern char** environ;

namespace testsupport {

std::vector<std::string> Outcome::outLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Outcome runProgram(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& cwd,
                   const std::vector<std::string>& environment, const std::string& input) {
  TempDir capture;
  writeFile(capture / "in", input);
  std::string command = cwd.empty() ? std::string() : "cd " + shellQuoted(cwd.string()) + " && ";
  command += "env";
  for (const auto& variable : environment) command += " " + shellQuoted(variable);
  command += " " + shellQuoted(program);
  for (const auto& arg : args) command += " " + shellQuoted(arg);
  command += " >" + shellQuoted((capture / "out").string()) + " 2>" + shellQuoted((capture / "err").string()) + " <" +
             shellQuoted((capture / "in").string());
  Outcome outcome;
  const int raw = std::system(command.c_str());
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = readFile(capture / "out");
  outcome.err = readFile(capture / "err");
  return outcome;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("no pipe for " + program);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // argv points into these strings, so words must not change once the pointers are taken.
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int started = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  out_ = pipeFds[0];
  if (started != 0) {
    ::close(out_);
    throw std::runtime_error(program + " not started");
  }
}

RunningProgram::~RunningProgram() {
  terminate();
  ::close(out_);
}

std::string RunningProgram::readLine() {
  std::string line;
  char c;
  while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// The zero timeout makes poll return immediately; a hang-up counts as ready too, which is how the
// end of the output shows.
bool RunningProgram::hasOutput() const {
  pollfd ready{out_, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

// pid_ becomes -1 after the wait, so the destructor's call after an explicit one signals nothing.
// A program killed by the SIGTERM itself also gives -1.
int RunningProgram::terminate() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport

// Running the built programs in tests: with their output captured,
// and the reference value server on a free loopback port.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docx_builder.h"

extern char** environ;

namespace appstest {

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

inline std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the program `binary` with `args` in `cwd`, with the environment given
// as "NAME=value" words in front, and `input` on its standard input.
inline Outcome program(const std::string& binary, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const std::vector<std::string>& environment = {},
                       const std::string& input = {}) {
  testsupport::TempDir capture;
  testsupport::writeFile(capture / "in", input);
  std::string command = "cd " + quoted(cwd.string()) + " && env";
  for (const auto& variable : environment) command += " " + quoted(variable);
  command += " " + quoted(binary);
  for (const auto& arg : args) command += " " + quoted(arg);
  command += " <" + quoted((capture / "in").string());
  command += " >" + quoted((capture / "out").string()) + " 2>" + quoted((capture / "err").string());
  Outcome outcome;
  int raw = std::system(command.c_str());
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = testsupport::readFile(capture / "out");
  outcome.err = testsupport::readFile(capture / "err");
  return outcome;
}

inline Outcome talvero(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const std::vector<std::string>& environment = {}, const std::string& input = {}) {
  return program(TALVERO_BINARY, args, cwd, environment, input);
}

// talvero-server on the demo data, on a free port of 127.0.0.1.
class DemoServerProcess {
 public:
  DemoServerProcess() {
    const std::string db = (data_ / "demo.db").string();
    std::string init = quoted(TALVERO_SERVER_BINARY) + " --init-demo " + quoted(db) + " >/dev/null";
    if (std::system(init.c_str()) != 0) throw std::runtime_error("no demo database");
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args = {TALVERO_SERVER_BINARY, "--db", db, "--port", "0"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, TALVERO_SERVER_BINARY, &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("server not started");
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string line;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(pipeFds[0]);
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("on (http://\\S+) "))) throw std::runtime_error(line);
    url_ = match[1];
  }
  ~DemoServerProcess() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  const std::string& url() const { return url_; }

 private:
  testsupport::TempDir data_;
  pid_t pid_ = -1;
  std::string url_;
};

inline const char* const orderTemplate = "0000000000000001";
inline std::string orderId(int k) {
  char text[17];
  std::snprintf(text, sizeof text, "%016d", 121 + k);
  return text;
}
inline std::string orderNumber(int k) { return "CMD-2024-" + std::to_string(121 + k); }

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace appstest

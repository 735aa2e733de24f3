// The generator's screen under a private X server (Xvfb): how long the
// screen takes to appear, and what showing it costs a single run.
//
//  - first paint: from the start of `talvero host --gui` to its "ready" line,
//    which the control raises once its screen has been shown and painted
//    (the same start as `talvero generate --gui`: the QApplication, the
//    screen, the synchronous first paint, then the control's display);
//  - a single run (download, Start, finTraitement against the reference
//    server) with the screen, against the same run headless;
//  - what the screen alone costs: a session without lines, with the screen
//    and without (the start of Qt and its X connection, the first paint).
//
// Each figure is the median of RUNS runs (default 9).
//   bench_ui_screen [RUNS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "docx_builder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A child with pipes on its standard input and output.
class Child {
 public:
  Child(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment, bool keepStdin) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      throw std::runtime_error("not started: " + args[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (!keepStdin) closeInput();
  }
  ~Child() {
    closeInput();
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      wait();
    }
    ::close(out_);
  }
  void write(const std::string& text) {
    if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("write");
  }
  void closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  std::string readLine() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

// Xvfb on a free display number, chosen by the server itself.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    int number[2];
    if (::pipe(number) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, number[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("Xvfb not started");
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(number[1]);
    std::string digits;
    char c;
    while (::read(number[0], &c, 1) == 1 && c != '\n') digits += c;
    ::close(number[0]);
    if (digits.empty()) throw std::runtime_error("Xvfb gave no display");
    display_ = ":" + digits;
  }
  ~PrivateDisplay() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::string singleRunScript(const std::string& host) {
  return "{\"set\": \"host\", \"value\": \"" + host +
         "\"}\n"
         "{\"set\": \"objectType\", \"value\": \"Order\"}\n"
         "{\"set\": \"oid\", \"value\": \"0000000000000121\"}\n"
         "{\"call\": \"download\", \"args\": [\"0000000000000001\"]}\n"
         "{\"call\": \"Start\"}\n"
         "{\"call\": \"finTraitement\"}\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  testsupport::TempDir data, temp;
  const std::string db = (data / "demo.db").string();
  Child init({TALVERO_SERVER_BINARY, "--init-demo", db}, {}, false);
  init.wait();
  Child server({TALVERO_SERVER_BINARY, "--db", db, "--port", "0"}, {}, false);
  std::smatch match;
  const std::string banner = server.readLine();
  if (!std::regex_search(banner, match, std::regex("on (http://\\S+) "))) {
    std::fprintf(stderr, "no server: %s\n", banner.c_str());
    return 1;
  }
  const std::string host = match[1];
  PrivateDisplay display;
  const std::vector<std::string> gui = {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
                                        "TEMP=" + temp.path().string()};
  const std::vector<std::string> headless = {"TEMP=" + temp.path().string()};

  std::vector<double> paint, withScreen, without, emptyWithScreen, emptyWithout;
  for (int k = 0; k < runs; ++k) {
    const Clock::time_point start = Clock::now();
    Child shown({TALVERO_BINARY, "host", "--gui"}, gui, true);
    const std::string first = shown.readLine();
    paint.push_back(milliseconds(Clock::now() - start));
    if (first != "{\"event\": \"ready\"}") {
      std::fprintf(stderr, "unexpected first line: %s\n", first.c_str());
      return 1;
    }
    shown.closeInput();
    shown.wait();
  }
  for (int k = 0; k < runs; ++k) {
    for (bool screen : {false, true}) {
      const Clock::time_point start = Clock::now();
      Child empty(screen ? std::vector<std::string>{TALVERO_BINARY, "host", "--gui"}
                         : std::vector<std::string>{TALVERO_BINARY, "host"},
                  screen ? gui : headless, false);
      empty.wait();
      (screen ? emptyWithScreen : emptyWithout).push_back(milliseconds(Clock::now() - start));
    }
  }
  for (int k = 0; k < runs; ++k) {
    for (bool screen : {false, true}) {
      const Clock::time_point start = Clock::now();
      std::vector<std::string> args = {TALVERO_BINARY, "host"};
      if (screen) args.push_back("--gui");
      Child run(args, screen ? gui : headless, true);
      run.write(singleRunScript(host));
      run.closeInput();
      const int status = run.wait();
      (screen ? withScreen : without).push_back(milliseconds(Clock::now() - start));
      if (status != 0) {
        std::fprintf(stderr, "a single run failed (status %d)\n", status);
        return 1;
      }
    }
  }
  const double paintMs = median(paint);
  const double ratio = median(withScreen) / median(without);
  std::printf("screen to first paint (talvero host --gui start to ready, Xvfb): %.1f ms (target 300 ms): %s\n", paintMs,
              paintMs <= 300 ? "met" : "missed");
  std::printf("single run with the screen %.1f ms, headless %.1f ms: ratio %.2f (target <= 1.20): %s\n",
              median(withScreen), median(without), ratio, ratio <= 1.2 ? "met" : "missed");
  std::printf("the screen's own cost: a session without lines takes %.1f ms with it, %.1f ms without\n",
              median(emptyWithScreen), median(emptyWithout));
  return 0;
}

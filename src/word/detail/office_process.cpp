/*
 * Finds the office program and runs it once as a supervised child. runOffice prepares arguments,
 * message file and pipe before it forks, so that the child has little left to do but redirect its
 * descriptors and execute. The pipe tells the parent whether execve succeeded: an error number
 * arrives on failure, end of file on success. After that the parent polls until the child ends or
 * the time limit passes, kills what remains of the process group and returns the messages with the
 * outcome.
 */
#include "word/detail/office_process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/failure.h"
#include "platform/run_program.h"
#include "platform/temp_files.h"

namespace word::detail {

namespace {

platform::Failure officeMissing(const std::string& program, const std::string& cause) {
  return platform::errors::fileNotFound(program + ": LibreOffice is not installed or cannot be started, " + cause);
}

// stat comes with access because folders usually carry the execute bit as well; S_ISREG keeps them
// out.
bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Between fork and execve only async-signal-safe calls: the parent has threads.
[[noreturn]] void becomeOffice(const OfficeRun& run, char** argv, char** envp, int messages, int nothing,
                               int execReport) {
  ::setpgid(0, 0);
  // A network namespace of its own holds no interface but a closed loopback.
  if (::unshare(CLONE_NEWNET) != 0) ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
  ::dup2(nothing, STDIN_FILENO);
  ::dup2(nothing, STDOUT_FILENO);
  ::dup2(messages, STDERR_FILENO);
  // execve returns only on failure, so the lines below run when either call failed, and errno then
  // belongs to whichever did.
  if (::chdir(run.folder.c_str()) == 0) ::execve(run.program.c_str(), argv, envp);
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(execReport, &error, sizeof error);
  ::_exit(127);
}

// Closes its descriptor on every way out, including the throws in runOffice. Copying is deleted
// because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// True when the child has ended (and is reaped), with its status.
bool reaped(pid_t pid, int options, int& status) {
  // With WNOHANG waitpid gives 0 while the child still runs, which compares unequal to `pid` and
  // so yields false. A wait interrupted by a signal is repeated.
  pid_t ended;
  while ((ended = ::waitpid(pid, &status, options)) < 0 && errno == EINTR) {
  }
  return ended == pid;
}

}  // namespace

std::string findProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    if (!isExecutableFile(program)) throw officeMissing(program, "no such program");
    return program;
  }
  const char* path = std::getenv("PATH");
  // The default list serves an unset PATH; a PATH set to nothing yields no folder at all, and the
  // search fails.
  std::istringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry stands for the current folder: with PATH "/usr/bin::/opt" the candidates for
    // soffice are /usr/bin/soffice, ./soffice and /opt/soffice.
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
  }
  throw officeMissing(program, "not found on PATH");
}

OfficeEnd runOffice(const OfficeRun& run) {
  std::vector<std::string> arguments{run.program};
  arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> environment = run.environment;
  // Built before the fork, since allocating memory in the child of a threaded process could
  // deadlock. Both string vectors must outlive the pointers.
  std::vector<char*> argv = platform::argumentPointers(arguments);
  std::vector<char*> envp = platform::argumentPointers(environment);

  const std::string messagesPath = run.folder + "/messages.txt";
  // O_CLOEXEC keeps the original descriptors out of the office; the copies made by dup2 do not
  // inherit the flag and stay open.
  Descriptor messages(::open(messagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  Descriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
  int report[2];
  if (messages.get() < 0 || nothing.get() < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    throw officeMissing(run.program, std::string("no process could be prepared: ") + std::strerror(errno));
  }
  Descriptor reportRead(report[0]);
  Descriptor reportWrite(report[1]);

  const pid_t pid = ::fork();
  if (pid < 0) throw officeMissing(run.program, std::string("fork failed: ") + std::strerror(errno));
  if (pid == 0) becomeOffice(run, argv.data(), envp.data(), messages.get(), nothing.get(), reportWrite.get());
  ::setpgid(pid, pid);  // also here, so that the group exists before any kill
  // The parent must give up its own write end, or the read below would wait forever after a
  // successful execve.
  reportWrite.reset();

  int execError = 0;
  ssize_t got;
  while ((got = ::read(reportRead.get(), &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  int status = 0;
  // A whole int means that the office never started. The child is exiting by itself, so a blocking
  // wait collects it without a kill.
  if (got == static_cast<ssize_t>(sizeof execError)) {
    reaped(pid, 0, status);
    throw officeMissing(run.program, std::strerror(execError));
  }

  OfficeEnd end;
  const auto deadline = std::chrono::steady_clock::now() + run.limit;
  for (;;) {
    // Asked before the deadline is checked, so an office that ended during the last sleep counts
    // as ended, not as timed out.
    if (reaped(pid, WNOHANG, status)) {
      end.status = status;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      // The status of the killed child is dropped: `end.status` stays 0 after a timeout, so
      // `timedOut` has to be looked at first.
      reaped(pid, 0, status);
      end.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid, SIGKILL);  // anything the office left behind in its group
  end.messages = platform::readFileBytes(messagesPath);
  return end;
}

}  // namespace word::detail

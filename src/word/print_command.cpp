#include "word/print_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/failure.h"
#include "platform/run_program.h"
#include "platform/temp_files.h"
#include "word/detail/program_output.h"

extern char** environ;

namespace word {

namespace {

// Inside the job's folder, beside the document.
const char* const kOutputFile = "output.txt";

platform::Failure commandFailed(const std::string& detail) {
  return platform::Failure(4198, "Command failed (" + detail + ")");
}

// One pass over the argument, so that a replacement is never read again.
std::string fillPlaceholders(const std::string& argument, const std::string& dir, const std::string& title) {
  const std::pair<std::string, std::string> placeholders[] = {
      {"{file}", dir + "/document.docx"}, {"{dir}", dir}, {"{pdf}", dir + "/document.pdf"}, {"{title}", title}};
  std::string filled;
  for (std::size_t at = 0; at < argument.size();) {
    bool replaced = false;
    for (const auto& [name, value] : placeholders) {
      if (argument.compare(at, name.size(), name) == 0) {
        filled += value;
        at += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) filled += argument[at++];
  }
  return filled;
}

// A name beginning with "-" would pass for an option where it stands as an
// argument of its own; "./" + name names the same file.
std::string titleArgument(const std::string& name) { return name.starts_with('-') ? "./" + name : name; }

}  // namespace

PrintCommand::Command PrintCommand::splitArguments(const std::string& line) {
  Command command;
  std::istringstream words(line);
  for (std::string word; words >> word;) command.push_back(word);
  return command;
}

PrintCommand::PrintCommand(std::vector<Command> commands) : commands_(std::move(commands)) {}

PrintCommand::~PrintCommand() {
  for (Job& job : jobs_) {
    int status = 0;
    while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void PrintCommand::submit(const std::string& package, const std::string& name) {
  if (commands_.empty() || commands_.front().empty()) throw commandFailed("no print command");
  Job job{platform::PrivateFolder("talvero-print-"), titleArgument(name)};
  platform::writeNewPrivateFile(job.dir / "document.docx", package);  // a fresh folder of its own
  start(job);
  jobs_.push_back(std::move(job));
}

void PrintCommand::start(Job& job) {
  const Command& command = commands_[job.next++];
  std::vector<std::string> arguments;
  for (const std::string& argument : command)
    arguments.push_back(fillPlaceholders(argument, job.dir.path(), job.title));
  std::vector<char*> argv = platform::argumentPointers(arguments);

  // What the commands print is theirs, not the caller's output: it is kept
  // for the failure's description.
  const std::string output = job.dir / kOutputFile;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int error = posix_spawnp(&job.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error == ENOENT) throw platform::errors::fileNotFound(arguments.front());
  if (error != 0) throw commandFailed(arguments.front() + ": " + std::strerror(error));
}

bool PrintCommand::advance(Job& job, int status) {
  const std::string program = commands_[job.next - 1].front();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string said = detail::shortenedOutput(platform::readFileBytes(job.dir / kOutputFile));
    throw commandFailed(program +
                        (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                           : std::string(" was stopped by a signal")) +
                        (said.empty() ? "" : ": " + said));
  }
  if (job.next == commands_.size()) return true;
  start(job);
  return false;
}

int PrintCommand::pendingJobs() {
  for (std::size_t i = 0; i < jobs_.size();) {
    int status = 0;
    const pid_t ended = waitpid(jobs_[i].pid, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    bool finished = true;
    try {
      finished = ended < 0 || advance(jobs_[i], status);
    } catch (...) {
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
      throw;
    }
    if (finished) {
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return static_cast<int>(jobs_.size());
}

}  // namespace word

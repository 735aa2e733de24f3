/*
 * Turns an entry into one tab-separated line and appends it to the log file. record composes the
 * line before it touches the disk, then makes the folder, locks it, checks the size, rotates and
 * appends, in that order. When the lock cannot be had, it returns without writing or telling the
 * caller. Descriptor objects hold the lock and the log, so both are released on every way out.
 */
#include "platform/activity_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/line_escape.h"
#include "platform/xdg_folders.h"

namespace platform {

namespace {

std::string field(const std::string& text) {
  std::string line = escapeLineBreaks(text);
  for (char& c : line) {
    if (c == '\t') c = ' ';
  }
  return line;
}

std::string utcTime(std::int64_t unixSeconds) {
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  ::gmtime_r(&time, &parts);
  char text[32];
  // Second 0 gives "1970-01-01T00:00:00Z": 20 characters and the closing null, within the 32.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A descriptor closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than it was offered, so the rest is offered again from where it
    // stopped.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

int openLog(const std::string& path) {
  // O_NOFOLLOW makes the open fail when the log's own name is a symbolic link; the entry is then
  // skipped.
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string logLine(const LogEntry& entry, std::int64_t unixSeconds) {
  return utcTime(unixSeconds) + "\t" + field(entry.program) + "\t" + field(entry.objectType) + "\t" +
         field(entry.objectId) + "\t" + field(entry.templateId) + "\t" + field(entry.outcome);
}

ActivityLog::ActivityLog(std::string path, std::uintmax_t limitBytes) : path_(std::move(path)), limit_(limitBytes) {}

ActivityLog ActivityLog::ofUser() { return ActivityLog(userStateHome() + "/talvero/talvero.log"); }

void ActivityLog::record(const LogEntry& entry) const noexcept {
  try {
    const std::string line = logLine(entry, static_cast<std::int64_t>(std::time(nullptr))) + "\n";
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code error;
    // True only when a folder was really made, so one that already exists keeps its mode.
    if (std::filesystem::create_directories(folder, error)) ::chmod(folder.c_str(), 0700);
    // The folder's lock orders the writers and the rotation between them:
    // a writer never appends to a file another one has just moved away.
    const Descriptor lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX) != 0) return;
    struct stat info {};
    // With a limit of 1000, a file of 950 bytes still takes a line of 50, but a line of 51 moves
    // it away first.
    if (::stat(path_.c_str(), &info) == 0 && static_cast<std::uintmax_t>(info.st_size) + line.size() > limit_) {
      std::rename(path_.c_str(), (path_ + ".1").c_str());
    }
    const Descriptor log(openLog(path_));
    if (log.get() >= 0) writeAll(log.get(), line);
  } catch (...) {
    // Out of memory while composing the line: the entry is lost, the work goes on.
  }
}

}  // namespace platform

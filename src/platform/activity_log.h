// The administrator's log: one line for each outcome of a generation (or of
// a batch), so that a clerk's failure can be looked into afterwards.
//
//   ActivityLog::ofUser().record({"talvero", "Order", "0000000000000121",
//                                 "0000000000000001", "ok"});
//
// A line reads, fields separated by a tab:
//   2026-12-19T09:30:00Z  PROGRAM  OBJECT-TYPE  OBJECT-ID  TEMPLATE-ID  OUTCOME
// with the time in UTC. OUTCOME is "ok" or the message the user was shown;
// line breaks in a field are written "\r" and "\n" (line_escape.h) and tabs
// become blanks, so that every entry stays one line. Callers put no document
// contents and no query value other than ids into an entry.
//
// The log is bounded: a line that would take the file past its limit first
// moves it to NAME.1 (replacing the previous one), so that at most twice the
// limit is kept. Several processes may write the same log at once: each
// entry is written whole, under a lock on the log's folder.
//
// Recording never throws and never stops the work it reports on: a log that
// cannot be written is skipped. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct LogEntry {
  std::string program;     // "talvero", "vezezivaz"
  std::string objectType;  // empty when the entry is about no object (a batch's summary)
  std::string objectId;
  std::string templateId;
  std::string outcome;  // "ok", or the message shown
};

class ActivityLog {
 public:
  static constexpr std::uintmax_t kDefaultLimit = std::uintmax_t{1024} * 1024;

  // The log kept in the file `path`, whose folder is created (mode 0700)
  // when missing.
  explicit ActivityLog(std::string path, std::uintmax_t limitBytes = kDefaultLimit);

  // The user's log: $XDG_STATE_HOME/talvero/talvero.log (xdg_folders.h),
  // looked up at each call.
  static ActivityLog ofUser();

  void record(const LogEntry& entry) const noexcept;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::uintmax_t limit_;
};

// The line `entry` is written as at `unixSeconds`, without its line feed.
std::string logLine(const LogEntry& entry, std::int64_t unixSeconds);

}  // namespace platform

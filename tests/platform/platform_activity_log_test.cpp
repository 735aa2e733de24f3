/*
 * Checks a log that writes one tab-separated line for each entry. logLine formats an entry for a
 * given time, and record adds such lines to the file named at construction, where linesOf reads
 * them back. Tests that touch the disk work in a temporary folder of their own, so no log content
 * passes from one to another. They cover creation, rotation, several processes writing at once and
 * a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "platform/activity_log.h"
#include "platform/xdg_folders.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives no lines, so a missing log shows up as a wrong count.
std::vector<std::string> linesOf(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The message carries a line break and a tab, the characters that would split an entry's line or
// its fields if written as they are.
const LogEntry kFailure{"talvero", "Order", "0000000000000121", "0000000000000001",
                        "Erreur dans download : 53 : introuvable\r\nétape\t2"};

TEST(ActivityLog, OneLineAnEntryWithItsFieldsAndUtcTime) {
  // The time is an argument, so the whole line can be compared: 1798000000 falls 356 days and
  // 16000 seconds into 2026, which is 23 December at 04:26:40.
  EXPECT_EQ(logLine({"talvero", "Order", "0000000000000121", "0000000000000001", "ok"}, 1798000000),
            "2026-12-23T04:26:40Z\ttalvero\tOrder\t0000000000000121\t0000000000000001\tok");
  // The message shown stays on its line: its breaks escaped, its tab a blank.
  EXPECT_EQ(logLine(kFailure, 0),
            "1970-01-01T00:00:00Z\ttalvero\tOrder\t0000000000000121\t0000000000000001\t"
            "Erreur dans download : 53 : introuvable\\r\\nétape 2");
}

TEST(ActivityLog, AppendsToAPrivateFileInAFolderItMakes) {
  testsupport::TempDir dir;
  const fs::path path = dir / "state/talvero/talvero.log";
  const ActivityLog log(path.string());
  log.record({"talvero", "Order", "1", "7", "ok"});
  log.record(kFailure);
  const std::vector<std::string> lines = linesOf(path);
  ASSERT_EQ(lines.size(), 2u);
  // record stamps the current time, so the search starts at the tab after it.
  EXPECT_NE(lines[0].find("\ttalvero\tOrder\t1\t7\tok"), std::string::npos);
  EXPECT_NE(lines[1].find("\\r\\nétape 2"), std::string::npos);
  // An exact match: any permission for the group or others fails it.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ActivityLog, RotatesAtItsLimitKeepingOnePreviousFile) {
  testsupport::TempDir dir;
  const fs::path path = dir / "talvero.log";
  // The added byte is the line's newline. The limit below then holds exactly three lines, which
  // works only while the numbers have one digit; an entry numbered 10 would be a byte longer.
  const std::size_t lineBytes = logLine({"talvero", "Order", "1", "7", "ok"}, 0).size() + 1;
  const ActivityLog log(path.string(), 3 * lineBytes);
  for (int i = 1; i <= 8; ++i) log.record({"talvero", "Order", std::to_string(i), "7", "ok"});
  // 1-3, then 4-6 filled the file in turn; 7 and 8 are the current one.
  const std::vector<std::string> current = linesOf(path), previous = linesOf(dir / "talvero.log.1");
  ASSERT_EQ(current.size(), 2u);
  ASSERT_EQ(previous.size(), 3u);
  EXPECT_NE(previous.front().find("\tOrder\t4\t"), std::string::npos);
  EXPECT_NE(current.back().find("\tOrder\t8\t"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "talvero.log.2"));
  EXPECT_LE(fs::file_size(path), 3 * lineBytes);
}

TEST(ActivityLog, WritersOfSeveralProcessesLoseNoLine) {
  testsupport::TempDir dir;
  const fs::path path = dir / "talvero.log";
  const ActivityLog log(path.string());
  constexpr int kProcesses = 4, kEntries = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips destructors and exit handlers: it neither
    // destroys its copy of the temporary folder object nor goes on to run the remaining tests.
    if (child == 0) {
      for (int i = 0; i < kEntries; ++i) log.record({"talvero", "Order", std::to_string(p), "7", "ok"});
      ::_exit(0);
    }
    children.push_back(child);
  }
  // Reading before every child has ended could find too few lines.
  for (pid_t child : children) ::waitpid(child, nullptr, 0);
  const std::vector<std::string> lines = linesOf(path);
  // linesOf reads the current file only, so the 800 lines must also fit under the default limit
  // without a rotation.
  EXPECT_EQ(lines.size(), std::size_t{kProcesses * kEntries});
  for (const std::string& line : lines) ASSERT_NE(line.find("\ttalvero\tOrder\t"), std::string::npos) << line;
}

TEST(ActivityLog, UnwritableLogIsSkippedQuietly) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "file", "x");
  // A regular file stands where the log's folder should be, so creating it fails whatever the
  // user's rights, even for root.
  const ActivityLog log((dir / "file/talvero.log").string());
  log.record(kFailure);  // neither throws nor aborts
  EXPECT_EQ(testsupport::readFile(dir / "file"), "x");
}

}  // namespace

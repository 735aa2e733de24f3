// Writing a whole file so that a reader finds either the old file or the
// new one, never a part: the bytes go to a temporary file in the same
// folder, which is synced and then renamed over the target.
//
// Only a regular file is ever replaced: a device, a FIFO, a symbolic link
// or a folder at the path is refused, before writing and again just before
// the rename. The temporary file (".NAME.XXXXXX") is removed when the write
// fails and on SIGINT and SIGTERM; those that killed writes of the same
// target left behind are removed by the next write. Every call may run on
// any thread; two writes of one target at once end with one of the two.
// The system calls go through write_calls.h.
#pragma once

#include <string>

#include "platform/failure.h"

namespace platform {

enum class FileMode {
  Private,       // 0600
  KeepReplaced,  // the replaced file's mode, else the umask's; 0600 in the temporary directory
};

// A write that failed: 76 when the folder does not exist, 70 when access is
// refused, 75 for anything else. The description is "Path not found (PATH)",
// "Permission denied (PATH)" or "Path/File access error (PATH: CAUSE)";
// cause() names what went wrong ("it is a folder", "No space left on
// device").
class FileWriteFailure : public Failure {
 public:
  FileWriteFailure(std::int32_t number, const std::string& path, std::string cause);
  const std::string& cause() const { return cause_; }

 private:
  std::string cause_;
};

// Writes `bytes` at `path` as above; throws FileWriteFailure, leaving any
// old file as it was and no temporary file behind.
void writeFileAtomically(const std::string& path, const std::string& bytes, FileMode mode);

}  // namespace platform

// The temporary directory, and files written readable by their owner alone.
//
// Temporary files hold business data (templates, value documents) in a
// folder that other users may write to, so they are created with mode 0600
// and never written through a symbolic link planted in their place.
#pragma once

#include <string>

namespace platform {

// TEMP when set and not empty, else TMPDIR when set and not empty, else "/tmp".
std::string temporaryDirectory();

// Writes `bytes` to `path`, replacing any regular file of that name; the file
// ends with mode 0600. Refuses (failure 75) a symbolic link or anything that
// is not a regular file at `path`; a missing folder is failure 76, a refused
// access failure 70.
void writePrivateFile(const std::string& path, const std::string& bytes);

// The bytes of the regular file at `path`: failure 53 when there is none,
// 70 when access is refused, 75 for anything else that cannot be read.
std::string readFileBytes(const std::string& path);

}  // namespace platform

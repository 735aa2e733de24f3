// What a program answers to --version: the project's version and the git
// revision of the sources it was built from. Constant texts; thread-safe.
#pragma once

#include <string>

namespace platform {

const char* projectVersion();  // "0.1"
// "git describe" of the source tree at the build ("2dd4aa6c1f2e",
// "…-dirty" with uncommitted changes), or "unknown" outside a repository.
const char* sourceRevision();

// "PROGRAM VERSION (revision REVISION)\n"; prints nothing else and starts
// nothing.
std::string versionText(const std::string& program);

}  // namespace platform

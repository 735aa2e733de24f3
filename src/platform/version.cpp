#include "platform/version.h"

namespace platform {

std::string versionText(const std::string& program) {
  return program + " " + projectVersion() + " (revision " + sourceRevision() + ")\n";
}

}  // namespace platform

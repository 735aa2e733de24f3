#include "word/detail/legacy_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/temp_files.h"
#include "word/application.h"
#include "word/converter.h"
#include "word/detail/compound_file.h"
#include "word/detail/document_state.h"
#include "word/detail/errors.h"
#include "word/detail/file_kind.h"
#include "word/detail/rtf_check.h"

namespace word::detail {

namespace {

// The first bytes of the file, enough to tell its kind; "" when it cannot
// be read, which the package reader then reports in its own words.
std::string headOf(const std::string& path) {
  std::string head(headBytes, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "?";
  ssize_t got;
  while ((got = ::read(fd, head.data(), head.size())) < 0 && errno == EINTR) {
  }
  ::close(fd);
  head.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return got < 0 ? "?" : head;
}

// `what` names the file's format in the failure ("legacy file").
std::shared_ptr<DocumentState> openConverted(Application* app, const std::string& path, const std::string& what) {
  const platform::PrivateFolder folder("talvero-open-");
  const std::string converted = folder / "converted.docx";
  try {
    app->converter().convert({path, converted, "docx"});
  } catch (const platform::Failure& failure) {
    throw platform::Failure(failure.number(),
                            "The " + what + " " + path + " could not be converted to open it: " + failure.description());
  }
  return std::make_shared<DocumentState>(&app->conventions(), path, platform::readFileBytes(converted));
}

}  // namespace

std::shared_ptr<DocumentState> openAnyFormat(Application* app, const std::string& path) {
  switch (fileKindOf(headOf(path))) {
    case FileKind::empty:
      throw errors::unreadableFile(path, "it is empty");
    case FileKind::compoundFile: {
      const LegacyCheck check = checkLegacyWord(platform::readFileBytes(path));
      if (check.state != LegacyState::readable) throw errors::unreadableFile(path, check.detail);
      return openConverted(app, path, "legacy file");
    }
    case FileKind::rtf:
      if (const std::optional<std::string> damage = rtfDamage(platform::readFileBytes(path))) {
        throw errors::unreadableFile(path, *damage);
      }
      return openConverted(app, path, "legacy file");
    case FileKind::openDocument:
      return openConverted(app, path, "OpenDocument file");
    default:
      return std::make_shared<DocumentState>(&app->conventions(), path);
  }
}

}  // namespace word::detail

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
#include "word/detail/opened_packages.h"
#include "word/detail/package.h"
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

// The .docx bytes of a file the office converts; `what` names its format in
// the failure ("legacy file").
std::string converted(Application* app, const std::string& path, const std::string& what) {
  const platform::PrivateFolder folder("talvero-open-");
  const std::string target = folder / "converted.docx";
  try {
    app->converter().convert({path, target, "docx"});
  } catch (const platform::Failure& failure) {
    throw platform::Failure(
        failure.number(), "The " + what + " " + path + " could not be converted to open it: " + failure.description());
  }
  return platform::readFileBytes(target);
}

// The package bytes of the file at `path`, whatever its format.
std::string packageBytes(Application* app, const std::string& path) {
  switch (fileKindOf(headOf(path))) {
    case FileKind::empty: throw errors::unreadableFile(path, "it is empty");
    case FileKind::compoundFile: {
      const LegacyCheck check = checkLegacyWord(platform::readFileBytes(path));
      if (check.state != LegacyState::readable) throw errors::unreadableFile(path, check.detail);
      return converted(app, path, "legacy file");
    }
    case FileKind::rtf:
      if (const std::optional<std::string> damage = rtfDamage(platform::readFileBytes(path))) {
        throw errors::unreadableFile(path, *damage);
      }
      return converted(app, path, "legacy file");
    case FileKind::openDocument: return converted(app, path, "OpenDocument file");
    default: return readPackageFile(path);
  }
}

}  // namespace

std::shared_ptr<DocumentState> openAnyFormat(Application* app, const std::string& path) {
  const std::optional<FileIdentity> identity = FileIdentity::of(path);
  OpenedPackages& opened = app->openedPackages();
  if (identity) {
    if (const std::string* bytes = opened.find(path, *identity)) {
      return std::make_shared<DocumentState>(&app->conventions(), path, *bytes);
    }
  }
  std::string bytes = packageBytes(app, path);
  auto state = std::make_shared<DocumentState>(&app->conventions(), path, bytes);
  if (identity) opened.keep(path, *identity, std::move(bytes));
  return state;
}

}  // namespace word::detail

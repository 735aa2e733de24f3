#include "word/package_check.h"

#include "platform/failure.h"
#include "platform/temp_files.h"
#include "word/application.h"
#include "word/detail/document_state.h"
#include "word/detail/file_kind.h"
#include "word/document.h"

namespace word {

namespace {

// A legacy or OpenDocument file opens only through a file, and the application's converter;
// the failure names the template, not the file made for it.
void checkLegacy(const std::string& name, detail::FileKind kind, const std::string& bytes) {
  const platform::PrivateFolder folder("talvero-check-");
  const std::string path = folder / ("template" + std::string(detail::extensionOf(kind)));
  platform::writePrivateFile(path, bytes);
  try {
    Application application;
    application.Documents().Open(path)->Close();
  } catch (const platform::Failure& failure) {
    std::string description = failure.description();
    for (std::size_t at; (at = description.find(path)) != std::string::npos;)
      description.replace(at, path.size(), name);
    throw platform::Failure(failure.number(), description);
  }
}

}  // namespace

void checkPackage(const std::string& name, std::string bytes) {
  const detail::FileKind kind = detail::fileKindOf(bytes);
  if (kind == detail::FileKind::compoundFile || kind == detail::FileKind::rtf ||
      kind == detail::FileKind::openDocument) {
    return checkLegacy(name, kind, bytes);
  }
  detail::DocumentState opened(nullptr, name, std::move(bytes));
}

}  // namespace word

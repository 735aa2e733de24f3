#include "word/package_check.h"

#include "word/detail/document_state.h"

namespace word {

void checkPackage(const std::string& name, std::string bytes) {
  detail::DocumentState opened(nullptr, name, std::move(bytes));
}

}  // namespace word

#include "template/detail/curl_library.h"

#include "platform/program_module.h"

namespace templating::detail {

namespace {

template <typename Function>
Function* found(const char* name) {
  return reinterpret_cast<Function*>(platform::libraryFunction(TALVERO_CURL_SONAME, name));
}

#define TALVERO_CURL(name) found<decltype(::curl_##name)>("curl_" #name)

CurlLibrary load() {
  return {TALVERO_CURL(global_init),   TALVERO_CURL(easy_init),    TALVERO_CURL(easy_cleanup),
          TALVERO_CURL(easy_setopt),   TALVERO_CURL(easy_perform), TALVERO_CURL(easy_getinfo),
          TALVERO_CURL(easy_strerror), TALVERO_CURL(slist_append), TALVERO_CURL(slist_free_all),
          TALVERO_CURL(strnequal)};
}

#undef TALVERO_CURL

}  // namespace

const CurlLibrary& libcurl() {
  static const CurlLibrary library = load();
  return library;
}

}  // namespace templating::detail

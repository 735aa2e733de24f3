// The functions of libcurl the transfers call, found when the first
// transfer needs them (platform/program_module.h): the commands that never
// reach a server do not load libcurl and the libraries it brings in.
#pragma once

#include <curl/curl.h>

namespace templating::detail {

struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_strnequal) strnequal;
};

// Loads libcurl at the first call. Throws Failure 53 when it cannot be
// loaded, 91 when it lacks one of the functions; a later call tries again.
// Thread-safe.
const CurlLibrary& libcurl();

}  // namespace templating::detail

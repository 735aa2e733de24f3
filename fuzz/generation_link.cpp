// The talvero: link parser on arbitrary links: it refuses with a failure or
// yields only what a link may set, every name acceptable.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "fuzz_support.h"
#include "generator/generation_link.h"
#include "platform/failure.h"

namespace {

// The rule, restated independently of the parser's own check.
bool safeName(const std::string& name) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
  });
  return !name.empty() && !control && name.find_first_of("/\\") == std::string::npos &&
         name.find("..") == std::string::npos && name.front() != '-';
}

bool safeHost(const std::string& host) {
  std::string scheme = host.substr(0, host.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (scheme == "http" || scheme == "https") &&
         std::none_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzzing::bytesOf(data, size);
  try {
    const generator::GenerationLink link = generator::parseGenerationLink(text);
    bool sound = safeName(link.type) && safeName(link.templateId) && !link.oids.empty();
    for (const std::string& oid : link.oids) sound = sound && safeName(oid);
    if (link.host) sound = sound && safeHost(*link.host);
    if (!sound) std::abort();
  } catch (const platform::Failure&) {
    // A refused link.
  }
  return 0;
}

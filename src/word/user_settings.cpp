#include "word/user_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace word {
namespace {

// The full name of the account running the program: the first field of its
// GECOS entry, or its login name.
std::string accountFullName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  std::string gecos = found->pw_gecos ? found->pw_gecos : "";
  gecos = gecos.substr(0, gecos.find(','));
  return gecos.empty() ? std::string(found->pw_name) : gecos;
}

// "fr_FR.UTF-8" -> "fr_FR"; "C" and "POSIX" are the English of the US.
std::string localeFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string id(value);
    id = id.substr(0, id.find_first_of(".@"));
    if (id == "C" || id == "POSIX") return "en_US";
    return id;
  }
  return "en_US";
}

std::string systemTimeZone() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  zone->getID(id);
  std::string text;
  id.toUTF8String(text);
  return text.empty() ? "UTC" : text;
}

}  // namespace

UserSettings UserSettings::fromSystem() {
  UserSettings settings;
  settings.userName = accountFullName();
  settings.locale = localeFromEnvironment();
  settings.timeZone = systemTimeZone();
  return settings;
}

}  // namespace word

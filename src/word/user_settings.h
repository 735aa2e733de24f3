// Who updates a document's fields, when and in which locale: the one place
// DATE, TIME, USERNAME and the month and day names of date pictures read.
// Tests set it to a fixed moment and name; a program takes fromSystem().
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace word {

struct UserSettings {
  // The current moment; called once per field update.
  std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
  std::string userName;          // the account's full name
  std::string userInitials;      // empty: the first letter of each word of userName
  std::string locale = "en_US";  // an ICU locale id: month and day names, default date forms
  std::string timeZone = "UTC";  // an IANA zone id: the moment and stored dates shown in local time

  // The system's clock, the account's full name (its login name without
  // one), the locale of LC_ALL, LC_TIME or LANG, and the system's time zone.
  static UserSettings fromSystem();
};

}  // namespace word

// Dates and times as fields show them: Word's date-time pictures (\@) with
// month and day names in the user's locale, read from ICU.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace word::fields {

// A moment as the clock on the wall shows it.
struct CivilTime {
  int year = 1970, month = 1, day = 1;  // month 1 to 12
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 Sunday to 6 Saturday
};

// `moment` in the IANA time zone `timeZone` (UTC when ICU does not know it).
CivilTime civilTime(std::chrono::system_clock::time_point moment, const std::string& timeZone);

// A stored date of the package's properties (W3C date-time: "2000-01-01T10:00:00Z",
// an offset, or no zone), as a moment; none for a text that is not one.
std::optional<std::chrono::system_clock::time_point> readW3cDate(std::string_view text);

// Formats `time` through a picture: d dd (day), ddd dddd (day name), M MM
// (month), MMM MMMM (month name), yy yyyy (year), h hh (12-hour clock), H HH
// (24-hour), m mm (minutes), s ss (seconds), am/pm AM/PM, text in single
// quotes, a character after a back-slash; every other character stands as it is. Names are those of the ICU
// locale `locale` ("fr_FR": "janvier", "lundi").
std::string formatDate(const CivilTime& time, std::string_view picture, const std::string& locale);

// The pictures Word shows a date and a time with when no \@ is given: the
// short forms of the locale's language ("dd/MM/yyyy", "HH:mm" in French,
// "M/d/yyyy", "h:mm am/pm" elsewhere).
std::string defaultDatePicture(const std::string& locale);
std::string defaultTimePicture(const std::string& locale, bool seconds);

}  // namespace word::fields

#include "word/fields/date_picture.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <vector>

namespace word::fields {
namespace {

bool isFrench(const std::string& locale) { return locale.rfind("fr", 0) == 0; }

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The month (1-12) and weekday (0 Sunday) names of a locale, read from ICU
// once per thread and locale: loading them costs far more than a field.
class Names {
 public:
  static const Names& of(const std::string& locale) {
    thread_local std::map<std::string, Names> loaded;
    auto found = loaded.find(locale);
    if (found == loaded.end()) found = loaded.emplace(locale, Names(locale)).first;
    return found->second;
  }

  std::string month(int month, bool wide) const {
    const auto& names = wide ? months_ : shortMonths_;
    return month >= 1 && static_cast<std::size_t>(month) <= names.size() ? names[static_cast<std::size_t>(month - 1)]
                                                                         : std::to_string(month);
  }

  std::string weekday(int weekday, bool wide) const {
    const auto& names = wide ? weekdays_ : shortWeekdays_;
    return weekday >= 0 && static_cast<std::size_t>(weekday) < names.size() ? names[static_cast<std::size_t>(weekday)]
                                                                            : std::string();
  }

 private:
  explicit Names(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status)) return;
    using Symbols = icu::DateFormatSymbols;
    int32_t count = 0;
    const icu::UnicodeString* names = symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
    for (int32_t i = 0; i < count; ++i) months_.push_back(utf8(names[i]));
    names = symbols.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    for (int32_t i = 0; i < count; ++i) shortMonths_.push_back(utf8(names[i]));
    // ICU counts weekdays from 1 (Sunday); its entry 0 is empty.
    names = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
    for (int32_t i = 1; i < count; ++i) weekdays_.push_back(utf8(names[i]));
    names = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    for (int32_t i = 1; i < count; ++i) shortWeekdays_.push_back(utf8(names[i]));
  }

  std::vector<std::string> months_, shortMonths_, weekdays_, shortWeekdays_;
};

std::string padded(int value, std::size_t width) {
  std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

int readNumber(std::string_view text, std::size_t at, std::size_t length, bool& ok) {
  int value = 0;
  if (at + length > text.size()) {
    ok = false;
    return 0;
  }
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, value);
  ok = ok && error == std::errc() && end == text.data() + at + length;
  return value;
}

class PictureWriter {
 public:
  PictureWriter(const CivilTime& time, std::string_view picture, const std::string& locale)
      : time_(time), picture_(picture), names_(Names::of(locale)) {}

  std::string write() {
    while (at_ < picture_.size()) writeNext();
    return out_;
  }

 private:
  void writeNext() {
    const char c = picture_[at_];
    if (c == '\'') return writeQuoted();
    if (c == '\\' && at_ + 1 < picture_.size()) {  // "\ " as LibreOffice writes a blank
      out_ += picture_[at_ + 1];
      at_ += 2;
      return;
    }
    const std::string_view marker = picture_.substr(at_, 5);
    if (marker == "am/pm" || marker == "AM/PM" || marker == "Am/Pm") {
      const bool small = c == 'a';
      out_ += time_.hour < 12 ? (small ? "am" : "AM") : (small ? "pm" : "PM");
      at_ += 5;
      return;
    }
    std::size_t run = 1;
    while (at_ + run < picture_.size() && picture_[at_ + run] == c) ++run;
    if (!writeCode(c, run)) out_ += picture_.substr(at_, run);
    at_ += run;
  }

  bool writeCode(char c, std::size_t run) {
    switch (c) {
      case 'd':
      case 'D':
        if (run <= 2) out_ += padded(time_.day, run);
        else out_ += names_.weekday(time_.weekday, run >= 4);
        return true;
      case 'M':
        if (run <= 2) out_ += padded(time_.month, run);
        else out_ += names_.month(time_.month, run >= 4);
        return true;
      case 'y':
      case 'Y': out_ += run <= 2 ? padded(time_.year % 100, 2) : padded(time_.year, 4); return true;
      case 'h':  // the 12-hour clock, with or without am/pm
        out_ += padded(time_.hour % 12 == 0 ? 12 : time_.hour % 12, std::min<std::size_t>(run, 2));
        return true;
      case 'H': out_ += padded(time_.hour, std::min<std::size_t>(run, 2)); return true;
      case 'm': out_ += padded(time_.minute, std::min<std::size_t>(run, 2)); return true;
      case 's':
      case 'S': out_ += padded(time_.second, std::min<std::size_t>(run, 2)); return true;
      default: return false;
    }
  }

  void writeQuoted() {
    std::size_t close = picture_.find('\'', at_ + 1);
    if (close == std::string_view::npos) close = picture_.size();
    out_ += picture_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
  }

  const CivilTime& time_;
  std::string_view picture_;
  const Names& names_;
  std::size_t at_ = 0;
  std::string out_;
};

}  // namespace

CivilTime civilTime(std::chrono::system_clock::time_point moment, const std::string& timeZone) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)), status);
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  calendar.setTime(static_cast<UDate>(milliseconds), status);
  CivilTime time;
  if (U_FAILURE(status)) return time;
  time.year = calendar.get(UCAL_YEAR, status);
  time.month = calendar.get(UCAL_MONTH, status) + 1;
  time.day = calendar.get(UCAL_DATE, status);
  time.hour = calendar.get(UCAL_HOUR_OF_DAY, status);
  time.minute = calendar.get(UCAL_MINUTE, status);
  time.second = calendar.get(UCAL_SECOND, status);
  time.weekday = calendar.get(UCAL_DAY_OF_WEEK, status) - UCAL_SUNDAY;
  return time;
}

std::optional<std::chrono::system_clock::time_point> readW3cDate(std::string_view text) {
  bool ok = true;
  const int year = readNumber(text, 0, 4, ok);
  const int month = text.size() >= 7 ? readNumber(text, 5, 2, ok) : 1;
  const int day = text.size() >= 10 ? readNumber(text, 8, 2, ok) : 1;
  int hour = 0, minute = 0, second = 0;
  std::size_t at = 10;
  if (text.size() > 10 && text[10] == 'T') {
    hour = readNumber(text, 11, 2, ok);
    minute = readNumber(text, 14, 2, ok);
    at = 16;
    if (text.size() > 16 && text[16] == ':') {
      second = readNumber(text, 17, 2, ok);
      at = 19;
      while (at < text.size() && (text[at] == '.' || (text[at] >= '0' && text[at] <= '9'))) ++at;
    }
  }
  int offsetMinutes = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    offsetMinutes = sign * (readNumber(text, at + 1, 2, ok) * 60 + readNumber(text, at + 4, 2, ok));
  }
  if (!ok || year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute - offsetMinutes) +
         std::chrono::seconds(second);
}

std::string formatDate(const CivilTime& time, std::string_view picture, const std::string& locale) {
  return PictureWriter(time, picture, locale).write();
}

std::string defaultDatePicture(const std::string& locale) { return isFrench(locale) ? "dd/MM/yyyy" : "M/d/yyyy"; }

std::string defaultTimePicture(const std::string& locale, bool seconds) {
  if (isFrench(locale)) return seconds ? "HH:mm:ss" : "HH:mm";
  return seconds ? "h:mm:ss am/pm" : "h:mm am/pm";
}

}  // namespace word::fields

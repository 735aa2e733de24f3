#include "platform/failure.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

namespace platform {

namespace {
std::string withDetail(const char* base, const std::string& detail) {
  return detail.empty() ? std::string(base) : std::string(base) + " (" + detail + ")";
}
}  // namespace

Failure::Failure(std::int32_t number, std::string description)
    : std::runtime_error(std::to_string(number) + " : " + description),
      number_(number),
      description_(std::move(description)) {}

Failure followedBy(const Failure& failure, const std::string& more) {
  return Failure(failure.number(), failure.description() + more);
}

Failure asFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return errors::outOfMemory();
  } catch (const std::out_of_range& e) {
    return errors::indexOutOfRange(e.what());
  } catch (const std::overflow_error& e) {
    return errors::overflow(e.what());
  } catch (const std::exception& e) {
    return errors::invalidArgument(e.what());
  } catch (...) {
    return errors::invalidArgument();
  }
}

namespace errors {
Failure invalidArgument(const std::string& detail) {
  return Failure(5, withDetail("Invalid procedure call or argument", detail));
}
Failure overflow(const std::string& detail) { return Failure(6, withDetail("Overflow", detail)); }
Failure outOfMemory() { return Failure(7, "Out of memory"); }
Failure indexOutOfRange(const std::string& detail) { return Failure(9, withDetail("Subscript out of range", detail)); }
Failure typeMismatch(const std::string& detail) { return Failure(13, withDetail("Type mismatch", detail)); }
Failure fileNotFound(const std::string& path) { return Failure(53, withDetail("File not found", path)); }
Failure objectMissing(const std::string& detail) { return Failure(91, withDetail("Object variable not set", detail)); }
Failure invalidPropertyValue(const std::string& detail) {
  return Failure(380, withDetail("Invalid property value", detail));
}
Failure keyAlreadyPresent() {
  return Failure(457, "This key is already associated with an element of this collection");
}
}  // namespace errors

namespace {
std::int16_t checkedInt16(double value, const std::string& shown) {
  if (!(value >= -32768.0 && value <= 32767.0)) throw errors::overflow("\"" + shown + "\" is outside -32768..32767");
  return static_cast<std::int16_t>(value);
}
}  // namespace

std::int16_t toInt16(long value) { return checkedInt16(static_cast<double>(value), std::to_string(value)); }

std::int16_t toInt16(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  if (begin == end) throw errors::typeMismatch("\"" + text + "\" is not a whole number");
  const bool negative = text[begin] == '-';
  std::size_t i = begin + (negative || text[begin] == '+' ? 1 : 0);
  if (i == end) throw errors::typeMismatch("\"" + text + "\" is not a whole number");
  // Past 32768 the value stays out of range however many digits follow.
  long value = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') throw errors::typeMismatch("\"" + text + "\" is not a whole number");
    if (value <= 32768) value = value * 10 + (c - '0');
  }
  return checkedInt16(static_cast<double>(negative ? -value : value), text);
}

}  // namespace platform

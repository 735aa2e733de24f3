// A failure as the platform reports it: a number and a description.
//
// Inside a procedure a failure travels as a thrown `Failure`; the procedure's
// boundary traps it (see trap.h) and reports both parts. Numbers are decimal;
// system codes are negative.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class Failure : public std::runtime_error {
 public:
  Failure(std::int32_t number, std::string description);

  std::int32_t number() const { return number_; }
  const std::string& description() const { return description_; }

 private:
  std::int32_t number_;
  std::string description_;
};

// Any exception, as a Failure: a Failure stays itself, the standard library's
// exceptions get the classic runtime numbers (out of memory, index out of
// range, overflow), anything else "invalid argument" with its text.
Failure asFailure(std::exception_ptr error);

// `failure` with `more` after its description (what explains it, such as
// the server's answer).
Failure followedBy(const Failure& failure, const std::string& more);

// The classic runtime failures raised by the system's own code.
namespace errors {
Failure invalidArgument(const std::string& detail = {});       // 5
Failure overflow(const std::string& detail = {});              // 6
Failure outOfMemory();                                         // 7
Failure indexOutOfRange(const std::string& detail = {});       // 9
Failure typeMismatch(const std::string& detail = {});          // 13
Failure fileNotFound(const std::string& path = {});            // 53
Failure objectMissing(const std::string& detail = {});         // 91
Failure invalidPropertyValue(const std::string& detail = {});  // 380
Failure keyAlreadyPresent();                                   // 457
}  // namespace errors

// A decimal whole number to a 16-bit signed integer: an optional sign and
// decimal digits, blanks around them allowed. A value outside -32768..32767
// is an overflow (6); anything else (a fraction, an exponent, hexadecimal, an
// empty text) a type mismatch (13), never a rounded number.
std::int16_t toInt16(const std::string& text);
// The same range check for a whole number.
std::int16_t toInt16(long value);

}  // namespace platform

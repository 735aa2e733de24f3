// A field code read as Word reads it: the field's kind, its arguments and
// its switches.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace word::fields {

struct FieldSwitch {
  char name = 0;         // the character after "\": '@', '#', '*', 'p', 'h', ...
  std::string argument;  // quotes removed; empty for a flag
};

struct FieldInstruction {
  std::string kind;     // in capitals: "DATE", "REF", "=", ...
  std::string written;  // the kind as written (a bare bookmark reference's name)
  std::vector<std::string> arguments;
  std::vector<FieldSwitch> switches;

  bool has(char name) const;
  // The argument of the first switch `name`, if there is one.
  std::optional<std::string> argumentOf(char name) const;
  // Every "\*" argument, in order.
  std::vector<std::string> generalFormats() const;
};

// Splits `code`. Arguments are words or quoted texts ("\"" inside quotes
// stands for a quote); the switches \@, \#, \* and, for SEQ, \r and \s take
// the next word or quoted text as their argument, every other one is a flag.
FieldInstruction readInstruction(std::string_view code);

}  // namespace word::fields

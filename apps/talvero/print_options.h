// The printing options that talvero's commands share: which printer, or
// which outside commands print instead of CUPS.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "word/print_backend.h"
#include "word/print_command.h"

namespace app {

struct PrintOptions {
  // Help lines for the options, to go into a command's help text.
  static const char* const help;

  std::string printer;  // empty: the user's default destination
  std::vector<word::PrintCommand::Command> commands;

  // Takes args[i] (and its value) when it is --printer or --print-command:
  // true when taken, with `i` on the value; `problem` set for a bad value.
  bool take(const std::vector<std::string>& args, std::size_t& i, std::optional<std::string>& problem);
  bool chosen() const { return !printer.empty() || !commands.empty(); }
  // The print commands when given, else CUPS with the chosen printer.
  std::shared_ptr<word::PrintBackend> backend() const;
};

}  // namespace app

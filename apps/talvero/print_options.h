// The printing options that talvero's commands share: which printer, or
// which outside commands print instead of CUPS.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "word/print_backend.h"
#include "word/print_command.h"

namespace app {

struct PrintOptions {
  std::string printer;  // empty: the user's default destination
  std::vector<word::PrintCommand::Command> commands;

  // Declares --printer NAME and --print-command C on `line`, filling this.
  void declare(platform::CommandLine& line);
  bool chosen() const { return !printer.empty() || !commands.empty(); }
  // The print commands when given, else CUPS with the chosen printer.
  std::shared_ptr<word::PrintBackend> backend() const;
};

}  // namespace app

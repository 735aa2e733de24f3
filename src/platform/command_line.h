// The command line of a program or subcommand, read the same way by every
// entry point: the same help layout, the same usage errors, exit status 2.
//
//   bool print = false;
//   std::string out;
//   CommandLine line("talvero merge", "TEMPLATE VALUES.xml -o OUT [--print]");
//   line.describe("Writes the values of VALUES.xml into TEMPLATE.\n")
//       .option("-o", "OUT", "where the merged document is saved", out)
//       .flag("--print", "also print it", print);
//   std::vector<std::string> files;
//   if (auto status = line.parse(args, &files)) return *status;
//   if (files.size() != 2) return line.usageError("expected TEMPLATE and VALUES.xml");
//
// An option with a value takes it from the next argument or after "=" in
// the same one ("--type T", "--type=T"). "--help" and "-h" print the help on
// standard output. An argument of more than one character starting with "-"
// is an option; any other is positional. Used on one thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CommandLine {
 public:
  // The problem with `value`, in words, or nothing when it is taken.
  using Take = std::function<std::optional<std::string>(const std::string& value)>;

  // `command` as the user types it ("talvero scan"); `synopsis` the rest of
  // the usage line.
  CommandLine(std::string command, std::string synopsis);

  // Text between the usage line and the options (paragraphs ending in "\n").
  CommandLine& describe(std::string text);
  // Text after the options: what the output is, the exit statuses.
  CommandLine& epilogue(std::string text);

  // `help` may hold several lines ("\n" between them); they are aligned.
  CommandLine& flag(std::string name, std::string help, bool& set);
  CommandLine& option(std::string name, std::string placeholder, std::string help, std::string& value);
  CommandLine& option(std::string name, std::string placeholder, std::string help, Take take);

  // Nothing when the command goes on with what it was given; else its exit
  // status: 0 after the help was asked for, 2 after a usage error (shown on
  // standard error). Positional arguments go to `positional`; without it
  // they are usage errors.
  std::optional<int> parse(const std::vector<std::string>& args, std::vector<std::string>* positional = nullptr);

  // Shows "COMMAND: PROBLEM", the usage line and where the help is, on
  // standard error; returns 2, the status of a usage error.
  int usageError(const std::string& problem) const;

  std::string usageLine() const;  // "usage: COMMAND SYNOPSIS"
  std::string help() const;

 private:
  struct Option {
    std::string name, placeholder, help;
    Take take;  // empty for a flag
    bool* set = nullptr;
  };
  const Option* find(const std::string& name) const;

  std::string command_, synopsis_, description_, epilogue_;
  std::vector<Option> options_;
};

}  // namespace platform

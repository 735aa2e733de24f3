/*
 * Turns the shared printing options into a print backend: declare() hooks them to a command line
 * whose parsing fills this object, and backend() is called afterwards.
 */
#include "print_options.h"

#include "word/cups_printer.h"

namespace app {

void PrintOptions::declare(platform::CommandLine& line) {
  // The handlers capture this, so the object must stay in place until the line is parsed. A
  // returned text refuses the value; nullopt accepts it.
  line.option("--printer", "NAME", "print on the CUPS printer NAME (else on the user's\ndefault printer)",
              [this](const std::string& value) -> std::optional<std::string> {
                printer = value;
                if (printer.empty()) return "empty printer name";
                return std::nullopt;
              })
      .option("--print-command", "C",
              "print with C instead of CUPS; give it once per command\n"
              "run in turn; C is cut at blanks and run without a shell,\n"
              "with {file} {dir} {pdf} {title} replaced (see\n"
              "print_command.h)",
              [this](const std::string& value) -> std::optional<std::string> {
                commands.push_back(word::PrintCommand::splitArguments(value));
                if (commands.back().empty()) return "empty print command";
                return std::nullopt;
              });
}

std::shared_ptr<word::PrintBackend> PrintOptions::backend() const {
  // Print commands win over a printer name when both are given.
  if (!commands.empty()) return std::make_shared<word::PrintCommand>(commands);
  return std::make_shared<word::CupsPrinter>(printer);
}

}  // namespace app

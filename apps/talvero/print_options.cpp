#include "print_options.h"

#include "word/cups_printer.h"

namespace app {

const char* const PrintOptions::help =
    "  --printer NAME     print on the CUPS printer NAME (else on the user's\n"
    "                     default printer)\n"
    "  --print-command C  print with C instead of CUPS; give it once per command\n"
    "                     run in turn; C is cut at blanks and run without a shell,\n"
    "                     with {file} {dir} {pdf} {title} replaced (see\n"
    "                     print_command.h)\n";

bool PrintOptions::take(const std::vector<std::string>& args, std::size_t& i, std::optional<std::string>& problem) {
  const std::string& flag = args[i];
  if (flag != "--printer" && flag != "--print-command") return false;
  if (i + 1 == args.size()) {
    problem = flag + " needs a value";
    return true;
  }
  const std::string& value = args[++i];
  if (flag == "--printer") {
    printer = value;
    if (printer.empty()) problem = "empty printer name";
  } else {
    commands.push_back(word::PrintCommand::splitArguments(value));
    if (commands.back().empty()) problem = "empty print command";
  }
  return true;
}

std::shared_ptr<word::PrintBackend> PrintOptions::backend() const {
  if (!commands.empty()) return std::make_shared<word::PrintCommand>(commands);
  return std::make_shared<word::CupsPrinter>(printer);
}

}  // namespace app

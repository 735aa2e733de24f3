// vezezivaz: the template analyser, on the command line or on its screen.
#include <cstdio>
#include <string>
#include <vector>

#include "analyser/common_dialog.h"
#include "analyser/headless_surface.h"
#include "analyser/vezezivaz.h"
#include "arguments.h"
#include "platform/container.h"
#include "platform/line_escape.h"
#include "platform/message_pump.h"
#include "report_box.h"
#include "screen_command.h"

namespace app {

namespace {

using analyser::Element;

const char* const kUsage =
    "usage: vezezivaz [gui] [--host URL]\n"
    "       vezezivaz tables [--host URL]\n"
    "       vezezivaz request TEMPLATE [--table CODE]\n"
    "       vezezivaz check TEMPLATE [--table CODE] [--host URL] [--explain] [--upload]\n"
    "\n"
    "Checks the keywords of a Word template against the value server, and\n"
    "stores a template that passed there.\n"
    "\n"
    "  gui       the analyser's screen (the default); it keeps the server in\n"
    "            $XDG_CONFIG_HOME/vezezivaz/properties (~/.config by default),\n"
    "            --host replaces it for this run only\n"
    "  tables    prints the server's tables, a line each: code, a tab, name\n"
    "  request   prints the verification request of TEMPLATE, offline\n"
    "  check     verifies TEMPLATE for the table CODE and prints the rejected\n"
    "            keywords, a line each (or the no-errors line)\n"
    "\n"
    "  --host URL    the value server's base URL (default\n"
    "                http://localhost:8080/Corvane-dev)\n"
    "  --table CODE  the table's 3-character code (default: none chosen)\n"
    "  --explain     after each line a tab and the server's explanation, with\n"
    "                \\ written \\\\, carriage return \\r and line feed \\n\n"
    "  --upload      when nothing was rejected, stores TEMPLATE on the server\n"
    "                and waits for the transfer's end\n"
    "\n"
    "Messages go to standard error. Exit status: 0 when no message was shown\n"
    "(check: and no keyword was rejected; its \"end upload\" report does not\n"
    "count), 1 otherwise, 2 for a usage error.\n";

int usageError(const std::string& problem) {
  std::fprintf(stderr, "vezezivaz: %s\n\n%s", problem.c_str(), kUsage);
  return 2;
}

// A control on a recording surface, as the commands drive it.
struct HeadlessControl {
  explicit HeadlessControl(platform::MessageBox& box) : control(box, container, surface, dialog) {
    control.InitProperties();
  }
  platform::HeadlessContainer container;
  analyser::HeadlessSurface surface;
  analyser::ScriptedDialog dialog;
  analyser::vezezivaz control;
};

int tablesCommand(const Arguments& args) {
  if (!args.positional.empty()) return usageError("tables takes no file");
  ReportBox box;
  HeadlessControl page(box);
  if (auto host = args.value("--host")) page.control.host(*host);
  page.control.UserControl_Show();
  const std::vector<std::string> names = page.control.tableCodes().Keys();
  const std::vector<std::string> codes = page.control.tableCodes().Items();
  for (const std::string& item : page.surface.items(Element::Combo1)) {
    std::string code;
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k] == item) code = codes[k];
    }
    std::printf("%s\t%s\n", code.c_str(), item.c_str());
  }
  return box.reports() == 0 ? 0 : 1;
}

int requestCommand(const Arguments& args) {
  if (args.positional.size() != 1) return usageError("request needs one TEMPLATE");
  ReportBox box;
  HeadlessControl page(box);
  page.control.tableRadical(args.value("--table").value_or(analyser::noTable));
  page.dialog.FileName(args.positional[0]);
  std::printf("%s\n", page.control.requestText().c_str());
  return box.reports() == 0 ? 0 : 1;
}

// Pumps the transfer's state events until its last one was delivered.
void waitForTransfer(analyser::vezezivaz& control) {
  while (control.Inet1().StillExecuting()) {
    platform::pumpMessages();
    platform::sleepMilliseconds(1);
  }
  platform::pumpMessages();
}

int checkCommand(const Arguments& args) {
  if (args.positional.size() != 1) return usageError("check needs one TEMPLATE");
  ReportBox box([](const platform::Message& message) { return !message.text.starts_with("end upload"); });
  HeadlessControl page(box);
  if (auto host = args.value("--host")) page.control.host(*host);
  page.control.tableRadical(args.value("--table").value_or(analyser::noTable));
  page.dialog.FileName(args.positional[0]);

  page.control.Command2_Click();
  const bool rejected = page.control.badKeywords().Count() > 0;
  const std::vector<std::string> lines = page.surface.items(Element::List1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string line = lines[k];
    if (args.flag("--explain")) {
      page.surface.choose(Element::List1, static_cast<int>(k));
      page.control.List1_Click();
      line += "\t" + platform::escapeLineBreaks(page.surface.text(Element::Text2));
    }
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  if (args.flag("--upload") && page.surface.visible(Element::Command3)) {
    page.control.Command3_Click();
    waitForTransfer(page.control);
  }
  return !rejected && box.reports() == 0 ? 0 : 1;
}

}  // namespace

int run(const std::vector<std::string>& argv) {
  // Without a command word the screen opens.
  const bool named = !argv.empty() && !argv[0].starts_with("-");
  const std::string command = named ? argv[0] : "gui";
  const std::vector<std::string> rest(argv.begin() + (named ? 1 : 0), argv.end());
  Arguments args;
  std::optional<std::string> problem;
  if (command == "tables") problem = parseArguments(rest, {"--host"}, {}, args);
  else if (command == "request") problem = parseArguments(rest, {"--table"}, {}, args);
  else if (command == "check") problem = parseArguments(rest, {"--table", "--host"}, {"--explain", "--upload"}, args);
  else if (command == "gui") problem = parseArguments(rest, {"--host"}, {}, args);
  else return usageError("unknown command '" + command + "'");
  if (problem) return usageError(*problem);
  if (args.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "tables") return tablesCommand(args);
  if (command == "request") return requestCommand(args);
  if (command == "check") return checkCommand(args);
  return screenCommand(args.value("--host"));
}

}  // namespace app

int main(int argc, char** argv) { return app::run(std::vector<std::string>(argv + 1, argv + argc)); }

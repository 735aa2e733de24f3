// vezezivaz: the template analyser, on the command line or on its screen.
#include <cstdio>
#include <string>
#include <vector>

#include "analyser/common_dialog.h"
#include "analyser/headless_surface.h"
#include "analyser/settings.h"
#include "analyser/vezezivaz.h"
#include "platform/command_line.h"
#include "platform/container.h"
#include "platform/failure.h"
#include "platform/line_escape.h"
#include "platform/message_pump.h"
#include "platform/site_settings.h"
#include "platform/version.h"
#include "report_box.h"
#include "screen_command.h"

namespace app {

namespace {

using analyser::Element;

const char* const kUsage =
    "usage: vezezivaz [COMMAND] [ARGS]\n"
    "\n"
    "Checks the keywords of a Word template against the value server, and\n"
    "stores a template that passed there.\n"
    "\n"
    "commands:\n"
    "  gui [--host URL]          the analyser's screen (the default)\n"
    "  tables [--host URL]       the server's tables\n"
    "  request TEMPLATE [--table CODE]\n"
    "                            the verification request of TEMPLATE, offline\n"
    "  check TEMPLATE [--table CODE] [--host URL] [--explain] [--upload]\n"
    "                            verifies TEMPLATE for a table\n"
    "\n"
    "'vezezivaz COMMAND --help' explains a command; 'vezezivaz --version' tells the version.\n";

const char* const kHostHelp =
    "the value server's base URL (default: the settings' host,\n"
    "the user's over the site's, else http://localhost:8080/Corvane-dev)";
const char* const kTableHelp = "the table's code (default: none chosen, \"null\")";

// An option whose presence matters: the value when given.
platform::CommandLine::Take given(std::optional<std::string>& value) {
  // Captures `value` by reference, so the variable has to outlive the parse. An option left out
  // keeps it nullopt, which the callers tell apart from a given text.
  return [&value](const std::string& text) -> std::optional<std::string> {
    value = text;
    return std::nullopt;
  };
}

// A control on a recording surface, as the commands drive it.
struct HeadlessControl {
  // Members are initialised in the order they are declared, so `control` stands last: it is handed
  // the container, the surface and the dialog, which have to exist by then.
  explicit HeadlessControl(platform::MessageBox& box) : control(box, container, surface, dialog) {
    control.InitProperties();
  }
  platform::HeadlessContainer container;
  analyser::HeadlessSurface surface;
  analyser::ScriptedDialog dialog;
  analyser::vezezivaz control;
};

// The user's settings over the site's, as the screen reads them; false
// after telling why they cannot be read.
bool readSettings(analyser::vezezivaz& control) {
  // Runs after InitProperties, which the HeadlessControl constructor has called, and before a
  // --host option is applied.
  try {
    platform::SiteSettings settings(analyser::kAnalyserSettings);
    control.ReadProperties(settings);
    return true;
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "vezezivaz: the settings: %s\n", failure.what());
    return false;
  }
}

int tablesCommand(const std::vector<std::string>& argv) {
  std::optional<std::string> host;
  platform::CommandLine line("vezezivaz tables", "[--host URL]");
  line.describe(
          "Prints the value server's tables, a line each: the table's code, a tab, and\n"
          "its display name, in the server's order.\n")
      .option("--host", "URL", kHostHelp, given(host))
      .epilogue(
          "Messages go to standard error. Exit status: 0 when no message was shown,\n"
          "1 otherwise, 2 for a usage error.\n");
  if (auto status = line.parse(argv)) return *status;
  ReportBox box;
  HeadlessControl page(box);
  if (!readSettings(page.control)) return 1;
  // Set after the settings are read, so that the option wins over the kept host for this run.
  if (host) page.control.host(*host);
  page.control.UserControl_Show();
  // Keys and Items run in parallel: the display name at one index belongs to the code at the same
  // index.
  const std::vector<std::string> names = page.control.tableCodes().Keys();
  const std::vector<std::string> codes = page.control.tableCodes().Items();
  // The order printed is that of Combo1, and the code is looked up by display name. With name
  // "Orders" and code "ORD" the line is "ORD", a tab, "Orders". An entry without a matching name
  // gets an empty code, and of equal names the last one wins.
  for (const std::string& item : page.surface.items(Element::Combo1)) {
    std::string code;
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k] == item) code = codes[k];
    }
    std::printf("%s\t%s\n", code.c_str(), item.c_str());
  }
  return box.reports() == 0 ? 0 : 1;
}

int requestCommand(const std::vector<std::string>& argv) {
  std::string table = analyser::noTable;
  platform::CommandLine line("vezezivaz request", "TEMPLATE [--table CODE]");
  line.describe(
          "Reads the keywords of the Word template TEMPLATE as a verification does and\n"
          "prints, on one line, the request it would send the value server.\n")
      .option("--table", "CODE", kTableHelp, table)
      .epilogue(
          "Messages go to standard error. Exit status: 0 when no message was shown,\n"
          "1 otherwise, 2 for a usage error.\n");
  std::vector<std::string> files;
  if (auto status = line.parse(argv, &files)) return *status;
  if (files.size() != 1) return line.usageError("expected one TEMPLATE");
  ReportBox box;
  HeadlessControl page(box);
  // The table and the file name go in first because requestText takes no arguments. Neither the
  // settings nor a host are read here, as the request is printed and not sent.
  page.control.tableRadical(table);
  page.dialog.FileName(files[0]);
  std::printf("%s\n", page.control.requestText().c_str());
  return box.reports() == 0 ? 0 : 1;
}

// Pumps the transfer's state events until its last one was delivered.
void waitForTransfer(analyser::vezezivaz& control) {
  // The state events are delivered by pumping on this thread, so a plain wait would hold them
  // back. The sleep keeps the loop from spinning. An event queued between the last pump and the
  // end of the transfer is picked up by the pump after the loop.
  while (control.Inet1().StillExecuting()) {
    platform::pumpMessages();
    platform::sleepMilliseconds(1);
  }
  platform::pumpMessages();
}

int checkCommand(const std::vector<std::string>& argv) {
  std::string table = analyser::noTable;
  std::optional<std::string> host;
  bool explain = false, upload = false;
  platform::CommandLine line("vezezivaz check", "TEMPLATE [--table CODE] [--host URL] [--explain] [--upload]");
  line.describe(
          "Verifies the keywords of the Word template TEMPLATE for the table CODE with\n"
          "the value server and prints the rejected ones, a line each, or the line\n"
          "that says none was.\n")
      .option("--table", "CODE", kTableHelp, table)
      .option("--host", "URL", kHostHelp, given(host))
      .flag("--explain",
            "after each line a tab and the server's explanation, with\n"
            "\\ written \\\\, carriage return \\r and line feed \\n",
            explain)
      .flag("--upload",
            "when nothing was rejected, stores TEMPLATE on the server as\n"
            "the table's template, waits for the transfer's end and prints\n"
            "the first line of the server's reply (the stored template's id)",
            upload)
      .epilogue(
          "Messages go to standard error. Exit status: 0 when no keyword was rejected,\n"
          "no message was shown (the \"end upload\" and \"file stored\" reports aside)\n"
          "and, with --upload, the server stored the file; 1 otherwise, 2 for a\n"
          "usage error.\n");
  std::vector<std::string> files;
  if (auto status = line.parse(argv, &files)) return *status;
  if (files.size() != 1) return line.usageError("expected one TEMPLATE");
  // These two texts are matched by their beginnings, so whatever follows them does not matter.
  // ReportBox still writes them to standard error; they are just left out of the count.
  ReportBox box([](const platform::Message& message) {
    return !message.text.starts_with("end upload") && !message.text.starts_with("file stored in the server : ");
  });
  HeadlessControl page(box);
  if (!readSettings(page.control)) return 1;
  if (host) page.control.host(*host);
  page.control.tableRadical(table);
  page.dialog.FileName(files[0]);

  page.control.Command2_Click();
  // Taken right after the verification, before the explanations and the upload drive the control
  // further.
  const bool rejected = page.control.badKeywords().Count() > 0;
  // A copy of the list, so the loop does not depend on what List1_Click does to the surface.
  const std::vector<std::string> lines = page.surface.items(Element::List1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string shown = lines[k];
    if (explain) {
      // The line is chosen before the click, as the handler gets no index; the explanation is then
      // read from Text2. Escaping its line breaks keeps each entry on one output line.
      page.surface.choose(Element::List1, static_cast<int>(k));
      page.control.List1_Click();
      shown += "\t" + platform::escapeLineBreaks(page.surface.text(Element::Text2));
    }
    std::printf("%s\n", shown.c_str());
  }
  // Standard output is buffered when it goes to a file or a pipe; flushing puts the verdict out
  // before a transfer that may take long and before its messages on standard error.
  std::fflush(stdout);
  // A visible Command3 is the condition for uploading. When it is hidden nothing is sent, no
  // template is stored, and the command ends with 1.
  if (upload && page.surface.visible(Element::Command3)) {
    page.control.Command3_Click();
    waitForTransfer(page.control);
    if (page.control.storedTemplate()) std::printf("%s\n", page.control.storedTemplate()->c_str());
  }
  // Without --upload there is nothing to store, so this is true. With it, an id from the server is
  // required: a template with no rejected keyword whose upload brought no id still gives 1.
  const bool stored = !upload || page.control.storedTemplate().has_value();
  return !rejected && stored && box.reports() == 0 ? 0 : 1;
}

}  // namespace

int screen(const std::vector<std::string>& argv) {
  std::optional<std::string> host;
  platform::CommandLine line("vezezivaz gui", "[--host URL]");
  line.describe(
          "Opens the analyser's screen. It keeps the value server's URL in\n"
          "$XDG_CONFIG_HOME/vezezivaz/properties (~/.config by default), over the\n"
          "site's vezezivaz/properties under XDG_CONFIG_DIRS (/etc/xdg by default).\n")
      .option("--host", "URL", "the value server's base URL for this run only", given(host));
  if (auto status = line.parse(argv)) return *status;
  return screenCommand(host);
}

int run(const std::vector<std::string>& argv) {
  // Without a command word the screen opens.
  const bool named = !argv.empty() && !argv[0].starts_with("-");
  // A first word starting with "-" belongs to the default command: "--host URL" runs gui with both
  // words kept, while "check a.docx" runs check with "a.docx" alone.
  const std::string command = named ? argv[0] : "gui";
  const std::vector<std::string> rest(argv.begin() + (named ? 1 : 0), argv.end());
  // Looked for in the first place only; after a command word, "--version" goes to that command's
  // own parser.
  if (!argv.empty() && argv[0] == "--version") {
    std::fputs(platform::versionText("vezezivaz").c_str(), stdout);
    return 0;
  }
  if (command == "tables") return tablesCommand(rest);
  if (command == "request") return requestCommand(rest);
  if (command == "check") return checkCommand(rest);
  // Has to come before the gui test: a leading "--help" makes the command "gui", and would
  // otherwise print the help of gui instead of the general usage.
  if (command == "help" || (!argv.empty() && (argv[0] == "--help" || argv[0] == "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "gui") return screen(rest);
  std::fprintf(stderr, "vezezivaz: unknown command '%s'\n\n%s", command.c_str(), kUsage);
  return 2;
}

}  // namespace app

// Skips the program's name, so argv[0] in run is the first word the user typed.
int main(int argc, char** argv) { return app::run(std::vector<std::string>(argv + 1, argv + argc)); }

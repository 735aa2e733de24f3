// talvero host: the generator control in a process of its own, driven by
// JSON lines (host_session.h).
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "gui.h"
#include "host_session.h"
#include "platform/failure.h"
#include "platform/property_bag.h"
#include "print_options.h"
#include "word/application.h"

namespace app {

namespace {

const char* const usageLine = "host [--gui] [--properties FILE]";

// Describes the line format that HostSession::perform() accepts, so a change there may need one
// here.
const char* const helpText =
    "\n"
    "Hosts the generator control as a page does, driven by one JSON object a\n"
    "line on standard input; answers one JSON object a line on standard output.\n"
    "\n"
    "  --gui              show the control's screen; the user may click it too\n"
    "  --properties FILE  load the control's properties from FILE (else a new\n"
    "                     control's), and save them there at the end\n"
    "\n"
    "in:  {\"set\": \"host\", \"value\": \"http://...\"}   {\"get\": \"oid\"}\n"
    "     {\"call\": \"download\", \"args\": [\"MID\"]}   {\"call\": \"Start\"}   {\"call\": \"finTraitement\"}\n"
    "     {\"click\": \"Command5\"}   {\"type\": \"Text1\", \"value\": \"...\"}   {\"answer\": \"Yes\"}\n"
    "out: {\"event\": \"ready\"}   {\"event\": \"quit\"}   {\"changed\": \"bquit\"}\n"
    "     {\"box\": {\"text\": ..., \"title\": ..., \"buttons\": \"OK\", \"icon\": \"none\"}}\n"
    "     {\"result\": VALUE}   {\"error\": \"...\"}\n"
    "\n"
    "End of input ends the session. Exit status: 0, 1 when a message box was\n"
    "shown, 2 for a usage error.\n";

struct HostOptions {
  bool gui = false;
  // Empty means that the control starts with new properties and nothing is saved at the end.
  std::optional<std::string> properties;
};

int usageError(const std::string& problem) {
  std::fprintf(stderr, "talvero host: %s\nusage: talvero %s\n", problem.c_str(), usageLine);
  return 2;
}

// Returns the problem, or nothing when all arguments were understood. `options` is filled along
// the way, so it may be half set when a problem comes back. Given twice, --properties keeps the
// last file.
std::optional<std::string> parse(const std::vector<std::string>& args, HostOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--gui") {
      options.gui = true;
    } else if (args[i] == "--properties") {
      if (i + 1 >= args.size()) return std::string("--properties needs a value");
      // Steps over the value as well. With --properties a --gui, i goes from 0 to 1 here, and the
      // loop goes on with --gui at 2. The value is not examined, so --properties --gui names a
      // file called --gui.
      options.properties = args[++i];
    } else {
      return "unknown argument '" + args[i] + "'";
    }
  }
  return std::nullopt;
}

// Documents print on the user's default printer, the one the printer
// dialog chose last.
std::shared_ptr<word::Application> wordWithPrinter() {
  auto word = generator::createWord();
  word->setPrintBackend(PrintOptions().backend());
  return word;
}

// Loads the properties before run(), because the session reports property changes only once run()
// has begun; loading therefore writes no "changed" lines. The screen belongs to the caller and
// must outlive the session.
int serve(HostScreen& screen, const HostOptions& options) {
  HostSession session(screen, STDIN_FILENO, stdout, wordWithPrinter);
  generator::ValueReaderActiveX& control = session.control();
  try {
    if (options.properties) {
      platform::FilePropertyBag bag(*options.properties);
      control.ReadProperties(bag);
    } else {
      control.InitProperties();
    }
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "talvero host: %s: %s\n", options.properties->c_str(), failure.what());
    // The control is never shown in this case; the session's destructor stops its reading thread.
    return 1;
  }
  int status = session.run();
  // Saves whatever run() returned, so a session that showed a box keeps its changes too. A failed
  // save turns status 0 into 1.
  if (options.properties) {
    try {
      platform::FilePropertyBag bag(*options.properties);
      session.control().WriteProperties(bag);
      bag.save();
    } catch (const platform::Failure& failure) {
      std::fprintf(stderr, "talvero host: %s: %s\n", options.properties->c_str(), failure.what());
      status = 1;
    }
  }
  return status;
}

int hostCommand(const std::vector<std::string>& args) {
  // Help is recognised only as the sole argument: --gui --help reaches parse() and ends as a usage
  // error with status 2.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("usage: talvero %s\n%s", usageLine, helpText);
    return 0;
  }
  HostOptions options;
  if (auto problem = parse(args, options)) return usageError(*problem);
  if (!options.gui) {
    HeadlessHostScreen screen;
    return serve(screen, options);
  }
  return withGuiScreen([&](HostScreen& screen) { return serve(screen, options); });
}

}  // namespace

// The initialiser registers the command before main() runs; the variable exists only to make that
// happen.
static const bool registered = registerCommand({"host", usageLine, hostCommand});

}  // namespace app

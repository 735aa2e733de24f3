// talvero scan: shows what a template asks the value server for.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "platform/command_line.h"
#include "platform/message_box.h"
#include "scanner/doc_parser.h"
#include "word/application.h"

namespace app {

namespace {

const char* const kSynopsis = "TEMPLATE [--type T] [--id ID]";

struct ScanArgs {
  std::string templatePath;
  std::string type;
  std::string id;
};

// Fills `args`; returns an exit status when the command must stop there.
std::optional<int> parseArgs(const std::vector<std::string>& argv, ScanArgs& args) {
  platform::CommandLine line("talvero scan", kSynopsis);
  line.describe(
          "Reads the keywords of the Word template TEMPLATE (.docx) and prints, on one\n"
          "line, the request document that asks the value server for them.\n")
      .option("--type", "T", "object type, written as the request's name (default: empty)", args.type)
      .option("--id", "ID", "object identifier, written as the request's id (default: empty)", args.id)
      .epilogue(
          "Messages about the template go to standard error. Exit status: 0 when the\n"
          "scan completed, 1 when it failed, 2 for a usage error.\n");
  std::vector<std::string> positional;
  // A status from parse, or from the two checks after it, ends the command in scanCommand before
  // Word is started; nullopt lets it go on.
  if (std::optional<int> status = line.parse(argv, &positional)) return status;
  if (positional.empty()) return line.usageError("no template given");
  if (positional.size() > 1) return line.usageError("one template at a time");
  args.templatePath = positional[0];
  return std::nullopt;
}

int scanCommand(const std::vector<std::string>& argv) {
  ScanArgs args;
  if (std::optional<int> status = parseArgs(argv, args)) return *status;

  auto application = std::make_shared<word::Application>();
  application->Visible(false);
  platform::ConsoleMessageBox box;
  scanner::DocParser scan(box);
  // The exit status rests on this flag alone: a scan that returns without raising xmlGenerated
  // still has its document printed below, but ends with 1.
  bool generated = false;
  scan.xmlGenerated.subscribe([&] { generated = true; });
  // The engine, the path, the name and the id are handed over by setters, so they all have to
  // precede parser().
  scan.wo(application);
  scan.templateFilenameLocation(args.templatePath);
  scan.nomPage(args.type);
  scan.idPage(args.id);
  scan.parser();

  std::fputs((scan.getXMLDoc() + "\n").c_str(), stdout);
  // A failed scan leaves the template open; the Word instance is ours to end.
  try {
    // Whatever Quit throws is dropped, so the status still tells how the scan went.
    application->Quit(0);
  } catch (...) {
  }
  return generated ? 0 : 1;
}

// Initialised with the program's static objects, for the side effect of registering the command.
// The usage text joins the name to the synopsis: "scan TEMPLATE [--type T] [--id ID]".
const bool registered = registerCommand({"scan", std::string("scan ") + kSynopsis, scanCommand});

}  // namespace

}  // namespace app

// talvero generate: what the page hosting the generator control does, on
// the command line.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "gui.h"
#include "host_page.h"
#include "pdf_beside.h"
#include "platform/command_line.h"
#include "platform/failure.h"
#include "platform/message_box.h"
#include "platform/property_bag.h"
#include "print_options.h"
#include "word/application.h"

namespace app {

namespace {

const char* const kSynopsis =
    "--type T --template MID --oid ID [--oid ID ...] [--host URL] "
    "[--batch [--save-dir DIR] [--print [--printer NAME] [--print-command C]...]] [--pdf] [--keep-fields] "
    "[--file-names stamp|object] [--properties FILE] [--gui]";

struct GenerateOptions {
  std::string type;
  std::string templateId;
  std::vector<std::string> oids;
  std::optional<std::string> host;
  bool batch = false;
  std::optional<std::string> saveDir;
  bool print = false;
  PrintOptions printing;
  bool pdf = false;
  bool keepFields = false;
  std::optional<std::string> fileNames;
  std::optional<std::string> properties;
  bool gui = false;
};

// A Take that stores the value in `target`.
platform::CommandLine::Take into(std::optional<std::string>& target) {
  return [&target](const std::string& value) -> std::optional<std::string> {
    target = value;
    return std::nullopt;
  };
}

// Nothing when the arguments are fine; else the exit status.
std::optional<int> parse(const std::vector<std::string>& args, GenerateOptions& options) {
  platform::CommandLine line("talvero generate", kSynopsis);
  line.describe(
          "Generates the documents of one or more objects from a template of the value\n"
          "server, as the hosting page of the generator does: downloads template MID,\n"
          "then for each --oid scans it, asks the server for the object's values and\n"
          "merges them.\n")
      .option("--type", "T", "the objects' type (e.g. Order)", options.type)
      .option("--template", "MID", "the template's identifier on the server", options.templateId)
      .option("--oid", "ID", "an object's identifier; repeat for several objects",
              [&options](const std::string& value) -> std::optional<std::string> {
                options.oids.push_back(value);
                return std::nullopt;
              })
      .option("--host", "URL",
              "the value server's base URL (default: the property's,\n"
              "http://localhost:8080/Corvane-dev)",
              into(options.host))
      .flag("--batch", "one cycle for every object, options answered from:", options.batch)
      .option("--save-dir", "DIR", "keep the documents in DIR (else in the temporary folder)", into(options.saveDir))
      .flag("--print",
            "print every document (as PDF, through CUPS); each is\n"
            "printed before the next one is made",
            options.print);
  options.printing.declare(line);
  line.flag("--pdf",
            "also write a PDF beside each document that remains\n"
            "(same name, .pdf), through LibreOffice",
            options.pdf)
      .flag("--keep-fields",
            "keep the formula fields live (property keepFields); by\n"
            "default they are stored as the results they show",
            options.keepFields)
      .option("--file-names", "RULE",
              "name the files after the run stamp (stamp, the default)\n"
              "or after their object (object: Order-ID.doc); property fileNames",
              into(options.fileNames))
      .option("--properties", "FILE", "read the control's properties from FILE, write them back",
              into(options.properties))
      .flag("--gui",
            "show the control's screen: the user answers a batch's options\n"
            "and uses the result panel's commands, then closes the window",
            options.gui)
      .epilogue(
          "Prints the path of every document that remains, one a line; messages go to\n"
          "standard error. A batch takes each object once, writes \"Document k sur N\"\n"
          "there before each document when it is a terminal, ends after the current\n"
          "document on Ctrl-C or SIGTERM, and ends with its summary. Exit status: 0\n"
          "when no message was shown, 1 otherwise (an object of a batch that failed or\n"
          "never started too), 2 for a usage error.\n");
  if (std::optional<int> status = line.parse(args)) return status;
  if (options.type.empty() || options.templateId.empty() || options.oids.empty()) {
    return line.usageError("--type, --template and at least one --oid are needed");
  }
  if ((options.saveDir || options.print) && !options.batch) return line.usageError("--save-dir and --print need --batch");
  if (options.gui && (options.saveDir || options.print)) {
    return line.usageError("with --gui the save folder and the print are the user's choices");
  }
  if (options.fileNames && *options.fileNames != generator::kStampFileNames &&
      *options.fileNames != generator::kObjectFileNames) {
    return line.usageError("--file-names is stamp or object");
  }
  if (options.printing.chosen() && !options.print) {
    return line.usageError("--printer and --print-command need --print");
  }
  return std::nullopt;
}

// The container's part: a property bag that cannot be read or written is
// reported here, not by the control.
template <class Use>
bool withBag(const std::string& path, Use use) {
  try {
    platform::FilePropertyBag bag(path);
    use(bag);
    return true;
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "talvero generate: %s: %s\n", path.c_str(), failure.what());
    return false;
  }
}

// A line for the user on standard error.
void writeLines(const std::string& text) {
  std::fprintf(stderr, "%s%s", text.c_str(), !text.empty() && text.back() == '\n' ? "" : "\n");
  std::fflush(stderr);
}

// Without a screen every box counts, the questions the command answered
// itself included: the user saw none of them asked. A batch that failed
// somewhere (an object never started too) is a message shown.
bool anyMessage(const platform::CountingMessageBox& box, const HostPage& page, bool headless) {
  const int shown = headless ? box.count() : box.reports();
  return shown != 0 || (page.control().batchProcess() && page.summary().anyFailure());
}

int run(const GenerateOptions& options, HostScreen* screen) {
  // Without a screen the boxes are written to standard error and answered as
  // a user who accepts.
  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(screen != nullptr ? screen->messageBox() : console);
  auto word = [&options] {
    auto created = generator::createWord();
    created->setPrintBackend(options.printing.backend());
    return created;
  };
  HostPage page = screen != nullptr ? HostPage(box, *screen, word) : HostPage(box, word);
  generator::ValueReaderActiveX& control = page.control();
  page.report = writeLines;
  if (::isatty(STDERR_FILENO) == 1) page.progress = writeLines;
  if (!options.properties) control.InitProperties();
  else if (!withBag(*options.properties, [&](auto& bag) { control.ReadProperties(bag); })) return 1;

  if (page.display()) {
    if (options.host) control.host(*options.host);
    if (options.batch) control.batchProcess(true);
    if (options.keepFields) control.keepFields(true);
    if (options.fileNames) control.fileNames(*options.fileNames);
    generator::BatchAnswers answers;
    answers.save = options.saveDir.has_value();
    if (answers.save) answers.saveDirectory = typedFolder(*options.saveDir);
    answers.print = options.print;
    page.cycle(options.type, options.templateId, options.oids, answers);
    if (screen != nullptr) page.waitForUser();
  }

  if (options.properties && !withBag(*options.properties, [&](auto& bag) {
        control.WriteProperties(bag);
        bag.save();
      })) {
    return 1;
  }
  const std::vector<std::string> documents = page.remainingDocuments();
  for (const std::string& path : documents) std::printf("%s\n", path.c_str());
  const bool pdfsWritten = !options.pdf || writePdfsBeside(documents, "talvero generate: ");
  return !anyMessage(box, page, screen == nullptr) && pdfsWritten ? 0 : 1;
}

int generateCommand(const std::vector<std::string>& args) {
  GenerateOptions options;
  if (std::optional<int> status = parse(args, options)) return *status;
  if (!options.gui) return run(options, nullptr);
  return withGuiScreen([&options](HostScreen& screen) { return run(options, &screen); });
}

}  // namespace

static const bool registered = registerCommand({"generate", std::string("generate ") + kSynopsis, generateCommand});

}  // namespace app

// talvero generate: what the page hosting the generator control does, on
// the command line.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "control_settings.h"
#include "gui.h"
#include "host_page.h"
#include "pdf_beside.h"
#include "platform/command_line.h"
#include "platform/failure.h"
#include "platform/message_box.h"
#include "print_options.h"
#include "word/application.h"

namespace app {

namespace {

const char* const kSynopsis =
    "--type T --template MID (--oid ID [--oid ID ...] | --oid-file FILE) [--shard K/N] [--host URL] "
    "[--batch [--save-dir DIR] [--print [--printer NAME] [--print-command C]...]] [--pdf] [--keep-fields] "
    "[--file-names stamp|object] [--properties FILE] [--gui]";

// Every count-th object starting at the index-th (from 0).
struct Shard {
  std::size_t index = 0, count = 1;
};

std::optional<std::size_t> wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<std::size_t>(std::stoul(text));
}

// "K/N", 0 <= K < N.
std::optional<Shard> shardOf(const std::string& text) {
  const std::string::size_type slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::optional<std::size_t> index = wholeNumber(text.substr(0, slash));
  const std::optional<std::size_t> count = wholeNumber(text.substr(slash + 1));
  if (!index || !count || *count == 0 || *index >= *count) return std::nullopt;
  return Shard{*index, *count};
}

struct GenerateOptions {
  std::string type;
  std::string templateId;
  std::vector<std::string> oids;
  std::optional<std::string> oidFile;
  std::optional<Shard> shard;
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
      .option("--oid-file", "FILE",
              "the objects' identifiers, one a line (blank lines skipped);\n"
              "- for standard input",
              into(options.oidFile))
      .option("--shard", "K/N",
              "only every N-th object, starting at the K-th (K from 0 to N-1):\n"
              "N processes with K = 0 ... N-1 share one list",
              [&options](const std::string& value) -> std::optional<std::string> {
                options.shard = shardOf(value);
                if (!options.shard) return "expected K/N with 0 <= K < N";
                return std::nullopt;
              })
      .option("--host", "URL",
              "the value server's base URL (default: the settings' host,\n"
              "the user's over the site's, else http://localhost:8080/Corvane-dev)",
              into(options.host))
      .flag("--batch", "one cycle for every object, options answered from:", options.batch)
      .option("--save-dir", "DIR",
              "keep the documents in DIR (\"\": the temporary folder); a batch\n"
              "without it keeps none",
              into(options.saveDir))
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
      .option("--properties", "FILE",
              "read the control's properties from FILE, write them back\n"
              "(else they are the user's settings over the site's, read only)",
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
  if (options.type.empty() || options.templateId.empty() || (options.oids.empty() && !options.oidFile)) {
    return line.usageError("--type, --template and at least one --oid (or --oid-file) are needed");
  }
  if (options.oidFile && !options.oids.empty()) return line.usageError("--oid and --oid-file exclude each other");
  if ((options.saveDir || options.print) && !options.batch)
    return line.usageError("--save-dir and --print need --batch");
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

// The identifiers of `in`, a line each, without blanks around them.
std::vector<std::string> identifiersOf(std::istream& in) {
  std::vector<std::string> ids;
  for (std::string line; std::getline(in, line);) {
    const std::string::size_type begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos) continue;
    ids.push_back(line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1));
  }
  return ids;
}

// The objects of this run: those of the file (or standard input) when one
// is given, then this process's shard of them. False after telling why the
// file cannot be read.
bool takeObjects(GenerateOptions& options) {
  if (options.oidFile) {
    if (*options.oidFile == "-") {
      options.oids = identifiersOf(std::cin);
    } else {
      std::ifstream in(*options.oidFile);
      if (!in) {
        std::fprintf(stderr, "talvero generate: %s: cannot be read\n", options.oidFile->c_str());
        return false;
      }
      options.oids = identifiersOf(in);
    }
  }
  if (options.shard) {
    std::vector<std::string> mine;
    for (std::size_t i = options.shard->index; i < options.oids.size(); i += options.shard->count) {
      mine.push_back(std::move(options.oids[i]));
    }
    options.oids = std::move(mine);
  }
  return true;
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
  page.logAs("talvero generate");
  generator::ValueReaderActiveX& control = page.control();
  page.report = writeLines;
  if (::isatty(STDERR_FILENO) == 1) page.progress = writeLines;
  // The container's part: settings that cannot be read or written are
  // reported here, not by the control.
  if (!withControlSettings("talvero generate", options.properties,
                           [&](platform::SiteSettings& settings) { control.ReadProperties(settings); })) {
    return 1;
  }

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

  if (options.properties &&
      !withControlSettings("talvero generate", options.properties, [&](platform::SiteSettings& settings) {
        control.WriteProperties(settings);
        settings.save();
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
  if (!takeObjects(options)) return 1;
  // A shard may hold no object: nothing to generate is no failure.
  if (options.oids.empty()) return 0;
  if (!options.gui) return run(options, nullptr);
  return withGuiScreen([&options](HostScreen& screen) { return run(options, &screen); });
}

}  // namespace

static const bool registered = registerCommand({"generate", std::string("generate ") + kSynopsis, generateCommand});

}  // namespace app

// talvero merge: fills a template with a value document offline, as a
// generation run does with the server's reply.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "command.h"
#include "merger/xml_parser.h"
#include "platform/atomic_file.h"
#include "platform/failure.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"
#include "platform/trap.h"
#include "print_options.h"
#include "word/application.h"
#include "word/converter.h"

namespace app {

namespace {

const char* const kSynopsis =
    "TEMPLATE VALUES.xml -o OUT [--pdf OUT.pdf] [--keep-fields]\n"
    "                     [--print [--printer NAME] [--print-command 'PROGRAM ARG...']...]";

struct Options {
  std::string templatePath;
  std::string valuesPath;
  std::string outPath;
  std::string pdfPath;
  bool keepFields = false;
  bool print = false;
  PrintOptions printing;
};

// Nothing when `options` is complete; else the exit status.
std::optional<int> parse(const std::vector<std::string>& args, Options& options) {
  platform::CommandLine line("talvero merge", kSynopsis);
  line.describe(
          "Writes the values of VALUES.xml (a value document, its root element first)\n"
          "into the keywords of the Word template TEMPLATE and saves the result as OUT.\n"
          "TEMPLATE itself is not changed. Every message goes to standard error.\n")
      .option("-o", "OUT", "where the merged document is saved", options.outPath)
      .option("--pdf", "OUT.pdf", "also write the document as a PDF (through LibreOffice)", options.pdfPath)
      .flag("--keep-fields",
            "keep the formula fields live; by default they are stored\n"
            "as the results they show, so that every reader shows them",
            options.keepFields)
      .flag("--print",
            "also print it (as PDF, through CUPS), and return once\n"
            "the print server has completed the job",
            options.print);
  options.printing.declare(line);
  line.epilogue("Exit status: 0 when no message was shown, 1 otherwise, 2 for a usage error.\n");
  std::vector<std::string> positional;
  if (std::optional<int> status = line.parse(args, &positional)) return status;
  if (positional.size() != 2) return line.usageError("expected TEMPLATE and VALUES.xml");
  if (options.outPath.empty()) return line.usageError("-o OUT is required");
  if (options.printing.chosen() && !options.print) {
    return line.usageError("--printer and --print-command need --print");
  }
  options.templatePath = positional[0];
  options.valuesPath = positional[1];
  return std::nullopt;
}

// Hands the value document over as a generation run hands the server's
// reply: text that does not parse leaves an empty document, which the merge
// reports. The file's text is parsed once, in place, and kept as the
// document's storage: nothing is copied.
bool loadValues(const std::string& path, merger::XmlParser& parser, platform::MessageBox& box) {
  std::string text;
  try {
    text = platform::readFileBytes(path);
  } catch (const platform::Failure&) {
    box.show({"talvero merge: cannot read " + path, platform::Buttons::OK, platform::Icon::None, "talvero"});
    return false;
  }
  merger::ValueDocument values;
  values.load(std::move(text));
  parser.xDoc(std::move(values));
  return true;
}

// The same file by device and inode, whatever the names (hard links too);
// for a file not there yet, the same path once "." and ".." are resolved.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  const bool firstThere = ::stat(a.c_str(), &first) == 0;
  const bool secondThere = ::stat(b.c_str(), &second) == 0;
  if (firstThere && secondThere) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  std::error_code ignored;
  return !firstThere && !secondThere &&
         std::filesystem::weakly_canonical(a, ignored) == std::filesystem::weakly_canonical(b, ignored);
}

// Why the merge may not write `output` (the -o file or the PDF), or
// nothing: it is a file the merge reads, the other output, or something
// other than a regular file (the package writer refuses those at the save).
std::optional<std::string> refusedOutput(const std::string& output, const Options& options, bool pdf) {
  const std::string what = pdf ? "the PDF " + output : "the output " + output;
  const std::string choose = pdf ? "; choose another PDF" : "; choose another output";
  if (sameFile(output, options.templatePath)) return what + " is the template itself" + choose;
  if (sameFile(output, options.valuesPath)) return what + " is the values file itself" + choose;
  if (!pdf) return std::nullopt;
  if (sameFile(output, options.outPath)) return what + " is the output itself" + choose;
  struct stat existing {};
  if (::lstat(output.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return what + " is not a regular file (a folder, a link, a device or a FIFO)" + choose;
  }
  return std::nullopt;
}

// LibreOffice writes the PDF into a folder of this run; it replaces the
// target as a saved package does: atomically, keeping the replaced file's
// mode.
void writePdf(const std::string& document, const std::string& pdf, platform::MessageBox& box) {
  try {
    const platform::PrivateFolder folder("talvero-pdf-");
    const std::string converted = folder / "document.pdf";
    word::convertToPdf(document, converted);
    platform::writeFileAtomically(pdf, platform::readFileBytes(converted), platform::FileMode::KeepReplaced);
  } catch (const platform::Failure& failure) {
    box.show({"talvero merge: no PDF written to " + pdf + " (" + platform::numberAndDescription(failure) + ")",
              platform::Buttons::OK, platform::Icon::None, "talvero"});
  }
}

int merge(const std::vector<std::string>& args) {
  Options options;
  if (std::optional<int> status = parse(args, options)) return *status;

  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  // The merge never changes what it reads, so an output that is one of its
  // inputs can only be a mistake that would destroy it.
  std::optional<std::string> refused = refusedOutput(options.outPath, options, false);
  if (!refused && !options.pdfPath.empty()) refused = refusedOutput(options.pdfPath, options, true);
  if (refused) {
    box.show({"talvero merge: " + *refused, platform::Buttons::OK, platform::Icon::None, "talvero"});
    return 1;
  }
  merger::XmlParser parser(box);
  if (!loadValues(options.valuesPath, parser, box)) return 1;
  auto application = std::make_shared<word::Application>();
  if (options.print) application->setPrintBackend(options.printing.backend());
  parser.wo(application);
  parser.word_filename(options.templatePath);
  parser.tobeP(options.print);
  parser.keepFields(options.keepFields);
  parser.save_as_location(options.outPath);
  parser.find_replace_in_Word();
  if (!options.pdfPath.empty() && box.count() == 0) writePdf(options.outPath, options.pdfPath, box);
  return box.count() == 0 ? 0 : 1;
}

}  // namespace

static const bool registered =
    registerCommand({"merge", "merge TEMPLATE VALUES.xml -o OUT [--pdf OUT.pdf] [--keep-fields] [--print]", merge});

}  // namespace app

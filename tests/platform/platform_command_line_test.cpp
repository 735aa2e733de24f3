/*
 * Checks a command line parser whose options are bound to variables. Line sets up one example
 * parser together with the variables it fills, and parsed runs it while capturing standard error.
 * The parser returns no status when the program should go on, 0 after printing help and 2 after a
 * usage error. Parsing changes the bound variables, so each run starts from a new Line.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

using platform::CommandLine;

// The parser writes into the fields beside it and its callback holds this, so a Line must stay
// where it was built: a copy's parser would still fill the original.
struct Line {
  std::string type;
  std::vector<std::string> oids;
  bool batch = false;
  CommandLine line{"talvero example", "--type T [--oid ID]... [--batch] [FILE...]"};

  Line() {
    line.describe("Does what an example does.\n")
        .option("--type", "T", "the objects' type", type)
        .option("--oid", "ID", "an object's identifier;\nrepeat for several objects",
                [this](const std::string& value) -> std::optional<std::string> {
                  // A returned text refuses the value and becomes the problem shown in the usage
                  // error; nullopt accepts it.
                  if (value.empty()) return "empty identifier";
                  oids.push_back(value);
                  return std::nullopt;
                })
        .flag("--batch", "one cycle for every object", batch)
        .epilogue("Exit status: 0, 1, or 2 for a usage error.\n");
  }
};

// The status and what went to standard error.
std::pair<std::optional<int>, std::string> parsed(Line& line, const std::vector<std::string>& args,
                                                  std::vector<std::string>* positional = nullptr) {
  testing::internal::CaptureStderr();
  // Kept in a statement of its own so that parsing has written its messages before they are
  // collected. Collecting also ends the capture, which googletest needs before another can begin.
  const std::optional<int> status = line.line.parse(args, positional);
  return {status, testing::internal::GetCapturedStderr()};
}

TEST(CommandLine, TakesValuesAfterTheOptionOrAfterAnEqualsSign) {
  Line line;
  std::vector<std::string> files;
  // Whatever follows an option that needs a value is that value, even "-2" with its leading dash.
  // Positional arguments may stand between options.
  const auto [status, err] = parsed(line, {"--type", "Order", "a.docx", "--oid=1", "--oid", "-2", "--batch"}, &files);
  EXPECT_EQ(status, std::nullopt) << err;
  EXPECT_EQ(line.type, "Order");
  EXPECT_EQ(line.oids, (std::vector<std::string>{"1", "-2"}));
  EXPECT_TRUE(line.batch);
  EXPECT_EQ(files, std::vector<std::string>{"a.docx"});
}

TEST(CommandLine, UsageErrorsNameTheProblemShowTheUsageAndEndWithTwo) {
  const std::string usage =
      "usage: talvero example --type T [--oid ID]... [--batch] [FILE...]\n"
      "'talvero example --help' explains every option.\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--type"}, "--type needs a value"},         {{"--colour", "red"}, "unknown option '--colour'"},
      {{"--batch=yes"}, "--batch takes no value"},  {{"--oid="}, "empty identifier"},
      {{"a.docx"}, "unexpected argument 'a.docx'"},
  };
  for (const auto& [args, problem] : cases) {
    Line line;
    // No list for positional arguments is passed here, which is what makes "a.docx" an error; the
    // test above accepts the same argument.
    const auto [status, err] = parsed(line, args);
    EXPECT_EQ(status, 2) << problem;
    EXPECT_EQ(err, "talvero example: " + problem + "\n" + usage);
  }
  Line line;
  testing::internal::CaptureStderr();
  // Lets a program report a problem it finds itself in the same form, and gives it the status to
  // exit with.
  EXPECT_EQ(line.line.usageError("--type is needed"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "talvero example: --type is needed\n" + usage);
}

TEST(CommandLine, HelpListsTheOptionsInOneAlignedColumnAndEndsWithZero) {
  Line line;
  testing::internal::CaptureStdout();
  // Help ends the parsing where it stands, so the unknown option after it is not reported.
  EXPECT_EQ(line.line.parse({"--batch", "-h", "--unknown"}), 0);
  // The widest forms, "--type T" and "--oid ID", have 8 characters; with two blanks before and two
  // after, descriptions start at column 12, counted from 0, and continued lines are indented to
  // it. The parser adds the --help row itself.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "usage: talvero example --type T [--oid ID]... [--batch] [FILE...]\n"
            "\n"
            "Does what an example does.\n"
            "\n"
            "  --type T  the objects' type\n"
            "  --oid ID  an object's identifier;\n"
            "            repeat for several objects\n"
            "  --batch   one cycle for every object\n"
            "  --help    this text\n"
            "\n"
            "Exit status: 0, 1, or 2 for a usage error.\n");
}

}  // namespace

/*
 * Checks a print queue that puts submitted bytes into a private folder and runs a list of commands
 * there, with ordinary programs such as cp and sh standing where a printer's would. A submission
 * starts the job, and pendingJobs then serves both as the count of open jobs and as the place
 * where a failed command surfaces as an exception, so the tests poll it until it returns zero or
 * throws. What a command saw is carried out through files in a separate spool folder, because the
 * job's own folder is removed at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "docx_builder.h"
#include "failure_of.h"
#include "platform/failure.h"
#include "platform/message_pump.h"
#include "word/print_command.h"

namespace word {
namespace {

using Commands = std::vector<PrintCommand::Command>;

// Polls as the merger does, and returns how many polls saw a pending job.
int waitForJobs(PrintCommand& printer) {
  // The loop has no limit of its own, and a failure thrown by pendingJobs passes straight through
  // to the test.
  int polls = 0;
  while (printer.pendingJobs() != 0) {
    ++polls;
    platform::sleepMilliseconds(1);
  }
  return polls;
}

std::filesystem::path folderOf(const std::string& argument) { return std::filesystem::path(argument).parent_path(); }

TEST(PrintCommand, RunsItsCommandsInTurnOnAPrivateCopyThatIsRemovedAfterwards) {
  // After sh -c and the script, the next word becomes $0, so "print" is a filler and
  // {dir}/copy.docx is $1. The short sleep keeps the job open long enough for a poll to see it.
  testsupport::TempDir spool;
  // The first command records the job's folder, so that its removal can be seen.
  PrintCommand printer(
      Commands{{"cp", "{file}", "{dir}/copy.docx"},
               {"sh", "-c", "sleep 0.05; cp \"$1\" \"$2\"; echo \"$3\" > \"$4\"", "print", "{dir}/copy.docx",
                (spool / "printed.docx").string(), "{dir}", (spool / "folder").string()}});
  printer.submit("package bytes", "Facture 12.docx");
  EXPECT_EQ(printer.pendingJobs(), 1);
  EXPECT_GT(waitForJobs(printer), 0);
  EXPECT_EQ(testsupport::readFile(spool / "printed.docx"), "package bytes");
  std::string folder = testsupport::readFile(spool / "folder");
  // echo ended the path with a newline, which would make the path name a folder that does not
  // exist and let the check below pass for nothing.
  folder.pop_back();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(PrintCommand, ReplacesPlaceholdersInsideArgumentsOnce) {
  testsupport::TempDir spool;
  // "$@" writes one argument per line, so a title split at its blanks would show as more than four
  // lines.
  PrintCommand printer(Commands{{"sh", "-c", "printf '%s\\n' \"$@\" > " + (spool / "args").string(), "args", "{title}",
                                 "--title={title}", "{pdf}", "{file}"}});
  // A title that looks like a placeholder, or holds shell syntax, is text.
  printer.submit("x", "{file} $(rm -rf /); `id`");
  waitForJobs(printer);
  std::string args = testsupport::readFile(spool / "args");
  std::vector<std::string> lines;
  // Each round cuts the text up to the next newline; anything after the last newline is not
  // counted as a line.
  for (std::size_t at = 0, end; (end = args.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(args.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "{file} $(rm -rf /); `id`");
  EXPECT_EQ(lines[1], "--title={file} $(rm -rf /); `id`");
  EXPECT_EQ(std::filesystem::path(lines[2]).filename(), "document.pdf");
  EXPECT_EQ(std::filesystem::path(lines[3]).filename(), "document.docx");
  EXPECT_EQ(folderOf(lines[2]), folderOf(lines[3]));
}

TEST(PrintCommand, ATitleNeverArrivesAsAnOption) {
  testsupport::TempDir spool;
  // A leading dash would make a program read the title as options, so "-rf45123.doc" has to arrive
  // as "./-rf45123.doc".
  PrintCommand printer(
      Commands{{"sh", "-c", "printf '%s\\n' \"$@\" > " + (spool / "args").string(), "args", "{title}"}});
  printer.submit("x", "-rf45123.doc");
  waitForJobs(printer);
  EXPECT_EQ(testsupport::readFile(spool / "args"), "./-rf45123.doc\n");
}

TEST(PrintCommand, TheCopyIsPrivateToItsOwner) {
  testsupport::TempDir spool;
  // stat prints the octal modes: 700 for the folder and 600 for the document, so group and others
  // have no access.
  PrintCommand printer(
      Commands{{"sh", "-c", "stat -c %a \"$1\" \"$2\" > " + (spool / "modes").string(), "modes", "{dir}", "{file}"}});
  printer.submit("x", "a.docx");
  waitForJobs(printer);
  EXPECT_EQ(testsupport::readFile(spool / "modes"), "700\n600\n");
}

TEST(PrintCommand, AProgramThatCannotStartFailsTheSubmission) {
  PrintCommand printer(Commands{{"talvero-no-such-printer", "{file}"}});
  try {
    // The failure comes out of submit itself, not out of a later poll, and the job must not stay
    // in the count.
    printer.submit("x", "a.docx");
    FAIL() << "submit did not fail";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), 53);
  }
  EXPECT_EQ(printer.pendingJobs(), 0);
}

TEST(PrintCommand, AFailedCommandIsReportedOnceAndEndsItsJob) {
  testsupport::TempDir spool;
  PrintCommand printer(Commands{{"false"}, {"touch", (spool / "never").string()}});
  printer.submit("x", "a.docx");
  bool reported = false;
  // The limit ends the test after 5000 polls if the failure never comes. A count of zero before
  // any report also leaves the loop, and the check on reported then fails.
  for (int polls = 0; polls < 5000 && !reported; ++polls) {
    try {
      if (printer.pendingJobs() == 0) break;
    } catch (const platform::Failure& failure) {
      reported = true;
      EXPECT_EQ(failure.number(), 4198);
      EXPECT_NE(failure.description().find("false ended with status 1"), std::string::npos);
    }
    platform::sleepMilliseconds(1);
  }
  EXPECT_TRUE(reported);
  // The failure was delivered once and took its job with it, so this call returns zero instead of
  // throwing again.
  EXPECT_EQ(printer.pendingJobs(), 0);
  EXPECT_FALSE(std::filesystem::exists(spool / "never"));
}

TEST(PrintCommand, WhatAFailedCommandSaidGoesIntoTheFailureNotTheTerminal) {
  PrintCommand printer(Commands{{"sh", "-c", "echo 'lp: printer jammed' >&2; echo second line; exit 3"}});
  printer.submit("x", "a.docx");
  testing::internal::CaptureStderr();
  const platform::Failure failure = testsupport::failureOf([&] {
    for (int polls = 0; polls < 5000 && printer.pendingJobs() != 0; ++polls) platform::sleepMilliseconds(1);
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Both output streams of the command end up in the description, with their lines joined by " /
  // ".
  EXPECT_EQ(failure.description(), "Command failed (sh ended with status 3: lp: printer jammed / second line)");
}

TEST(PrintCommand, ArgumentsAreCutAtBlanks) {
  // Spaces and tabs both separate, and runs of them, also at the ends, give no empty arguments.
  EXPECT_EQ(PrintCommand::splitArguments("  lp  -d office\t{file} "),
            (PrintCommand::Command{"lp", "-d", "office", "{file}"}));
  EXPECT_TRUE(PrintCommand::splitArguments("   ").empty());
}

}  // namespace
}  // namespace word

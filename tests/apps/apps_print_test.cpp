// talvero printing on a real print server of the test's own (private_cups.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "apps_program.h"
#include "command_output.h"
#include "private_cups.h"
#include "process.h"

using namespace appstest;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Runs the talvero binary with --print against a print server that each test starts for itself,
// and checks the exit status, standard error and the PDFs that come out. The fixture sets up one
// printer, a template and its values; merge() goes through talvero(), which returns only when the
// program has ended. Tests that must act on the printer while the program waits use Background
// instead. They stop the printer first, poll until a job is active, then enable the printer or
// cancel the job before calling status(), which blocks.
class Printing : public testing::Test {
 protected:
  void SetUp() override {
    cups.addPdfPrinter("office");
    testsupport::writeDocx(templatePath, testsupport::p("Livraison à $$City$$"));
    testsupport::writeFile(valuesPath, "<values><field name=\"City\" value=\"Besançon\"/></values>");
  }

  // An empty environment stands for the private server's settings; a caller passing its own list
  // must include the server to use. TEMP is added in both cases, to this function's own copy of
  // the list.
  Outcome talvero(const std::vector<std::string>& args, std::vector<std::string> environment = {}) {
    if (environment.empty()) environment = cups.environment();
    environment.push_back("TEMP=" + dir.path().string());
    return appstest::talvero(args, dir.path(), environment);
  }
  Outcome merge(const std::vector<std::string>& printing, std::vector<std::string> environment = {}) {
    // What the caller passes follows --print, so an empty list leaves the choice of printer to the
    // program.
    std::vector<std::string> args = {"merge", templatePath, valuesPath, "-o", outPath, "--print"};
    args.insert(args.end(), printing.begin(), printing.end());
    return talvero(args, std::move(environment));
  }

  // dir must stay declared before the three paths, whose initializers use it.
  testsupport::PrivateCups cups;
  testsupport::TempDir dir;
  std::string templatePath = (dir / "template.docx").string();
  std::string valuesPath = (dir / "values.xml").string();
  std::string outPath = (dir / "Livraison 7.docx").string();
};

TEST_F(Printing, MergePrintsOneJobAndReturnsOnceTheServerCompletedIt) {
  Outcome run = merge({"--printer", "office"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Nothing is left to wait for when the command returns.
  EXPECT_TRUE(cups.activeJobs().empty());
  ASSERT_EQ(cups.pdfs().size(), 1u);
  EXPECT_THAT(testsupport::pdfText(cups.pdfs()[0]), HasSubstr("Livraison à Besançon"));
  // The job bears the saved document's name, not the template's.
  EXPECT_THAT(cups.pdfs()[0].filename().string(), HasSubstr("Livraison_7"));
}

// talvero started in the background in `dir`, for a minute at most; status()
// waits for its exit status, ended() tells whether it has ended, err() what
// it wrote to standard error, terminate() sends it SIGTERM (through timeout,
// which passes it on).
class Background {
 public:
  // The shell line is built from err_, pid_ and ended_, so these must be initialized before
  // program_. The file names are fixed: two instances in one directory would share them.
  Background(const fs::path& dir, const std::vector<std::string>& args, const std::vector<std::string>& environment)
      : ended_(dir / "ended"),
        err_(dir / "err"),
        pid_(dir / "pid"),
        program_("/bin/sh", {"-c", command(args, environment)}) {}
  bool ended() const { return fs::exists(ended_); }
  // Blocks until the shell echoes the exit status, its only line, so call it once. The ended file
  // is touched before that echo, hence ended() is true once this returns.
  int status() { return std::stoi(program_.readLine()); }
  std::string err() const { return testsupport::readFile(err_); }
  // The shell creates the pid file before echo fills it, so waiting for its existence alone could
  // hand std::stoi an empty string.
  void terminate() const {
    while (!fs::exists(pid_) || fs::file_size(pid_) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(std::stoi(testsupport::readFile(pid_)), SIGTERM), 0);
  }

 private:
  // Gives: env 'NAME=value' timeout 60 'talvero' 'merge' ... 2>'err' & echo $! >'pid'; wait $!;
  // status=$?; touch 'ended'; echo $status. The status is saved at once because touch would
  // replace $?. A program still running after 60 seconds is ended by timeout, which then yields
  // 124, so status() cannot hang forever.
  std::string command(const std::vector<std::string>& args, const std::vector<std::string>& environment) const {
    std::string line = "env";
    for (const std::string& setting : environment) line += " " + testsupport::shellQuoted(setting);
    line += " timeout 60 " + testsupport::shellQuoted(TALVERO_BINARY);
    for (const std::string& arg : args) line += " " + testsupport::shellQuoted(arg);
    line += " 2>" + testsupport::shellQuoted(err_.string()) + " & echo $! >" + testsupport::shellQuoted(pid_.string());
    return line + "; wait $!; status=$?; touch " + testsupport::shellQuoted(ended_.string()) + "; echo $status";
  }

  // Members are initialized in declaration order: the paths have to precede program_.
  fs::path ended_, err_, pid_;
  testsupport::RunningProgram program_;
};

TEST_F(Printing, OnAStoppedPrinterTheMergeWaitsUntilItIsEnabled) {
  cups.disable("office");
  Background merge(dir.path(), {"merge", templatePath, valuesPath, "-o", outPath, "--print", "--printer", "office"},
                   cups.environment());
  while (cups.activeJobs().empty() && !merge.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The job is queued by now; the second gives a merge that fails to wait the time to end and be
  // caught by the next check.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(merge.ended());
  EXPECT_TRUE(cups.pdfs().empty());
  // Has to come before status(), which would otherwise block until the timeout.
  cups.enable("office");
  EXPECT_EQ(merge.status(), 0) << merge.err();
  EXPECT_EQ(cups.pdfs().size(), 1u);
}

TEST_F(Printing, ACancelledJobEndsTheMergesWaitWithItsReason) {
  cups.disable("office");
  Background merge(dir.path(), {"merge", templatePath, valuesPath, "-o", outPath, "--print", "--printer", "office"},
                   cups.environment());
  std::vector<int> jobs;
  // The ids are kept for the cancellation and the expected message. The ended() test stops the
  // loop if the merge fails before submitting anything; the assertion below then guards jobs[0].
  while ((jobs = cups.activeJobs()).empty() && !merge.ended()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(jobs.size(), 1u);
  cups.cancel(jobs[0]);
  EXPECT_EQ(merge.status(), 1);
  // The match stops before the reason itself, whose wording is left open.
  EXPECT_THAT(merge.err(),
              HasSubstr("talvero: Erreur lors de la fusion (4198 : Command failed (the print server cancelled job " +
                        std::to_string(jobs[0]) + " (Livraison 7.docx): "));
}

TEST_F(Printing, WithoutAPrinterTheUsersDefaultPrinterServes) {
  cups.addPdfPrinter("other");
  cups.setUserDefault("other");
  Outcome run = merge({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(cups.jobsOn("other").size(), 1u);
  EXPECT_TRUE(cups.jobsOn("office").empty());
}

TEST_F(Printing, FailuresAreReportedAsTheMergesWithTheirCause) {
  // The first and third causes run to the closing parenthesis and full stop; the second stops
  // after the address, leaving the system's own error text unchecked.
  struct Case {
    std::vector<std::string> printing;
    std::vector<std::string> environment;
    std::string cause;
  };
  const std::string kMerge = "talvero: Erreur lors de la fusion (4198 : Command failed (";
  for (const Case& c :
       {Case{{"--printer", "nowhere"},
             {},
             "the print server at " + cups.server() + " has no printer named \"nowhere\")."},
        Case{{}, {"CUPS_SERVER=127.0.0.1:1"}, "no print server answers at 127.0.0.1:1: "},
        Case{{}, {}, "no printer was chosen and the print server at " + cups.server() + " has no default printer)."}}) {
    std::vector<std::string> environment = cups.environment();
    // The row's settings come last, so the CUPS_SERVER of the second row prevails, as the address
    // in its expected message shows.
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    Outcome run = merge(c.printing, environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(kMerge + c.cause)) << c.cause;
    // The document was saved before printing failed.
    EXPECT_EQ(testsupport::visibleText(outPath), "Livraison à Besançon\n");
    // Without this, a file left by one row could satisfy the next row's check that the document
    // was saved.
    fs::remove(outPath);
  }
  EXPECT_TRUE(cups.pdfs().empty());
}

TEST_F(Printing, AServerWithoutPrintersSaysSo) {
  // A second server, to which no printer is added; passing its environment keeps the fixture's
  // "office" out of sight.
  testsupport::PrivateCups empty;
  Outcome run = merge({}, empty.environment());
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("(the print server at " + empty.server() + " has no printer at all)."));
}

// Every demo order (the generator's tests print a batch of five).
TEST_F(Printing, ABatchPrintsEveryDocumentWithItsOwnText) {
  DemoServerProcess server;
  std::vector<std::string> args = {"generate",   "--type",  "Order",   "--template", orderTemplate, "--host",
                                   server.url(), "--batch", "--print", "--printer",  "office"};
  // One --oid per order: k = 0 gives 0000000000000121, whose document must contain CMD-2024-121.
  for (int k = 0; k < 4; ++k) args.insert(args.end(), {"--oid", orderId(k)});
  Outcome run = talvero(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(cups.activeJobs().empty());
  ASSERT_EQ(cups.pdfs().size(), 4u);
  // Each document is printed before the next is made: job k+1 is order k's.
  for (int k = 0; k < 4; ++k) EXPECT_THAT(testsupport::pdfText(cups.pdfOf(k + 1)), HasSubstr(orderNumber(k)));
}

// SIGTERM while the first document's job waits on a stopped printer: that
// job is waited for and completes, no later job is submitted, the summary
// names the objects never started, and the exit status is 1.
TEST_F(Printing, SigtermEndsABatchAfterTheDocumentBeingPrinted) {
  DemoServerProcess server;
  cups.disable("office");
  std::vector<std::string> args = {"generate",   "--type",  "Order",   "--template", orderTemplate, "--host",
                                   server.url(), "--batch", "--print", "--printer",  "office"};
  for (int k = 0; k < 3; ++k) args.insert(args.end(), {"--oid", orderId(k)});
  std::vector<std::string> environment = cups.environment();
  // Background does not go through the fixture's talvero(), so TEMP is set here.
  environment.push_back("TEMP=" + dir.path().string());
  Background batch(dir.path(), args, environment);
  while (cups.activeJobs().empty() && !batch.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Sent only once a job is active, so that the signal falls during the wait for the first
  // document and not before it.
  batch.terminate();
  // Time for a program that gave up on the signal to end, which the next check would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(batch.ended()) << "the submitted job is waited for";
  cups.enable("office");
  EXPECT_EQ(batch.status(), 1) << batch.err();
  EXPECT_EQ(cups.jobsOn("office").size(), 1u);
  ASSERT_EQ(cups.pdfs().size(), 1u);
  EXPECT_THAT(testsupport::pdfText(cups.pdfOf(1)), HasSubstr(orderNumber(0)));
  // Of the orders 121 to 123, the first is counted as printed, and 122 and 123 are listed as not
  // started, in the order of their --oid arguments.
  EXPECT_EQ(batch.err(), "Bilan : 1 documents faits, 0 enregistrés, 1 imprimés\nÉchecs :\n" + orderId(1) +
                             " : non commencé\n" + orderId(2) + " : non commencé\n");
}

}  // namespace

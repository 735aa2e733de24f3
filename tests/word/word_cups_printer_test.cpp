// Printing through a real CUPS server of the test's own (see private_cups.h).
#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "command_output.h"
#include "docx_builder.h"
#include "failure_of.h"
#include "private_cups.h"
#include "word/application.h"
#include "word/cups_printer.h"
#include "word/document.h"

namespace {

using namespace std::chrono_literals;
using testing::ContainsRegex;
using testing::HasSubstr;
using testsupport::failureOf;

class CupsPrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    cups.useInThisProcess();
    cups.addPdfPrinter("office");
  }

  // Prints a one-paragraph document named `name` through `printer`.
  void print(word::CupsPrinter& printer, const std::string& text, const std::string& name = "letter.docx") {
    testsupport::writeDocx(dir / name, testsupport::p(text));
    printer.submit(testsupport::readFile(dir / name), name);
  }

  // Polls as the merge does, up to `limit`; the count left.
  static int waitForJobs(word::CupsPrinter& printer, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int pending = printer.pendingJobs();
    while (pending != 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(1ms);
      pending = printer.pendingJobs();
    }
    return pending;
  }

  testsupport::PrivateCups cups;
  testsupport::TempDir dir;
};

TEST_F(CupsPrinterTest, AJobCountsUntilTheServerCompletedItAndItsPdfHoldsTheDocument) {
  word::CupsPrinter printer("office");
  print(printer, "Commande CMD-42 pour Lyon");
  EXPECT_EQ(printer.pendingJobs(), 1);
  ASSERT_EQ(waitForJobs(printer, 60s), 0);
  EXPECT_TRUE(cups.activeJobs().empty());
  ASSERT_EQ(cups.pdfs().size(), 1u);
  EXPECT_THAT(testsupport::pdfText(cups.pdfs()[0]), HasSubstr("Commande CMD-42 pour Lyon"));
  EXPECT_THAT(cups.pdfs()[0].filename().string(), HasSubstr("letter"));
}

TEST_F(CupsPrinterTest, WithoutANameTheUsersDefaultPrinterAtTheTimeServes) {
  cups.addPdfPrinter("other");
  word::CupsPrinter printer;
  EXPECT_THAT(failureOf([&] { print(printer, "x"); }).description(), HasSubstr("has no default printer"));
  cups.setUserDefault("other");
  print(printer, "x");
  EXPECT_EQ(waitForJobs(printer, 60s), 0);
  EXPECT_EQ(cups.jobsOn("other").size(), 1u);
  EXPECT_TRUE(cups.jobsOn("office").empty());
}

TEST_F(CupsPrinterTest, AStoppedPrinterKeepsItsJobPendingUntilItIsEnabled) {
  cups.disable("office");
  word::CupsPrinter printer("office");
  print(printer, "en attente");
  EXPECT_EQ(waitForJobs(printer, 1500ms), 1);
  EXPECT_TRUE(cups.pdfs().empty());
  cups.enable("office");
  EXPECT_EQ(waitForJobs(printer, 60s), 0);
  EXPECT_EQ(cups.pdfs().size(), 1u);
}

TEST_F(CupsPrinterTest, ACancelledJobEndsTheWaitWithTheServersReason) {
  cups.disable("office");
  word::CupsPrinter printer("office");
  print(printer, "annulé");
  const std::vector<int> jobs = cups.activeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  cups.cancel(jobs[0]);
  const platform::Failure failure = failureOf([&] { waitForJobs(printer, 30s); });
  EXPECT_EQ(failure.number(), 4198);
  EXPECT_THAT(failure.description(), HasSubstr("cancelled job " + std::to_string(jobs[0]) + " (letter.docx)"));
  // CUPS's reasons, as the server gives them at the time.
  EXPECT_THAT(failure.description(), ContainsRegex("\\): (processing-to-stop-point|job-canceled-by-user)"));
  EXPECT_EQ(printer.pendingJobs(), 0);
}

TEST_F(CupsPrinterTest, AnUnknownPrinterIsNamed) {
  word::CupsPrinter printer("nowhere");
  const platform::Failure failure = failureOf([&] { print(printer, "x"); });
  EXPECT_EQ(failure.number(), 4198);
  EXPECT_EQ(failure.description(),
            "Command failed (the print server at " + cups.server() + " has no printer named \"nowhere\").");
}

TEST_F(CupsPrinterTest, APrinterThatRejectsJobsRefusesTheJob) {
  cups.reject("office");
  word::CupsPrinter printer("office");
  EXPECT_THAT(failureOf([&] { print(printer, "x"); }).description(),
              HasSubstr("refused the job for printer \"office\""));
  EXPECT_EQ(printer.pendingJobs(), 0);
}

TEST(CupsPrinterWithoutHistory, AJobTheServerForgetsOnceDoneCountsAsFinished) {
  testsupport::PrivateCups cups(/*keepJobHistory=*/false);
  cups.useInThisProcess();
  cups.addPdfPrinter("office");
  testsupport::TempDir dir;
  testsupport::writeDocx(dir / "a.docx", testsupport::p("oublié"));
  word::CupsPrinter printer("office");
  printer.submit(testsupport::readFile(dir / "a.docx"), "a.docx");
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (printer.pendingJobs() != 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(printer.pendingJobs(), 0);
  EXPECT_EQ(cups.pdfs().size(), 1u);
}

TEST(CupsPrinterWithoutServer, NoServerIsNamed) {
  testsupport::TempDir dir;
  setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  cupsSetServer(nullptr);
  word::CupsPrinter printer;
  const platform::Failure failure = failureOf([&] { printer.submit("", "x.docx"); });
  EXPECT_EQ(failure.number(), 4198);
  EXPECT_THAT(failure.description(), HasSubstr("no print server answers at 127.0.0.1:1"));
}

}  // namespace

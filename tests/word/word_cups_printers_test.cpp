// The printer choice on a real CUPS server of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "failure_of.h"
#include "private_cups.h"
#include "word/cups_printers.h"

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testsupport::failureOf;

auto printer(const std::string& name, bool isDefault) {
  return testing::AllOf(Field(&word::PrinterInfo::name, name), Field(&word::PrinterInfo::isDefault, isDefault));
}

class CupsPrintersTest : public testing::Test {
 protected:
  void SetUp() override {
    cups.useInThisProcess();
    cups.addPdfPrinter("accounts");
    cups.addPdfPrinter("office");
  }

  testsupport::PrivateCups cups;
  word::CupsPrinters printers;
};

TEST_F(CupsPrintersTest, ListsThePrintersWithTheUsersDefaultMarked) {
  EXPECT_THAT(printers.list(), ElementsAre(printer("accounts", false), printer("office", false)));
  cups.setUserDefault("office");
  EXPECT_THAT(printers.list(), ElementsAre(printer("accounts", false), printer("office", true)));
}

TEST_F(CupsPrintersTest, TheChosenDefaultIsKeptInTheUsersLpoptions) {
  printers.makeDefault("accounts");
  EXPECT_EQ(cups.lpoptionsDefault(), "accounts");
  printers.makeDefault("office");
  EXPECT_EQ(cups.lpoptionsDefault(), "office");
  EXPECT_THAT(printers.list(), ElementsAre(printer("accounts", false), printer("office", true)));
}

TEST_F(CupsPrintersTest, AnUnknownPrinterCannotBecomeTheDefault) {
  cups.setUserDefault("office");
  const platform::Failure failure = failureOf([&] { printers.makeDefault("nowhere"); });
  EXPECT_EQ(failure.number(), 4198);
  EXPECT_THAT(failure.description(), HasSubstr("has no printer named \"nowhere\""));
  EXPECT_EQ(cups.lpoptionsDefault(), "office");
}

}  // namespace

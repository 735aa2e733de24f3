/*
 * Checks the stamps that make generated file names unique and the names built from them. A
 * RunStamp is a time of day in seconds, kept to seven significant digits; StampedNames reads one
 * from its clock and steps it until the name is free. A name is taken when it exists on disk or
 * was already handed out. Most tests pass in a fixed clock, so the expected names are exact.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "docx_builder.h"
#include "generator/detail/run_stamp.h"
#include "generator/detail/stamped_names.h"
#include "platform/failure.h"

using namespace generator;

// Seven digits are shared between both sides of the decimal sign: 45123.45 leaves two decimals,
// while 3723.1234 leaves three and becomes 3723,123. Trailing zeros are dropped together with a
// bare separator, so 45123.0 gives 45123.
TEST(RunStamp, WritesSevenSignificantDigitsOfTheSinglePrecisionValue) {
  struct Case {
    double seconds;
    std::string text;
  };
  const Case cases[] = {
      {45123.45, "45123,45"},
      {45123.0, "45123"},
      {45123.5, "45123,5"},
      {45123.456, "45123,46"},  // single precision holds 45123.457...
      {3723.1234, "3723,123"},
      {86399.99, "86399,99"},
      {0.5, "0,5"},
      {0.0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunStamp::of(c.seconds).text(','), c.text) << c.seconds;
  EXPECT_EQ(RunStamp::of(45123.45).text('.'), "45123.45");
}

// The step is one unit of the seventh digit, even when the text shows fewer: 45123 becomes
// 45123,01. A carry may shorten the text, as from 45123,99 to 45124.
TEST(RunStamp, NextStepsTheLastDigit) {
  struct Case {
    double seconds;
    std::string next;
  };
  const Case cases[] = {{45123.45, "45123,46"}, {45123.99, "45124"}, {45123.0, "45123,01"}, {9.999999, "10"}};
  for (const auto& c : cases) EXPECT_EQ(RunStamp::of(c.seconds).next().text(','), c.next) << c.seconds;
}

TEST(RunStamp, NowLiesWithinTheDay) {
  // Written with a point because std::stod follows the program's locale, which is the C one unless
  // it has been changed.
  std::string text = RunStamp::now().text('.');
  double seconds = std::stod(text);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86400.0);
}

TEST(UserDecimalPoint, FollowsTheUserLocaleNotTheProgramOne) {
  const char* old = std::getenv("LC_ALL");
  // Copied at once, since the setenv calls below may invalidate the pointer getenv returned. At
  // the end the variable is put back, or removed if it was not set, so other tests see the
  // environment they expect.
  std::string saved = old ? old : "";
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(userDecimalPoint(), '.');
  ::setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);  // not installed: the C convention
  EXPECT_EQ(userDecimalPoint(), '.');
  if (old) ::setenv("LC_ALL", saved.c_str(), 1);
  else ::unsetenv("LC_ALL");
}

// The clock stands still and no file is created, so only the memory of earlier names prevents a
// repeat. Each prefix has its own sequence: Order still gets 45123,45 after object has used it.
TEST(StampedNames, NamesKeepTheirFormAndNeverRepeatWithinOneStamp) {
  testsupport::TempDir dir;
  StampedNames names([] { return RunStamp::of(45123.45); }, ',');
  const std::string d = dir.path().string();
  EXPECT_EQ(names.take(d, "object", ".xml"), d + "/object45123,45.xml");
  EXPECT_EQ(names.take(d, "Order", ".doc"), d + "/Order45123,45.doc");
  EXPECT_EQ(names.take(d, "object", ".xml"), d + "/object45123,46.xml");
  EXPECT_EQ(names.take(d, "object", ".xml"), d + "/object45123,47.xml");
}

TEST(StampedNames, SkipsNamesPresentOnDiskDanglingLinksIncluded) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "Order45123,45.doc", "earlier run");
  // The link's target does not exist, so a check that follows links would call the name free. The
  // name is occupied all the same, and the next stamp is used.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "Order45123,46.doc");
  StampedNames names([] { return RunStamp::of(45123.45); }, ',');
  EXPECT_EQ(names.take(dir.path().string(), "Order", ".doc"), (dir / "Order45123,47.doc").string());
  EXPECT_EQ(testsupport::readFile(dir / "Order45123,45.doc"), "earlier run");
}

TEST(StampedNames, FollowTheClockOnceItPassesTheStampsTaken) {
  testsupport::TempDir dir;
  // One reading for each take: four in the first folder and two in the other. The three equal
  // times give 45, 46 and 47 hundredths, then 45200 is past the last stamp and is used as it is.
  const double times[] = {45123.45, 45123.45, 45123.45, 45200.0, 9999.999, 10000.0};
  int call = 0;
  StampedNames names([&] { return RunStamp::of(times[call++]); }, ',');
  const std::string d = dir.path().string();
  std::vector<std::string> taken;
  for (int i = 0; i < 4; ++i) taken.push_back(names.take(d, "Order", ".doc"));
  EXPECT_EQ(taken, (std::vector<std::string>{d + "/Order45123,45.doc", d + "/Order45123,46.doc",
                                             d + "/Order45123,47.doc", d + "/Order45200.doc"}));
  // Another folder has stamps of its own, with their own precision.
  EXPECT_EQ(names.take(d + "/sub", "Order", ".doc"), d + "/sub/Order9999,999.doc");
  // Stamps must be compared as numbers: as text, 10000 would sort before 9999,999 and look like a
  // step back.
  EXPECT_EQ(names.take(d + "/sub", "Order", ".doc"), d + "/sub/Order10000.doc");
}

// takeNamed tries the plain name first and adds a stamp only when that name is taken, on disk or
// by an earlier call. A further repeat steps the stamp from 45123,45 to 45123,46.
TEST(StampedNames, NamedFilesStepAsideWithAStampWhenTheirNameIsTaken) {
  testsupport::TempDir dir;
  const std::string d = dir.path().string();
  testsupport::writeFile(dir / "Order-0000000000000121.doc", "the user's own");
  StampedNames names([] { return RunStamp::of(45123.45); }, ',');
  EXPECT_EQ(names.takeNamed(d, "Order-0000000000000122", ".doc"), d + "/Order-0000000000000122.doc");
  EXPECT_EQ(names.takeNamed(d, "Order-0000000000000121", ".doc"), d + "/Order-0000000000000121-45123,45.doc")
      << "present on disk";
  EXPECT_EQ(names.takeNamed(d, "Order-0000000000000122", ".doc"), d + "/Order-0000000000000122-45123,45.doc")
      << "handed out in the cycle";
  EXPECT_EQ(names.takeNamed(d, "Order-0000000000000122", ".doc"), d + "/Order-0000000000000122-45123,46.doc");
  EXPECT_EQ(names.takeNamed(d, "object-0000000000000122", ".xml"), d + "/object-0000000000000122.xml");
}

// A name that cannot exist on disk would look present for ever (a NUL cuts
// the path short): it fails at once instead of trying the next stamp.
TEST(StampedNames, APathThatCannotExistIsAFailureNotARetry) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / ".X11-unix", "an entry of the folder");
  StampedNames names([] { return RunStamp::of(45123.45); }, ',');
  // Returns the failure's number, or 0 when a name was handed out.
  auto failureOf = [&](const std::string& directory, const std::string& prefix) {
    try {
      names.take(directory, prefix, ".doc");
    } catch (const platform::Failure& failure) {
      return failure.number();
    }
    return 0;
  };
  // The explicit length of 11 keeps the NUL and the x after it; built from the literal alone, the
  // string would end at the NUL. Cut there, the path would name the entry created above whatever
  // the stamp.
  EXPECT_EQ(failureOf(dir.path().string(), std::string(".X11-unix\0x", 11)), 52);
  EXPECT_EQ(failureOf(dir.path().string() + std::string("\0", 1), "Order"), 52);
  EXPECT_EQ(failureOf(dir.path().string(), std::string(300, 'n')), 75) << "a name too long to look at";
}

// The screens' commands where no display can be reached: a message and
// status 1, not Qt's abort.
#include <gtest/gtest.h>

#include "apps_program.h"

namespace {

// One command line to try. The prefix is how that command starts its messages, which differs even
// between two subcommands of the same binary.
struct ScreenCommand {
  const char* name;
  const char* binary;
  std::vector<std::string> args;
  const char* prefix;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCommand.
void PrintTo(const ScreenCommand& command, std::ostream* out) { *out << command.name; }

class WithoutDisplay : public testing::TestWithParam<ScreenCommand> {};

TEST_P(WithoutDisplay, SaysSoAndExitsWithOne) {
  testsupport::TempDir dir;
  const ScreenCommand& command = GetParam();
  // The variables are set to empty so that a display of the session running the tests is not
  // picked up.
  appstest::Outcome run =
      appstest::program(command.binary, command.args, dir.path(),
                        {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=" + dir.path().string()},
                        "{\"get\": \"oid\"}\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string(command.prefix) +
                         "no display to show the screen on: set DISPLAY (or "
                         "QT_QPA_PLATFORM=offscreen)\n");
}

// The test writes no control.bag, and the exact match on standard error leaves no room for a
// message about it.
INSTANTIATE_TEST_SUITE_P(
    Screens, WithoutDisplay,
    testing::Values(ScreenCommand{"AnalyserScreen", VEZEZIVAZ_BINARY, {}, "vezezivaz: "},
                    ScreenCommand{"HostWithScreen", TALVERO_BINARY, {"host", "--gui"}, "talvero: "},
                    ScreenCommand{
                        "PropertyPage", TALVERO_BINARY, {"properties", "control.bag"}, "talvero properties: "}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace

// --version on every program: the project's version and the revision of the
// sources, and nothing else done (the loader test of the headless commands,
// apps_screens_module_test, shows that it maps no Qt).
#include <gtest/gtest.h>

#include <ostream>
#include <regex>

#include "apps_program.h"

namespace {

struct VersionCase {
  const char* program;
  const char* binary;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.program; }

class VersionOption : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionOption, PrintsTheVersionAndTheRevision) {
  testsupport::TempDir dir;
  // No server, no display, no office: none of them is needed.
  const appstest::Outcome run =
      appstest::program(GetParam().binary, {"--version"}, dir.path(), {"DISPLAY=", "PATH=/nonexistent"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::regex_match(
      run.out, std::regex(std::string(GetParam().program) + " [0-9]+\\.[0-9]+ \\(revision [0-9A-Za-z._-]+\\)\n")))
      << run.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionOption,
                         testing::Values(VersionCase{"talvero", TALVERO_BINARY},
                                         VersionCase{"vezezivaz", VEZEZIVAZ_BINARY},
                                         VersionCase{"talvero-server", TALVERO_SERVER_BINARY}),
                         [](const testing::TestParamInfo<VersionCase>& each) {
                           std::string name = each.param.program;
                           return name == "talvero-server" ? std::string("server") : name;
                         });

}  // namespace

// talvero open-url and install-desktop, as the desktop runs them.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps_program.h"

using namespace appstest;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh home_, and user() hands its folders to the program under test and to
// xdg-mime alike, so what one writes the other finds, away from the home of whoever runs the
// tests.
class DesktopLinks : public ::testing::Test {
 protected:
  // A user of their own: home, data and configuration folders in a temp dir.
  std::vector<std::string> user() const {
    // The two empty values make a session with no desktop environment and no X display, whatever
    // the test machine has.
    return {"HOME=" + home_.path().string(), "XDG_DATA_HOME=" + (home_ / "data").string(),
            "XDG_CONFIG_HOME=" + (home_ / "config").string(), "XDG_CURRENT_DESKTOP=", "DISPLAY="};
  }
  testsupport::TempDir home_;
};

TEST_F(DesktopLinks, InstallWritesAValidEntryAndMakesItTheHandlerOfTalveroLinks) {
  Outcome install = talvero({"install-desktop"}, home_.path(), user());
  ASSERT_EQ(install.status, 0) << install.err;
  const fs::path entry = home_ / "data" / "applications" / "talvero-url.desktop";
  // The whole output is compared: one line with the entry's path and nothing else.
  EXPECT_EQ(install.outLines(), std::vector<std::string>{entry.string()});
  const std::string text = testsupport::readFile(entry);
  EXPECT_TRUE(contains(text, "MimeType=x-scheme-handler/talvero;\n")) << text;
  // Unquoted: the generic xdg-open of a session without a desktop
  // environment takes quotes for part of the program's name.
  EXPECT_TRUE(contains(text, "Exec=" + fs::canonical(TALVERO_BINARY).string() + " open-url %u\n")) << text;

  Outcome validation = testsupport::runProgram("/usr/bin/desktop-file-validate", {entry.string()});
  EXPECT_EQ(validation.status, 0) << validation.out << validation.err;
  // The validator can print warnings and hints and still exit with 0, so its silence is asked for
  // separately.
  EXPECT_EQ(validation.out + validation.err, "");

  // xdg-mime must run with the same variables as the install, or it would look up the handler in
  // other folders.
  Outcome query = program("/usr/bin/xdg-mime", {"query", "default", "x-scheme-handler/talvero"}, home_.path(), user());
  EXPECT_EQ(query.out, "talvero-url.desktop\n") << query.err;
}

struct RefusedCase {
  const char* name;
  const char* link;
  const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// DesktopLinks already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RefusedOpenUrl : public DesktopLinks, public ::testing::WithParamInterface<RefusedCase> {};

// TEMP holds a file that a link names: it stays as it was.
TEST_P(RefusedOpenUrl, EndsBeforeAnythingIsShownOrFetched) {
  testsupport::TempDir temp;
  testsupport::writeFile(temp / "victim", "precious");
  std::vector<std::string> environment = user();
  environment.push_back("TEMP=" + temp.path().string());
  Outcome run = talvero({"open-url", GetParam().link}, home_.path(), environment);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(contains(run.err, GetParam().message)) << run.err;
  EXPECT_EQ(run.out, "");
  // The configuration folder must not even be created: a refused link leaves no trace for later
  // runs.
  EXPECT_FALSE(fs::exists(home_ / "config" / "talvero")) << "nothing remembered";
  EXPECT_EQ(testsupport::readFile(temp / "victim"), "precious");
}

// Except for the mailto row, the links carry type, template and oid, so the refusal is due to the
// one part at fault. %00 decodes to a NUL, where a C string ends: "victim%00" would shrink to
// "victim", the file in TEMP. %0A decodes to a line feed, which would make two lines of one host.
INSTANTIATE_TEST_SUITE_P(
    Links, RefusedOpenUrl,
    ::testing::Values(
        RefusedCase{"SaveFolder", "talvero:generate?type=Order&template=1&oid=2&saveDir=/tmp",
                    "link refused: a link may set host, type, template, oid and batch only"},
        RefusedCase{"Print", "talvero:generate?type=Order&template=1&oid=2&print=1", "not \"print\""},
        RefusedCase{"NotHttp", "talvero:generate?host=ftp://x&type=Order&template=1&oid=2", "http or https"},
        RefusedCase{"OtherScheme", "mailto:someone", "not a talvero: link"},
        RefusedCase{"TemplateCutByANul", "talvero:generate?type=Order&template=victim%00&oid=0000000000000121",
                    "the template may not hold"},
        RefusedCase{"TypeCutByANul", "talvero:generate?type=.X11-unix%00x&template=1&oid=2", "the type may not hold"},
        RefusedCase{"TypeAsAnOption", "talvero:generate?type=-rf&template=1&oid=2", "nor begin with -"},
        RefusedCase{"SecondServerOnAnotherLine",
                    "talvero:generate?host=http://a/x%0Ahttp://b/y&type=Order&template=1&oid=2",
                    "without blanks or control characters"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace

// The programs' screens are modules loaded beside the executable only by
// the commands that show them: the headless commands map no Qt library,
// and a missing module is reported, never looked for elsewhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "apps_program.h"
#include "docx_builder.h"

namespace {

using appstest::Outcome;
using testing::HasSubstr;
using testing::Not;

namespace fs = std::filesystem;

struct ProgramCase {
  const char* name;
  const char* binary;
  const char* module;
  std::vector<std::string> (*args)(const testsupport::TempDir& dir);
  const char* failureLine;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
std::string caseName(const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; }

std::vector<std::string> merge(const testsupport::TempDir& dir) {
  testsupport::writeDocx(dir / "t.docx", testsupport::p("Ville : $$City$$"));
  testsupport::writeFile(dir / "values.xml", "<values><field name=\"City\" value=\"Lyon\"/></values>");
  return {"merge", (dir / "t.docx").string(), (dir / "values.xml").string(), "-o", (dir / "out.docx").string()};
}
std::vector<std::string> request(const testsupport::TempDir& dir) {
  testsupport::writeDocx(dir / "t.docx", testsupport::p("$$Client:Name$$"));
  return {"request", (dir / "t.docx").string(), "--table", "CLI"};
}
std::vector<std::string> properties(const testsupport::TempDir& dir) { return {"properties", (dir / "bag").string()}; }
std::vector<std::string> gui(const testsupport::TempDir&) { return {"gui"}; }
std::vector<std::string> version(const testsupport::TempDir&) { return {"--version"}; }
std::vector<std::string> config(const testsupport::TempDir&) { return {"config"}; }

class HeadlessCommand : public testing::TestWithParam<ProgramCase> {
 protected:
  testsupport::TempDir dir_;
};

// The dynamic loader's own account of every library it maps, dlopen'ed
// ones included.
TEST_P(HeadlessCommand, MapsNoQtLibrary) {
  Outcome outcome = appstest::program(GetParam().binary, GetParam().args(dir_), dir_.path(), {"LD_DEBUG=libs"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_THAT(outcome.err, HasSubstr("calling init: ")) << "the loader reported nothing";
  EXPECT_THAT(outcome.err, Not(HasSubstr("libQt6")));
}

INSTANTIATE_TEST_SUITE_P(Programs, HeadlessCommand,
                         testing::Values(ProgramCase{"TalveroMerge", TALVERO_BINARY, "", merge, ""},
                                         ProgramCase{"VezezivazRequest", VEZEZIVAZ_BINARY, "", request, ""},
                                         ProgramCase{"TalveroVersion", TALVERO_BINARY, "", version, ""},
                                         ProgramCase{"TalveroConfig", TALVERO_BINARY, "", config, ""},
                                         ProgramCase{"VezezivazVersion", VEZEZIVAZ_BINARY, "", version, ""},
                                         ProgramCase{"ServerVersion", TALVERO_SERVER_BINARY, "", version, ""}),
                         caseName);

// A bag the page cannot read: the module is loaded, Qt with it, and the
// failure thrown by the program's code inside it comes back to the program.
TEST(TalveroScreensModule, LoadsWithEverySymbolAndReportsTheProgramsFailures) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "bag", std::string("not a bag\0\xff", 11));
  Outcome outcome = appstest::talvero({"properties", (dir / "bag").string()}, dir.path(),
                                      {"QT_QPA_PLATFORM=offscreen", "LD_DEBUG=libs"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("libQt6Widgets"));
  EXPECT_THAT(outcome.err, HasSubstr("talvero properties: " + (dir / "bag").string() + ": 13 : Type mismatch"));
}

class ScreensModule : public testing::TestWithParam<ProgramCase> {
 protected:
  testsupport::TempDir dir_;
};

// A copy of the program without its module, run from the folder that has
// the module and with the loader's search path naming it, the module also
// beside it: none is used.
TEST_P(ScreensModule, MissingInTheModulesFolderIsReportedAndNotLookedForElsewhere) {
  const fs::path built = GetParam().binary;
  const fs::path modules = (built.parent_path() / TALVERO_MODULES_FROM_PROGRAM).lexically_normal();
  const fs::path copy = dir_ / "bin" / built.filename();
  fs::create_directories(copy.parent_path());
  fs::copy_file(built, copy);
  ASSERT_TRUE(fs::exists(modules / GetParam().module));
  fs::copy_file(modules / GetParam().module, dir_ / "bin" / GetParam().module);
  Outcome outcome =
      appstest::program(copy.string(), GetParam().args(dir_), modules, {"LD_LIBRARY_PATH=" + modules.string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr(GetParam().failureLine));
  EXPECT_THAT(
      outcome.err,
      HasSubstr(((dir_ / "bin") / TALVERO_MODULES_FROM_PROGRAM / GetParam().module).lexically_normal().string()));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScreensModule,
                         testing::Values(ProgramCase{"TalveroProperties", TALVERO_BINARY, "talvero-gui.so", properties,
                                                     "talvero: the screens cannot be shown: 53 : File not found"},
                                         ProgramCase{"VezezivazGui", VEZEZIVAZ_BINARY, "vezezivaz-gui.so", gui,
                                                     "vezezivaz: the screen cannot be shown: 53 : File not found"}),
                         caseName);

}  // namespace

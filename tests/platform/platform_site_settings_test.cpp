#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "docx_builder.h"
#include "platform/failure.h"
#include "platform/site_settings.h"
#include "platform/xdg_folders.h"
#include "scoped_environment.h"

using namespace platform;
using testsupport::ScopedEnvironment;
namespace fs = std::filesystem;

namespace {

// A user's folder and two site folders (XDG_CONFIG_DIRS="site1:site2"),
// each holding `host` when its case says so.
struct PrecedenceCase {
  const char* name;
  bool user, site1, site2;
  const char* value;   // the effective host
  const char* source;  // "user", "site1", "site2" or "" for the default
};
void PrintTo(const PrecedenceCase& c, std::ostream* os) { *os << c.name; }

class SiteSettingsTest : public testing::Test {
 protected:
  void put(const std::string& folder, const std::string& text) {
    fs::create_directories(dir_ / folder / "talvero");
    testsupport::writeFile(dir_ / folder / "talvero/control.properties", text);
  }
  std::string path(const std::string& folder) const { return (dir_ / folder / "talvero/control.properties").string(); }

  testsupport::TempDir dir_;
  ScopedEnvironment home_{"XDG_CONFIG_HOME", (dir_ / "user").string()};
  ScopedEnvironment site_{"XDG_CONFIG_DIRS", (dir_ / "site1").string() + ":relative:" + (dir_ / "site2").string()};
};

class Precedence : public SiteSettingsTest, public testing::WithParamInterface<PrecedenceCase> {};

TEST_P(Precedence, UserOverSitesInTheirOrderOverTheDefault) {
  const PrecedenceCase& c = GetParam();
  if (c.user) put("user", "host=http://user\n");
  if (c.site1) put("site1", "# the site's server\nhost=http://site1\n");
  if (c.site2) put("site2", "host=http://site2\nkeepFields=True\n");
  SiteSettings settings("talvero/control.properties");
  EXPECT_EQ(settings.ReadProperty("host", "http://default"), c.value);
  EXPECT_EQ(settings.sourceOf("host"), std::string(c.source).empty() ? "" : path(c.source));
}

INSTANTIATE_TEST_SUITE_P(Layers, Precedence,
                         testing::Values(PrecedenceCase{"Everywhere", true, true, true, "http://user", "user"},
                                         PrecedenceCase{"BothSites", false, true, true, "http://site1", "site1"},
                                         PrecedenceCase{"LastSiteOnly", false, false, true, "http://site2", "site2"},
                                         PrecedenceCase{"UserAndLastSite", true, false, true, "http://user", "user"},
                                         PrecedenceCase{"Nowhere", false, false, false, "http://default", ""}),
                         [](const testing::TestParamInfo<PrecedenceCase>& each) {
                           return std::string(each.param.name);
                         });

TEST_F(SiteSettingsTest, TheUsersSaveKeepsOnlyWhatDiffersFromTheSite) {
  put("site2", "host=http://site2\nbatchProcess=true\n");
  SiteSettings settings("talvero/control.properties");
  settings.WriteProperty("host", "http://site2", "http://default");  // the site's: left out
  settings.WriteProperty("batchProcess", "True", "False");           // the site's, spelled otherwise
  settings.WriteProperty("keepFields", "True", "False");             // the user's own
  settings.WriteProperty("objectType", "null", "null");              // the default: left out
  settings.save();
  EXPECT_EQ(testsupport::readFile(path("user")), "keepFields=True\n");
  EXPECT_EQ(fs::status(dir_ / "user/talvero").permissions() & fs::perms::all, fs::perms::owner_all);
  // The site's later change reaches the user.
  put("site2", "host=http://moved\n");
  SiteSettings again("talvero/control.properties");
  EXPECT_EQ(again.ReadProperty("host", ""), "http://moved");
}

TEST_F(SiteSettingsTest, AnOwnFileTakesTheUsersPlaceOverTheSite) {
  put("site1", "host=http://site1\nkeepFields=True\n");
  testsupport::writeFile(dir_ / "own.properties", "host=http://own\n");
  SiteSettings settings((dir_ / "own.properties").string(), "talvero/control.properties");
  EXPECT_EQ(settings.ReadProperty("host", ""), "http://own");
  EXPECT_EQ(settings.ReadProperty("keepFields", "False"), "True");
  EXPECT_EQ(settings.sourceOf("keepFields"), path("site1"));
}

TEST_F(SiteSettingsTest, ASiteFileThatIsNoBagFails) {
  put("site1", "host http://site1\n");
  try {
    SiteSettings settings("talvero/control.properties");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 13);
    EXPECT_NE(failure.description().find(path("site1")), std::string::npos) << failure.description();
  }
}

TEST(XdgFolders, DefaultsWhereTheVariablesAreUnsetEmptyOrRelative) {
  ScopedEnvironment home("HOME", "/home/clerk");
  for (const char* unusable : {"", "relative/dir", "::"}) {
    ScopedEnvironment config("XDG_CONFIG_HOME", unusable), dirs("XDG_CONFIG_DIRS", unusable),
        state("XDG_STATE_HOME", unusable);
    EXPECT_EQ(userConfigHome(), "/home/clerk/.config");
    EXPECT_EQ(siteConfigFolders(), std::vector<std::string>{"/etc/xdg"});
    EXPECT_EQ(userStateHome(), "/home/clerk/.local/state");
  }
  ScopedEnvironment dirs("XDG_CONFIG_DIRS", std::nullopt), state("XDG_STATE_HOME", "/var/state");
  EXPECT_EQ(siteConfigFolders(), std::vector<std::string>{"/etc/xdg"});
  EXPECT_EQ(userStateHome(), "/var/state");
}

}  // namespace

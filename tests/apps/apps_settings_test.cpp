// Settings for the whole site: the site's file (XDG_CONFIG_DIRS), the
// user's over it, and a command's option over both, for the generator
// (talvero config, generate) and the analyser (vezezivaz tables).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "apps_program.h"

using namespace appstest;
namespace fs = std::filesystem;

namespace {

// Which layers hold a host, and which one must win.
struct LayerCase {
  const char* name;
  bool site, user, option;
  const char* winner;  // "site", "user", "option"
};
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class SiteSettings : public testing::TestWithParam<LayerCase> {
 protected:
  static void SetUpTestSuite() { server_ = new DemoServerProcess; }
  static void TearDownTestSuite() { delete server_; }

  // The winner's host is the server; every other layer names a closed port.
  std::string hostOf(const std::string& layer) const {
    return layer == GetParam().winner ? server_->url() : "http://127.0.0.1:1/" + layer;
  }
  void put(const std::string& folder, const std::string& file, const std::string& layer) {
    fs::create_directories((dir_ / folder / file).parent_path());
    testsupport::writeFile(dir_ / folder / file, "# " + layer + "\nhost=" + hostOf(layer) + "\n");
  }
  // The site's files and the user's, as the case has them.
  std::vector<std::string> arrange(const std::string& file) {
    if (GetParam().site) put("site-b", file, "site");
    if (GetParam().user) put("user", file, "user");
    return {"XDG_CONFIG_DIRS=" + (dir_ / "site-a").string() + ":" + (dir_ / "site-b").string(),
            "XDG_CONFIG_HOME=" + (dir_ / "user").string(), "TEMP=" + dir_.path().string()};
  }
  std::vector<std::string> withOption(std::vector<std::string> args) const {
    if (GetParam().option) args.insert(args.end(), {"--host", hostOf("option")});
    return args;
  }

  static inline DemoServerProcess* server_ = nullptr;
  testsupport::TempDir dir_;
};

TEST_P(SiteSettings, GenerateUsesTheWinningHost) {
  const std::vector<std::string> environment = arrange("talvero/control.properties");
  const Outcome run =
      talvero(withOption({"generate", "--type", "Order", "--template", orderTemplate, "--oid", orderId(0)}),
              dir_.path(), environment);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.outLines().size(), 1u) << run.err;
  EXPECT_TRUE(contains(testsupport::visibleText(run.outLines()[0]), "Order " + orderNumber(0)));
}

TEST_P(SiteSettings, AnalyserTablesUseTheWinningHost) {
  const std::vector<std::string> environment = arrange("vezezivaz/properties");
  const Outcome tables = program(VEZEZIVAZ_BINARY, withOption({"tables"}), dir_.path(), environment);
  EXPECT_EQ(tables.status, 0) << tables.err;
  EXPECT_EQ(tables.out, "ORD\tOrders\nCLI\tClients\nLIN\tOrder lines\n");
}

INSTANTIATE_TEST_SUITE_P(Layers, SiteSettings,
                         testing::Values(LayerCase{"SiteAlone", true, false, false, "site"},
                                         LayerCase{"UserOverSite", true, true, false, "user"},
                                         LayerCase{"OptionOverUserAndSite", true, true, true, "option"},
                                         LayerCase{"OptionOverSite", true, false, true, "option"}),
                         [](const testing::TestParamInfo<LayerCase>& each) { return std::string(each.param.name); });

// Each setting from where it comes: the user's file over the site's, the
// first site folder over the next, the default where none has it.
TEST(SiteSettingsConfig, TellsEachSettingAndItsSource) {
  testsupport::TempDir dir;
  const auto put = [&dir](const std::string& folder, const std::string& text) {
    fs::create_directories(dir / folder / "talvero");
    testsupport::writeFile(dir / folder / "talvero/control.properties", text);
  };
  put("site-a", "host=http://site-a\n");
  put("site-b", "# the site's defaults\nhost=http://site-b\nkeepFields=True\nbatchProcess=True\n");
  put("user", "batchProcess=False\n");
  const Outcome config = talvero({"config"}, dir.path(),
                                 {"XDG_CONFIG_DIRS=" + (dir / "site-a").string() + ":" + (dir / "site-b").string(),
                                  "XDG_CONFIG_HOME=" + (dir / "user").string()});
  EXPECT_EQ(config.status, 0) << config.err;
  EXPECT_EQ(config.err, "");
  const std::string file = "/talvero/control.properties";
  EXPECT_EQ(config.out,
            "oid=0000000000000000\t(default)\n"
            "mid=0000000000000000\t(default)\n"
            "objectType=null\t(default)\n"
            "host=http://site-a\t" +
                (dir / "site-a").string() + file +
                "\n"
                "batchProcess=False\t" +
                (dir / "user").string() + file +
                "\n"
                "bquit=False\t(default)\n"
                "keepFields=True\t" +
                (dir / "site-b").string() + file +
                "\n"
                "fileNames=stamp\t(default)\n");
}

}  // namespace

// Links asking for a generation, and the servers they may use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "docx_builder.h"
#include "generator/generation_link.h"
#include "generator/link_hosts.h"
#include "generator_server_fixture.h"
#include "platform/failure.h"
#include "platform/message_box.h"
#include "recording_message_box.h"

using namespace generator;
using generator::testing::ScopedEnvironment;

namespace {

// The host arrives percent-encoded and must come out decoded, with %3A as a colon and %2F as a
// slash. The oid parameter may be repeated, and its values keep the order of the link.
TEST(GenerationLinks, TakeTheServerTypeTemplateObjectsAndBatchMode) {
  const GenerationLink link = parseGenerationLink(
      "talvero:generate?host=https%3A%2F%2Ferp.example%2FCorvane&type=Order&template=0000000000000001"
      "&oid=0000000000000121&oid=0000000000000122&batch=1");
  EXPECT_EQ(link.host, "https://erp.example/Corvane");
  EXPECT_EQ(link.type, "Order");
  EXPECT_EQ(link.templateId, "0000000000000001");
  EXPECT_EQ(link.oids, (std::vector<std::string>{"0000000000000121", "0000000000000122"}));
  EXPECT_TRUE(link.batch);
}

// The scheme is matched without regard to case, and the form with // and a closing slash is
// accepted as well. A missing host stays without a value, so the caller can tell it from one that
// was given.
TEST(GenerationLinks, WithoutHostOrBatchKeepTheUsersServerInSingleMode) {
  const GenerationLink link = parseGenerationLink("TALVERO://generate/?type=Client&template=7&oid=5");
  EXPECT_FALSE(link.host.has_value());
  EXPECT_FALSE(link.batch);
  EXPECT_EQ(link.oids, std::vector<std::string>{"5"});
}

// One link to refuse. The name becomes part of the test's name, so it must be unique and hold only
// letters and digits; why is a fragment of the expected description, not the whole of it.
struct RefusedLink {
  const char* name;
  const char* link;
  const char* why;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const RefusedLink& c, std::ostream* os) { *os << c.name; }

class RefusedLinks : public ::testing::TestWithParam<RefusedLink> {};

// A refused link yields no partial result: the parser throws, with number 5 for every case. FAIL
// returns from the test without throwing a Failure, so the catch below cannot hide a link that was
// accepted.
TEST_P(RefusedLinks, AreRefusedWhole) {
  try {
    parseGenerationLink(GetParam().link);
    FAIL() << "accepted";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), 5);
    EXPECT_NE(failure.description().find(GetParam().why), std::string::npos) << failure.description();
  }
}

// Apart from the point under test, each link is complete, so the refusal has one cause. Several
// cases show that values are checked after decoding: %2F counts as a slash, %00 as a NUL, %0A as a
// line feed and + as a blank. Parameters outside the known set are refused by name rather than
// ignored, so a link cannot choose a save folder or start a print. In BadEscape the % is followed
// by a single hex digit before the next parameter.
INSTANTIATE_TEST_SUITE_P(
    Links, RefusedLinks,
    ::testing::Values(
        RefusedLink{"OtherScheme", "https://erp.example/?type=Order&template=1&oid=2", "not a talvero: link"},
        RefusedLink{"OtherAction", "talvero:print?type=Order&template=1&oid=2", "the only action is generate"},
        RefusedLink{"SaveFolder", "talvero:generate?type=Order&template=1&oid=2&saveDir=%2Fetc", "not \"saveDir\""},
        RefusedLink{"Print", "talvero:generate?type=Order&template=1&oid=2&print=1", "not \"print\""},
        RefusedLink{"FilePath", "talvero:generate?type=Order&template=1&oid=2&path=%2Ftmp%2Fx.doc", "not \"path\""},
        RefusedLink{"Properties", "talvero:generate?type=Order&template=1&oid=2&properties=x", "not \"properties\""},
        RefusedLink{"FileHost", "talvero:generate?host=file%3A%2F%2F%2Fetc&type=Order&template=1&oid=2",
                    "http or https"},
        RefusedLink{"HostWithoutServer", "talvero:generate?host=http%3A%2F%2F%2Fx&type=Order&template=1&oid=2",
                    "http or https"},
        RefusedLink{"TemplateLeavingTemp", "talvero:generate?type=Order&template=..%2Fx&oid=2",
                    "the template may not hold / \\ .."},
        RefusedLink{"TypeWithSlash", "talvero:generate?type=a%2Fb&template=1&oid=2", "the type may not hold"},
        RefusedLink{"TemplateCutByANul", "talvero:generate?type=Order&template=victim%00&oid=2",
                    "the template may not hold"},
        RefusedLink{"TypeCutByANul", "talvero:generate?type=.X11-unix%00x&template=1&oid=2", "the type may not hold"},
        RefusedLink{"TypeWithALineFeed", "talvero:generate?type=Order%0Ax&template=1&oid=2", "the type may not hold"},
        RefusedLink{"TypeAsAnOption", "talvero:generate?type=-rf&template=1&oid=2", "nor begin with -"},
        RefusedLink{"TemplateAsAnOption", "talvero:generate?type=Order&template=-1&oid=2", "the template may not"},
        RefusedLink{"ObjectWithAControlCharacter", "talvero:generate?type=Order&template=1&oid=2%1B",
                    "the oid may not"},
        RefusedLink{"HostWithASecondLine", "talvero:generate?host=http://a/x%0Ahttp://b/y&type=Order&template=1&oid=2",
                    "without blanks"},
        RefusedLink{"HostWithABlank", "talvero:generate?host=http://a/x+y&type=Order&template=1&oid=2",
                    "without blanks"},
        RefusedLink{"TwoHosts", "talvero:generate?host=http://a&host=http://b&type=T&template=1&oid=2",
                    "host given twice"},
        RefusedLink{"NoObject", "talvero:generate?type=Order&template=1", "at least one oid"},
        RefusedLink{"EmptyObject", "talvero:generate?type=Order&template=1&oid=", "an empty oid"},
        RefusedLink{"BadBatch", "talvero:generate?type=Order&template=1&oid=2&batch=yes", "batch must be 1 or 0"},
        RefusedLink{"BadEscape", "talvero:generate?type=Order%2&template=1&oid=2", "malformed %XX"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Runs each test against an empty configuration folder of its own, so the trusted hosts of the
// person running the tests are neither read nor changed.
class LinkHosts : public ::testing::Test {
 protected:
  // Must stay above configHome_: members are initialised in order of declaration, and the
  // variable's value is taken from this path.
  testsupport::TempDir config_;
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.path().string()};
  testsupport::RecordingMessageBox box_;
};

TEST_F(LinkHosts, LiveInTheUsersConfigurationFolder) {
  EXPECT_EQ(userConfigFolder(), (config_ / "talvero").string());
  EXPECT_EQ(userPropertiesFile(), (config_ / "talvero" / "control.properties").string());
}

// The link's server equals the user's configured one, so it is accepted without being recorded;
// even the talvero folder is not created.
TEST_F(LinkHosts, TheUsersOwnServerNeedsNoQuestion) {
  TrustedHosts trusted = TrustedHosts::ofUser();
  EXPECT_TRUE(allowLinkHost("http://erp:8080/Corvane", "http://erp:8080/Corvane", trusted, box_));
  EXPECT_TRUE(box_.messages().empty());
  EXPECT_FALSE(std::filesystem::exists(config_ / "talvero"));
}

TEST_F(LinkHosts, AnotherServerIsUsedOnceConfirmedAndThenRemembered) {
  {
    // The block ends this object's life before the file is examined, so the checks below see what
    // was really stored on disk.
    TrustedHosts trusted = TrustedHosts::ofUser();
    box_.answerNext(platform::Answer::Yes);
    EXPECT_TRUE(allowLinkHost("https://other.example/app", "http://erp:8080/Corvane", trusted, box_));
  }
  ASSERT_EQ(box_.messages().size(), 1u);
  const platform::Message& question = box_.messages()[0];
  EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
  EXPECT_EQ(question.title, "talvero");
  EXPECT_NE(question.text.find("https://other.example/app"), std::string::npos);
  const auto file = config_ / "talvero" / "trusted-hosts";
  EXPECT_EQ(testsupport::readFile(file), "https://other.example/app\n");
  // Zeroed first, so that a failed stat leaves mode 0 and the check fails instead of reading an
  // undefined value.
  struct stat info {};
  ::stat(file.c_str(), &info);
  // The mask keeps only the permission bits, dropping the file type: the owner may read and write,
  // and nobody else has access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A new object knows only what the file holds, so a second acceptance without a question proves
  // the answer was saved and read back.
  TrustedHosts again = TrustedHosts::ofUser();  // a later link, another run
  EXPECT_TRUE(allowLinkHost("https://other.example/app", "http://erp:8080/Corvane", again, box_));
  EXPECT_EQ(box_.messages().size(), 1u) << "asked once only";
}

// A refusal holds for that one call. Nothing is written, so the same server leads to the question
// again, even with the same TrustedHosts object.
TEST_F(LinkHosts, ARefusedServerIsNotUsedNorRemembered) {
  TrustedHosts trusted = TrustedHosts::ofUser();
  box_.answerNext(platform::Answer::No);
  EXPECT_FALSE(allowLinkHost("http://evil.example", "http://erp:8080/Corvane", trusted, box_));
  EXPECT_FALSE(std::filesystem::exists(config_ / "talvero" / "trusted-hosts"));
  // Each question uses up one queued answer, so the second call needs its own.
  box_.answerNext(platform::Answer::No);
  EXPECT_FALSE(allowLinkHost("http://evil.example", "http://erp:8080/Corvane", trusted, box_));
  EXPECT_EQ(box_.messages().size(), 2u) << "asked again";
}

// A file written by hand or by an older version: only whole, well-formed
// URL lines are trusted.
TEST_F(LinkHosts, TheFileIsReadOneWellFormedUrlALine) {
  std::filesystem::create_directories(config_ / "talvero");
  // Only the first line is a plain URL ended by a line feed. The others carry a carriage return, a
  // leading blank, another scheme, a tab inside, or no URL at all.
  testsupport::writeFile(config_ / "talvero" / "trusted-hosts",
                         "http://good.example/app\nhttp://cr.example/app\r\n http://blank.example\n"
                         "ftp://files.example\nhttp://x/a\tb\nnot a url\n");
  TrustedHosts trusted = TrustedHosts::ofUser();
  EXPECT_TRUE(trusted.contains("http://good.example/app"));
  // The lines with a carriage return or a leading blank are looked up both as written and trimmed,
  // since a malformed line must be dropped and not repaired into a trusted host.
  for (const char* host : {"http://cr.example/app", "http://cr.example/app\r", "http://blank.example",
                           " http://blank.example", "ftp://files.example", "http://x/a\tb", "not a url"}) {
    EXPECT_FALSE(trusted.contains(host)) << host;
  }
}

TEST_F(LinkHosts, AHostWithASecondLineIsNeverWritten) {
  TrustedHosts trusted = TrustedHosts::ofUser();
  EXPECT_THROW(trusted.add("http://a/x\nhttp://b/y"), platform::Failure);
  EXPECT_FALSE(std::filesystem::exists(config_ / "talvero" / "trusted-hosts"));
}

}  // namespace

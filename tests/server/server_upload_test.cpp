// Template upload through the transfer control's background POST, its
// refusals, and the server's start-up checks.
#include <zip.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "docx_builder.h"
#include "failure_of.h"
#include "platform/failure.h"
#include "platform/message_pump.h"
#include "server/detail/embedded_files.h"
#include "demo_server.h"
#include "template/internet_transfer.h"
#include "template/url.h"
#include "word/package_check.h"

namespace {

using testsupport::DemoServer;
using templating::InternetTransfer;
using testing::HasSubstr;

struct Upload {
  std::vector<int> states;
  long code;
  std::string info;
};

// Posts `bytes` as the analyser does: protocol, URL, then Execute, and pumps
// the owner's messages until the transfer has ended.
Upload uploadInBackground(const DemoServer& server, const std::string& code, const std::string& bytes) {
  InternetTransfer transfer;
  Upload upload;
  transfer.subscribeStateChanged([&](int state) { upload.states.push_back(state); });
  transfer.Protocol(InternetTransfer::icHTTP);
  transfer.URL(server.host() + "/UploadDocument?ObjSql=" + templating::encodeQueryValue(code));
  transfer.Execute("POST", bytes);
  while (transfer.StillExecuting()) {
    platform::pumpMessages();
    platform::sleepMilliseconds(1);
  }
  upload.code = transfer.ResponseCode();
  upload.info = transfer.ResponseInfo();
  return upload;
}

std::string smallDocx(const std::string& text) {
  testsupport::TempDir dir;
  testsupport::writeDocx(dir / "t.docx", testsupport::p(text));
  return testsupport::readFile(dir / "t.docx");
}

TEST(ServerUpload, StoresAWordPackageUnderANewIdThatServesItBack) {
  DemoServer server;
  std::string bytes = smallDocx("$$Line:Product$$");
  Upload upload = uploadInBackground(server, "LIN", bytes);
  EXPECT_EQ(upload.states.back(), InternetTransfer::icResponseCompleted);
  EXPECT_EQ(upload.code, 200);

  EXPECT_EQ(server.scalar("SELECT id || ' ' || code || ' ' || length(bytes) FROM templates ORDER BY id DESC LIMIT 1"),
            "0000000000000003 LIN " + std::to_string(bytes.size()));
  auto reply = server.post("/UploadDocument?ObjSql=ORD", bytes, false);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "0000000000000004");
  EXPECT_EQ(server.get("/ValueReader?mid=0000000000000004").body, bytes);
}

TEST(ServerUpload, StoresALegacyBinaryWordTemplateAsItIs) {
  DemoServer server;
  const std::string bytes = testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures/merge_template.doc");
  auto reply = server.post("/UploadDocument?ObjSql=ORD", bytes, false);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(server.get("/ValueReader?mid=" + reply.body).body, bytes);
}

// A zip package of one part.
std::string zipOf(const char* name, const std::string& content) {
  testsupport::TempDir dir;
  std::string path = dir / "one.zip";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
  zip_close(archive);
  return testsupport::readFile(path);
}

std::string zipWithout() { return zipOf("word/other.xml", "<w:document/>"); }

TEST(ServerUpload, RefusesWhatCannotBeATemplateAndStoresNothing) {
  DemoServer server(64 * 1024);
  std::string docx = smallDocx("x");
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    long status;
    const char* text;
  } cases[] = {
      {"not a zip", "/UploadDocument?ObjSql=ORD", "plain text, not a package", 415, "not a zip package"},
      {"empty", "/UploadDocument?ObjSql=ORD", "", 415, "the body is empty"},
      {"a zip without document", "/UploadDocument?ObjSql=ORD", zipWithout(), 415, "no word/document.xml"},
      {"unknown code", "/UploadDocument?ObjSql=XYZ", docx, 404, "Unknown table code 'XYZ'"},
      {"hostile code", "/UploadDocument?ObjSql=" + templating::encodeQueryValue("ORD'; DROP TABLE templates; --"),
       docx, 404, "Unknown table code 'ORD'; DROP TABLE templates; --'"},
      {"no code", "/UploadDocument", docx, 400, "Missing query parameter 'ObjSql'"},
      {"over-size", "/UploadDocument?ObjSql=ORD", std::string(100 * 1024, 'x'), 413, "at most 65536 bytes"},
  };
  for (const auto& c : cases) {
    auto reply = server.post(c.path, c.body, false);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_THAT(reply.body, HasSubstr(c.text)) << c.name;
  }
  EXPECT_EQ(server.scalar("SELECT count(*) FROM templates"), "2");
  EXPECT_EQ(server.scalar("SELECT count(*) FROM table_codes"), "3");
}

// Packages the engine does not open, though each is a zip holding
// word/document.xml.
struct Unopenable {
  const char* name;
  std::string package;
  const char* cause;
};

void PrintTo(const Unopenable& c, std::ostream* out) { *out << c.name; }

class UploadOfAnUnopenablePackage : public testing::TestWithParam<Unopenable> {};

TEST_P(UploadOfAnUnopenablePackage, IsRefusedWithTheEnginesCause) {
  DemoServer server(16 << 20, [](valueserver::ServerOptions& options) {
    options.checkPackage = [](const std::string& bytes) { word::checkPackage("uploaded.docx", bytes); };
  });
  auto reply = server.post("/UploadDocument?ObjSql=ORD", GetParam().package, false);
  EXPECT_EQ(reply.status, 415);
  EXPECT_THAT(reply.body, HasSubstr("cannot be opened as a Word document"));
  EXPECT_THAT(reply.body, HasSubstr(GetParam().cause));
  EXPECT_EQ(server.scalar("SELECT count(*) FROM templates"), "2");
  EXPECT_EQ(server.post("/UploadDocument?ObjSql=ORD", smallDocx("$$Order:Number$$"), false).status, 200);
}

std::string packageWith(const std::string& document) {
  testsupport::TempDir dir;
  testsupport::writeDocxWithDocument(dir / "t.docx", document);
  return testsupport::readFile(dir / "t.docx");
}

std::string deeplyNested() {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "<w:customXml>";
  body += "<w:p/>";
  for (int i = 0; i < 100000; ++i) body += "</w:customXml>";
  return packageWith(testsupport::documentXml(body));
}

INSTANTIATE_TEST_SUITE_P(
    Packages, UploadOfAnUnopenablePackage,
    testing::Values(Unopenable{"GarbageXml", packageWith("<w:document><w:body><w:p>"), "not well-formed XML"},
                    Unopenable{"NotWordprocessing", packageWith("<workbook xmlns=\"urn:x\"/>"),
                               "not a WordprocessingML document"},
                    Unopenable{"NoRelationships", zipOf("word/document.xml", testsupport::documentXml("<w:p/>")),
                               "no package relationships"},
                    Unopenable{"DeeplyNested", deeplyNested(), "levels deep"}),
    [](const testing::TestParamInfo<Unopenable>& named) { return std::string(named.param.name); });

TEST(ServerUpload, ATransferToADownServerEndsWithIcError) {
  int port;
  {
    DemoServer server;
    port = std::stoi(server.host().substr(server.host().rfind(':') + 1));
  }
  InternetTransfer transfer;
  std::vector<int> states;
  transfer.subscribeStateChanged([&](int state) { states.push_back(state); });
  transfer.Execute("http://127.0.0.1:" + std::to_string(port) + "/Corvane-dev/UploadDocument?ObjSql=ORD", "POST",
                   "x");
  while (transfer.StillExecuting()) {
    platform::pumpMessages();
    platform::sleepMilliseconds(1);
  }
  EXPECT_EQ(states.back(), InternetTransfer::icError);
  EXPECT_THAT(transfer.ResponseInfo(), HasSubstr("could not be established"));
}

using testsupport::failureOf;

TEST(ServerStart, RefusesAMissingOrForeignDatabaseAndAnExistingDemoPath) {
  testsupport::TempDir dir;
  valueserver::ServerOptions options;
  options.port = 0;
  options.database = dir / "missing.db";
  EXPECT_EQ(failureOf([&] { valueserver::ValueServer(options).start(); }).number(), 53);

  {
    valueserver::Database foreign(dir / "foreign.db", valueserver::Database::Mode::Create);
    foreign.execute("CREATE TABLE other (Id TEXT)");
  }
  options.database = dir / "foreign.db";
  EXPECT_EQ(failureOf([&] { valueserver::ValueServer(options).start(); }).number(), 5);

  EXPECT_EQ(failureOf([&] { valueserver::initDemo(dir / "foreign.db"); }).number(), 58);
  EXPECT_EQ(testsupport::readFile(dir / "foreign.db").substr(0, 15), "SQLite format 3");
}

TEST(ServerStart, ServesUnderItsBasePathOnly) {
  testsupport::TempDir dir;
  valueserver::initDemo(dir / "demo.db");
  valueserver::ServerOptions options;
  options.port = 0;
  options.base = "/other";
  options.database = dir / "demo.db";
  valueserver::ValueServer server(options);
  int port = server.start();
  EXPECT_GT(port, 0);
  EXPECT_EQ(server.url(), "http://127.0.0.1:" + std::to_string(port) + "/other");
  InternetTransfer transfer;
  EXPECT_EQ(transfer.OpenURL(server.url() + "/ValueParser"), "ORDOrders#CLIClients#LINOrder lines");
  transfer.OpenURL("http://127.0.0.1:" + std::to_string(port) + "/Corvane-dev/ValueParser");
  EXPECT_EQ(transfer.ResponseCode(), 404);
  server.stop();
  server.stop();
}

}  // namespace

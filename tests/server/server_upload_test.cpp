// Template upload through the transfer control's background POST, its
// refusals, and the server's start-up checks.
#include <zip.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "demo_server.h"
#include "docx_builder.h"
#include "failure_of.h"
#include "platform/failure.h"
#include "platform/message_pump.h"
#include "platform/open_document.h"
#include "server/database.h"
#include "server/detail/embedded_files.h"
#include "server/template_store.h"
#include "template/internet_transfer.h"
#include "template/url.h"
#include "word/package_check.h"

namespace {

using templating::InternetTransfer;
using testing::HasSubstr;
using testing::Not;
using testsupport::DemoServer;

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

// Templates the generator converts when it opens them: a legacy binary Word
// file and LibreOffice's own text and template.
class ServerUploadConverted : public testing::TestWithParam<const char*> {};

TEST_P(ServerUploadConverted, IsStoredAsItIs) {
  DemoServer server;
  const std::string bytes = testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures" / GetParam());
  auto reply = server.post("/UploadDocument?ObjSql=ORD", bytes, false);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(server.get("/ValueReader?mid=" + reply.body).body, bytes);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ServerUploadConverted,
                         testing::Values("merge_template.doc", "order_template.odt", "order_template.ott"));

TEST(ServerUpload, ListsTheStoredTemplatesWithTheirSizesAndDates) {
  DemoServer server;
  const std::string bytes = smallDocx("$$Client:Name$$");
  const std::string id = server.post("/UploadDocument?ObjSql=CLI", bytes, false).body;
  valueserver::Database db(server.database(), valueserver::Database::Mode::ReadOnly);
  const std::vector<valueserver::StoredTemplate> list = valueserver::TemplateStore(db).templateList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, "0000000000000001");
  EXPECT_EQ(list[2].id, id);
  EXPECT_EQ(list[2].code, "CLI");
  EXPECT_EQ(list[2].bytes, bytes.size());
  EXPECT_THAT(list[2].stored, testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

// A database made before templates carried their date lists them without one.
TEST(ServerUpload, ListsTemplatesOfAnOlderDatabaseWithoutDates) {
  testsupport::TempDir dir;
  const std::string path = (dir / "old.db").string();
  {
    valueserver::Database db(path, valueserver::Database::Mode::Create);
    db.execute(
        "CREATE TABLE table_codes (code TEXT PRIMARY KEY, table_name TEXT, display_name TEXT UNIQUE);"
        "CREATE TABLE templates (id TEXT PRIMARY KEY, code TEXT, name TEXT, bytes BLOB NOT NULL);"
        "INSERT INTO templates VALUES ('0000000000000001', 'ORD', '', x'0102');");
  }
  valueserver::Database db(path, valueserver::Database::Mode::ReadOnly);
  const std::vector<valueserver::StoredTemplate> list = valueserver::TemplateStore(db).templateList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].bytes, 2u);
  EXPECT_EQ(list[0].stored, "");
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

// A package that begins as an OpenDocument text (its "mimetype" entry first
// and stored), of `entries` entries in all.
std::string openDocumentOfEntries(int entries) {
  testsupport::TempDir dir;
  const std::string path = dir / "many.odt";
  static const std::string kind = "application/vnd.oasis.opendocument.text";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  const zip_int64_t first =
      zip_file_add(archive, "mimetype", zip_source_buffer(archive, kind.data(), kind.size(), 0), 0);
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(first), ZIP_CM_STORE, 0);
  for (int i = 1; i < entries; ++i) {
    zip_file_add(archive, ("m/" + std::to_string(i)).c_str(), zip_source_buffer(archive, "", 0, 0), 0);
  }
  zip_close(archive);
  return testsupport::readFile(path);
}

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
      {"an OpenDocument spreadsheet", "/UploadDocument?ObjSql=ORD",
       zipOf("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), 415, "no word/document.xml"},
      {"unknown code", "/UploadDocument?ObjSql=XYZ", docx, 404, "Unknown table code 'XYZ'"},
      {"hostile code", "/UploadDocument?ObjSql=" + templating::encodeQueryValue("ORD'; DROP TABLE templates; --"), docx,
       404, "Unknown table code 'ORD'; DROP TABLE templates; --'"},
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

// Legacy and OpenDocument templates are checked as the engine opens them:
// converted by the office program, a body that merely begins like one is
// refused.
struct LegacyUpload {
  const char* name;
  std::string body;
  long status;
  const char* text;
};

void PrintTo(const LegacyUpload& c, std::ostream* out) { *out << c.name; }

class UploadOfALegacyTemplate : public testing::TestWithParam<LegacyUpload> {};

TEST_P(UploadOfALegacyTemplate, IsStoredOnlyWhenTheEngineOpensIt) {
  DemoServer server(16 << 20, [](valueserver::ServerOptions& options) {
    options.checkPackage = [](const std::string& bytes) { word::checkPackage("uploaded.doc", bytes); };
  });
  auto reply = server.post("/UploadDocument?ObjSql=ORD", GetParam().body, false);
  EXPECT_EQ(reply.status, GetParam().status) << reply.body;
  EXPECT_THAT(reply.body, HasSubstr(GetParam().text));
  EXPECT_THAT(reply.body, Not(HasSubstr("talvero-check-"))) << "the failure names the upload, not a file of its own";
  EXPECT_EQ(server.scalar("SELECT count(*) FROM templates"), reply.status == 200 ? "3" : "2");
}

std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned state = 12345;
  for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  return bytes;
}

std::string fixture(const char* name) {
  return testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures" / name);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, UploadOfALegacyTemplate,
    testing::Values(
        LegacyUpload{"BinaryWord", fixture("merge_template.doc"), 200, "0000000000000003"},
        LegacyUpload{"Rtf", fixture("merge_template.rtf"), 200, "0000000000000003"},
        LegacyUpload{"NoiseAfterTheCompoundFileSignature",
                     std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise(1 << 20), 415,
                     "damaged legacy Word file"},
        LegacyUpload{"NoiseAfterTheRtfSignature", "{\\rtf1 " + noise(1 << 20), 415, "RTF file"},
        LegacyUpload{"RtfCutShort", fixture("merge_template.rtf").substr(0, 2000), 415, "RTF file cut short"},
        LegacyUpload{"OpenDocumentText", fixture("order_template.odt"), 200, "0000000000000003"},
        LegacyUpload{"OpenDocumentTemplate", fixture("order_template.ott"), 200, "0000000000000003"},
        LegacyUpload{"OpenDocumentWithoutContent", zipOf("mimetype", "application/vnd.oasis.opendocument.text"), 415,
                     "Not a Word document"}),
    [](const testing::TestParamInfo<LegacyUpload>& named) { return std::string(named.param.name); });

TEST(ServerUpload, RefusesAPackageOfMoreThanTenThousandEntries) {
  DemoServer server;
  std::map<std::string, std::string> parts;
  for (int i = 0; i < 10'000; ++i) parts["word/media/part" + std::to_string(i) + ".bin"] = "x";
  testsupport::TempDir dir;
  testsupport::writeDocx(dir / "many.docx", testsupport::p("x"), parts);
  auto reply = server.post("/UploadDocument?ObjSql=ORD", testsupport::readFile(dir / "many.docx"), false);
  EXPECT_EQ(reply.status, 415);
  EXPECT_THAT(reply.body, HasSubstr("more than 10000 entries"));
  // Nor does beginning as an OpenDocument text get round the bound.
  const std::string manyOdt = openDocumentOfEntries(10'001);
  ASSERT_TRUE(platform::beginsOpenDocumentText(std::string_view(manyOdt).substr(0, platform::openDocumentHeadBytes)));
  reply = server.post("/UploadDocument?ObjSql=ORD", manyOdt, false);
  EXPECT_EQ(reply.status, 415);
  EXPECT_THAT(reply.body, HasSubstr("more than 10000 entries"));
  EXPECT_EQ(server.scalar("SELECT count(*) FROM templates"), "2");
}

TEST(ServerUpload, BeyondTheStorageQuotaAnUploadGets507AndNothingIsStored) {
  const std::string bytes = smallDocx("$$Line:Product$$");
  const std::string lines = "/UploadDocument?ObjSql=LIN";  // a table without demo templates
  {
    DemoServer server(16 << 20,
                      [&](valueserver::ServerOptions& options) { options.quota.tableBytes = 2 * bytes.size(); });
    EXPECT_EQ(server.post(lines, bytes, false).status, 200);
    EXPECT_EQ(server.post(lines, bytes, false).status, 200) << "up to the quota itself";
    auto beyond = server.post(lines, bytes, false);
    EXPECT_EQ(beyond.status, 507);
    EXPECT_THAT(beyond.body, HasSubstr("the templates of table code 'LIN' would take"));
    EXPECT_EQ(server.scalar("SELECT count(*) FROM templates WHERE code = 'LIN'"), "2");
  }
  DemoServer server(16 << 20, [&](valueserver::ServerOptions& options) { options.quota.totalBytes = 1; });
  auto beyond = server.post(lines, bytes, false);
  EXPECT_EQ(beyond.status, 507);
  EXPECT_THAT(beyond.body, HasSubstr("Storage quota exceeded: the templates would take"));
  EXPECT_EQ(server.scalar("SELECT count(*) FROM templates"), "2");
}

TEST(ServerUpload, ATransferToADownServerEndsWithIcError) {
  int port;
  {
    DemoServer server;
    port = std::stoi(server.host().substr(server.host().rfind(':') + 1));
  }
  InternetTransfer transfer;
  std::vector<int> states;
  transfer.subscribeStateChanged([&](int state) { states.push_back(state); });
  transfer.Execute("http://127.0.0.1:" + std::to_string(port) + "/Corvane-dev/UploadDocument?ObjSql=ORD", "POST", "x");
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

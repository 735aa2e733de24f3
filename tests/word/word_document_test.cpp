// Opening and saving packages, bad files, the application's collections.
#include <gmock/gmock.h>
#include <zip.h>

#include "word/print_backend.h"
#include "word_engine_fixture.h"

using testing::HasSubstr;
using wordtest::failureNumber;
using wordtest::run;

namespace {

class DocumentTest : public wordtest::EngineTest {};

const std::map<std::string, std::string> kOtherParts = {
    {"word/header1.xml", "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"},
    {"docProps/custom.xml", "<Properties>kept as it was</Properties>"},
};

TEST_F(DocumentTest, SaveAsCopiesEveryPartItDidNotChangeByteForByte) {
  open("<w:p>" + run("$$Name$$ stays") + "</w:p>", kOtherParts);
  const std::string before = testsupport::readFile(source());
  ASSERT_TRUE(find("($$)Name($$)"));
  selection().Text("Ann");
  const auto saved = dir / "out.doc";
  document->SaveAs(saved.string());

  EXPECT_EQ(testsupport::readFile(source()), before) << "Open and edits never touch the file read";
  for (const auto& [name, bytes] : testsupport::readPackage(source())) {
    if (name == "word/document.xml") continue;
    EXPECT_EQ(testsupport::rawEntry(saved, name), testsupport::rawEntry(source(), name)) << name;
  }
  EXPECT_EQ(testsupport::visibleText(saved), "Ann stays\n");
}

TEST_F(DocumentTest, UnchangedDocumentIsWrittenBackWhole) {
  open("<w:p>" + run("same") + "</w:p>", kOtherParts);
  const auto saved = dir / "copy.docx";
  document->SaveAs(saved.string());
  EXPECT_EQ(testsupport::readPackage(saved), testsupport::readPackage(source()));
  EXPECT_EQ(testsupport::rawEntry(saved, "word/document.xml"), testsupport::rawEntry(source(), "word/document.xml"));
}

TEST_F(DocumentTest, SaveAsOverTheOpenedFileReplacesItAtomically) {
  open("<w:p>" + run("$$x$$") + "</w:p>");
  ASSERT_TRUE(find("($$)x($$)"));
  selection().Text("y");
  document->SaveAs(source().string());
  EXPECT_EQ(testsupport::visibleText(source()), "y\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "source.doc") << "no temporary file is left";
  }
}

TEST_F(DocumentTest, FailingSaveLeavesNothingBehind) {
  open("<w:p/>");
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(failureNumber([&] { document->SaveAs((dir / "missing" / "out.docx").string()); }), 5487);
  EXPECT_EQ(failureNumber([&] { document->SaveAs((dir / "folder").string()); }), 5487);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

struct BadFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  int number;
  const char* cause;
};

void writeZip(const std::filesystem::path& path, const std::map<std::string, std::string>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes] : entries) {
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
  }
  zip_close(archive);
}

const std::string kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, FailWithTheirCause) {
  testsupport::TempDir dir;
  const auto path = dir / "bad.doc";
  if (GetParam().make) GetParam().make(path);
  word::Application app;
  try {
    app.Documents().Open(path.string());
    FAIL() << "opened";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), GetParam().number);
    EXPECT_THAT(failure.description(), HasSubstr(GetParam().cause));
    EXPECT_THAT(failure.description(), HasSubstr(path.string()));
  }
  EXPECT_EQ(app.Documents().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Open, BadFiles,
    testing::Values(BadFile{"Missing", nullptr, 5174, "could not be found"},
                    BadFile{"NotAZip",
                            [](auto& p) { testsupport::writeFile(p, "just some text, long enough to be a file"); },
                            5792, "not a zip archive"},
                    BadFile{"Empty", [](auto& p) { testsupport::writeFile(p, ""); }, 5792, "it is empty"},
                    BadFile{"CompoundFileSignatureOnly",
                            [](auto& p) {
                              testsupport::writeFile(
                                  p, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
                            },
                            5792, "damaged legacy Word file: its header has no byte order mark"},
                    BadFile{"NoRelationships",
                            [](auto& p) {
                              writeZip(p, {{"word/document.xml", "<w:document/>"}});
                            },
                            5792, "no package relationships"},
                    BadFile{"NoMainPart",
                            [](auto& p) {
                              writeZip(p, {{"_rels/.rels", kRels}});
                            },
                            5792, "main document part word/document.xml is missing"},
                    BadFile{"MalformedXml",
                            [](auto& p) { testsupport::writeDocxWithDocument(p, "<w:document><w:body>"); }, 5792,
                            "not well-formed XML"},
                    BadFile{"NotWordprocessing",
                            [](auto& p) { testsupport::writeDocxWithDocument(p, "<workbook xmlns=\"urn:x\"/>"); }, 5792,
                            "not a WordprocessingML document"},
                    BadFile{"DecompressionBomb",
                            [](auto& p) {
                              writeZip(p, {{"_rels/.rels", kRels}, {"word/document.xml", std::string(96u << 20, ' ')}});
                            },
                            5792, "inflates beyond the allowed size"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DocumentTest, EntitiesAndDtdsAreNotResolved) {
  testsupport::writeFile(dir / "secret.txt", "SECRET");
  const std::string xml = testsupport::documentXml("<w:p>" + run("&x;&y;") + "</w:p>");
  const std::string withDtd = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file://" +
                              (dir / "secret.txt").string() + "\"><!ENTITY y \"expanded\">]>" +
                              xml.substr(xml.find("?>") + 2);
  testsupport::writeDocxWithDocument(source(), withDtd);
  try {
    document = app.Documents().Open(source().string());
    EXPECT_THAT(document->Content(), testing::Not(HasSubstr("SECRET")));
    EXPECT_THAT(document->Content(), testing::Not(HasSubstr("expanded")));
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), 5792);
  }
}

TEST_F(DocumentTest, ClosedDocumentAndItsHandlesFail) {
  open(testsupport::table({{"a"}}));
  word::Table table = selection().Tables(1);
  word::Selection& s = selection();
  document->Close(0);
  EXPECT_EQ(app.Documents().Count(), 0);
  EXPECT_EQ(failureNumber([&] { s.Text(); }), 5825);
  EXPECT_EQ(failureNumber([&] { table.Rows().Count(); }), 5825);
  EXPECT_EQ(failureNumber([&] { document->Content(); }), 5825);
  EXPECT_EQ(failureNumber([&] { document->Close(0); }), 5825);
  EXPECT_EQ(failureNumber([&] { app.Selection(); }), 4248);
}

TEST_F(DocumentTest, DocumentsAreCountedActivatedAndQuit) {
  open("<w:p>" + run("first") + "</w:p>");
  testsupport::writeDocx(dir / "second.doc", "<w:p>" + run("second") + "</w:p>");
  auto second = app.Documents().Open((dir / "second.doc").string());
  EXPECT_EQ(app.Documents().Count(), 2);
  EXPECT_EQ(app.Selection().Text(), "");
  app.Documents()(1).Activate();
  app.Selection().Text("X");
  EXPECT_EQ(document->Content(), "Xfirst\r");
  EXPECT_EQ(second->FullName(), (dir / "second.doc").string());
  EXPECT_EQ(failureNumber([&] { app.Documents()(3); }), 5941);
  app.Quit();
  EXPECT_EQ(app.Documents().Count(), 0);
}

// An application reads a file it opened before from memory: an open again
// must still see the file as it stands, never the edits of a closed document.
TEST_F(DocumentTest, OpeningAgainReadsTheFileAsItNowStands) {
  open("<w:p>" + run("first") + "</w:p>");
  selection().Text("unsaved ");
  document->Close(0);
  auto reopen = [&] { return app.Documents().Open(source().string())->Content(); };
  EXPECT_EQ(reopen(), "first\r");

  const auto before = std::filesystem::last_write_time(source());
  while (std::filesystem::last_write_time(source()) == before) {
    testsupport::writeDocx(source(), "<w:p>" + run("second") + "</w:p>");
  }
  EXPECT_EQ(reopen(), "second\r");

  auto edited = app.Documents().Open(source().string());
  edited->Selection().Text("saved ");
  edited->SaveAs(source().string());
  EXPECT_EQ(reopen(), "saved second\r");
}

class RecordingBackend : public word::PrintBackend {
 public:
  void submit(const std::string& package, const std::string& name) override {
    packages.push_back(package);
    names.push_back(name);
  }
  int pendingJobs() override { return static_cast<int>(packages.size()); }
  std::vector<std::string> packages, names;
};

TEST_F(DocumentTest, PrintOutHandsTheDocumentAsItStandsToTheBackend) {
  open("<w:p>" + run("$$x$$") + "</w:p>");
  EXPECT_EQ(failureNumber([&] { document->PrintOut(); }), 4198);
  EXPECT_EQ(app.BackgroundPrintingStatus(), 0);

  auto backend = std::make_shared<RecordingBackend>();
  app.setPrintBackend(backend);
  ASSERT_TRUE(find("($$)x($$)"));
  selection().Text("printed");
  document->PrintOut();
  ASSERT_EQ(backend->packages.size(), 1u);
  EXPECT_EQ(backend->names[0], "source.doc");
  EXPECT_EQ(app.BackgroundPrintingStatus(), 1);
  testsupport::writeFile(dir / "printed.docx", backend->packages[0]);
  EXPECT_EQ(testsupport::visibleText(dir / "printed.docx"), "printed\n");
}

TEST_F(DocumentTest, ASavedDocumentIsPrintedUnderItsNewName) {
  open("<w:p>" + run("x") + "</w:p>");
  auto backend = std::make_shared<RecordingBackend>();
  app.setPrintBackend(backend);
  document->SaveAs((dir / "Commande 12.docx").string());
  EXPECT_EQ(document->FullName(), (dir / "Commande 12.docx").string());
  document->PrintOut();
  EXPECT_EQ(backend->names, std::vector<std::string>{"Commande 12.docx"});
}

}  // namespace

// Documents.Open of legacy and OpenDocument templates: what it refuses, and
// that it only reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "docx_builder.h"
#include "failure_of.h"
#include "word/application.h"
#include "word/converter.h"
#include "word/document.h"
#include "word/office_converter.h"

namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

std::string legacyFixture() {
  return testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures/merge_template.doc");
}

// The fixture with `bits` set in the flags of its Word document's header,
// which begins a 512-byte sector with the identifier EC A5.
std::string withFibFlags(std::uint16_t bits) {
  std::string bytes = legacyFixture();
  std::size_t fib = 512;
  while (fib + 512 <= bytes.size() && bytes.compare(fib, 2, "\xEC\xA5") != 0) fib += 512;
  EXPECT_LT(fib + 512, bytes.size()) << "no Word document header in the fixture";
  bytes[fib + 0x0A] = static_cast<char>(bytes[fib + 0x0A] | (bits & 0xFF));
  bytes[fib + 0x0B] = static_cast<char>(bytes[fib + 0x0B] | (bits >> 8));
  return bytes;
}

struct Refused {
  const char* name;
  std::function<std::string()> bytes;
  std::string cause;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class LegacyRefused : public testing::TestWithParam<Refused> {};

TEST_P(LegacyRefused, FailsNamingTheCauseWithoutConverting) {
  testsupport::TempDir dir;
  const fs::path path = dir / "template.doc";
  testsupport::writeFile(path, GetParam().bytes());
  word::Application app;
  // A converter that cannot run shows that none was needed to refuse.
  word::OfficeConverter::Options nowhere;
  nowhere.program = (dir / "no-office").string();
  app.setConverter(std::make_shared<word::OfficeConverter>(nowhere));
  const platform::Failure failure = testsupport::failureOf([&] { app.Documents().Open(path.string()); });
  EXPECT_EQ(failure.number(), 5792);
  EXPECT_THAT(failure.description(), HasSubstr(path.string()));
  EXPECT_THAT(failure.description(), HasSubstr(GetParam().cause));
  EXPECT_EQ(app.Documents().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, LegacyRefused,
                         testing::Values(Refused{"Empty", [] { return std::string(); }, "it is empty"},
                                         Refused{"CutShort", [] { return legacyFixture().substr(0, 3000); },
                                                 "it is a damaged legacy Word file: it is cut short"},
                                         Refused{"Encrypted", [] { return withFibFlags(0x0100); },
                                                 "it is a legacy Word document protected by a password"},
                                         Refused{"Obfuscated", [] { return withFibFlags(0x8000); },
                                                 "it is a legacy Word document protected by a password"}),
                         [](const testing::TestParamInfo<Refused>& tested) { return std::string(tested.param.name); });

// A template in a format opened through the converter: the fixture, and the
// name it is opened under (told by content, so a misleading name too).
struct Converted {
  const char* name;
  const char* fixture;
  const char* openedAs;
};

void PrintTo(const Converted& c, std::ostream* os) { *os << c.name; }

class ConvertedOpen : public testing::TestWithParam<Converted> {};

TEST_P(ConvertedOpen, LeavesTheOriginalByteForByteAndKeepsItsName) {
  const std::string original =
      testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures" / GetParam().fixture);
  testsupport::TempDir dir;
  const fs::path path = dir / GetParam().openedAs;
  testsupport::writeFile(path, original);
  const auto before = fs::last_write_time(path);
  word::Application app;
  auto document = app.Documents().Open(path.string());
  EXPECT_THAT(document->Content(), HasSubstr("$$Client:Name$$"));
  EXPECT_EQ(document->FullName(), path.string());
  document->SaveAs((dir / "saved.docx").string());
  document->Close(0);
  EXPECT_EQ(testsupport::readFile(path), original);
  EXPECT_EQ(fs::last_write_time(path), before);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"saved.docx", GetParam().openedAs}));
}

// The OpenDocument fixtures are the demo's order template as LibreOffice
// saves it (soffice --headless --convert-to odt, and ott).
INSTANTIATE_TEST_SUITE_P(Formats, ConvertedOpen,
                         testing::Values(Converted{"LegacyDoc", "merge_template.doc", "template.doc"},
                                         Converted{"OpenDocumentText", "order_template.odt", "template.odt"},
                                         Converted{"OpenDocumentTemplate", "order_template.ott", "template.ott"},
                                         Converted{"OpenDocumentNamedDoc", "order_template.odt", "template.doc"}),
                         [](const testing::TestParamInfo<Converted>& tested) {
                           return std::string(tested.param.name);
                         });

TEST(OpenDocumentOpen, WithoutLibreOfficeFailsNamingTheFormat) {
  testsupport::TempDir dir;
  const fs::path path = dir / "template.odt";
  testsupport::writeFile(path,
                         testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures/order_template.odt"));
  word::Application app;
  word::OfficeConverter::Options nowhere;
  nowhere.program = (dir / "bin" / "soffice").string();
  app.setConverter(std::make_shared<word::OfficeConverter>(nowhere));
  const platform::Failure failure = testsupport::failureOf([&] { app.Documents().Open(path.string()); });
  EXPECT_EQ(failure.number(), 53);
  EXPECT_THAT(failure.description(), HasSubstr("The OpenDocument file " + path.string() + " could not be converted"));
}

TEST(LegacyOpen, WithoutLibreOfficeFailsAtOnceNamingIt) {
  testsupport::TempDir dir;
  const fs::path path = dir / "template.doc";
  testsupport::writeFile(path, legacyFixture());
  word::Application app;
  word::OfficeConverter::Options nowhere;
  nowhere.program = (dir / "bin" / "soffice").string();
  app.setConverter(std::make_shared<word::OfficeConverter>(nowhere));
  const platform::Failure failure = testsupport::failureOf([&] { app.Documents().Open(path.string()); });
  EXPECT_EQ(failure.number(), 53);
  EXPECT_THAT(failure.description(), HasSubstr("The legacy file " + path.string() + " could not be converted"));
  EXPECT_THAT(failure.description(), HasSubstr("LibreOffice is not installed"));
  EXPECT_EQ(testsupport::readFile(path), legacyFixture());
}

// The process's converter, counting the conversions asked of it.
class CountingConverter : public word::Converter {
 public:
  std::vector<std::exception_ptr> convertAll(const std::vector<word::Conversion>& jobs) override {
    conversions += static_cast<int>(jobs.size());
    return word::sharedConverter().convertAll(jobs);
  }
  int conversions = 0;
};

// Rewrites the file with the same bytes: a new modification time, as a
// download of the template again would give it.
void rewrite(const fs::path& path, const std::string& bytes) {
  const auto before = fs::last_write_time(path);
  while (fs::last_write_time(path) == before) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    testsupport::writeFile(path, bytes);
  }
}

TEST(LegacyOpen, IsConvertedOnceForEveryOpenOfTheUnchangedFileUntilTheApplicationQuits) {
  testsupport::TempDir dir;
  const fs::path path = dir / "template.doc";
  testsupport::writeFile(path, legacyFixture());
  word::Application app;
  auto converter = std::make_shared<CountingConverter>();
  app.setConverter(converter);
  auto openAndClose = [&] {
    auto document = app.Documents().Open(path.string());
    EXPECT_THAT(document->Content(), HasSubstr("$$Client:Name$$"));
    EXPECT_EQ(document->FullName(), path.string());
    document->Close(0);
  };
  openAndClose();
  openAndClose();
  EXPECT_EQ(converter->conversions, 1);
  rewrite(path, legacyFixture());
  openAndClose();
  EXPECT_EQ(converter->conversions, 2);
  app.Quit(0);
  openAndClose();
  EXPECT_EQ(converter->conversions, 3);
}

}  // namespace

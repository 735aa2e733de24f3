// The LibreOffice converter: real conversions, its pool, and each way it fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "command_output.h"
#include "docx_builder.h"
#include "failure_of.h"
#include "word/office_converter.h"

namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

// Runs the converter on small documents written to a temporary folder, then reads the PDF back or
// examines the failure. A job names its source, its target and the format. A single conversion
// throws its failure, while a batch returns one entry per job, so that one bad file need not hide
// the results of the others. Options set the number of offices, their time limits and the program
// started, which lets the tests provoke failures without special documents.
class OfficeConversion : public testing::Test {
 protected:
  // `name` may contain a folder, which the caller creates first.
  fs::path document(const std::string& name, const std::string& text) {
    const fs::path path = dir / name;
    testsupport::writeDocx(path, testsupport::p(text));
    return path;
  }

  testsupport::TempDir dir;
};

TEST_F(OfficeConversion, WritesThePdfOfADocument) {
  word::OfficeConverter converter;
  const fs::path source = document("letter.docx", "Total due 107,10");
  converter.convert({source.string(), (dir / "letter.pdf").string(), "pdf"});
  // Reading the text back proves more than that a file exists: the content came through the
  // conversion.
  EXPECT_THAT(testsupport::pdfText(dir / "letter.pdf"), HasSubstr("Total due 107,10"));
}

TEST_F(OfficeConversion, ABatchStartsOneOfficePerSlot) {
  word::OfficeConverter::Options options;
  // Two slots for six jobs: the count of 2 at the end shows that an office takes several documents
  // instead of being started for each.
  options.slots = 2;
  word::OfficeConverter converter(options);
  std::vector<word::Conversion> jobs;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "same name " + std::to_string(i);
    // Two sources of one file name in different folders: the results must not mix.
    fs::create_directories(dir / name);
    jobs.push_back({document(name + "/d.docx", "Document number " + std::to_string(i)).string(),
                    (dir / name / "d.pdf").string(), "pdf"});
  }
  const auto failures = converter.convertAll(jobs);
  // failures[i] belongs to jobs[i], and an empty entry means success. The number in each text
  // shows that no job received another's PDF.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_FALSE(failures[i]) << "job " << i;
    EXPECT_THAT(testsupport::pdfText(jobs[i].target), HasSubstr("Document number " + std::to_string(i)));
  }
  EXPECT_EQ(converter.officeRuns(), 2u);
}

TEST_F(OfficeConversion, MissingLibreOfficeFailsAtOnceNamingIt) {
  word::OfficeConverter::Options options;
  options.program = (dir / "nowhere" / "soffice").string();
  word::OfficeConverter converter(options);
  const fs::path source = document("a.docx", "text");
  const auto started = std::chrono::steady_clock::now();
  const platform::Failure failure = testsupport::failureOf([&] {
    converter.convert({source.string(), (dir / "a.pdf").string(), "pdf"});
  });
  EXPECT_EQ(failure.number(), 53);
  EXPECT_THAT(failure.description(), HasSubstr("LibreOffice is not installed"));
  // The bound shows that a missing program is reported without waiting out a time limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(fs::exists(dir / "a.pdf"));
}

TEST_F(OfficeConversion, AnOfficeOutlivingItsLimitIsStoppedAndTheJobTimesOut) {
  word::OfficeConverter::Options options;
  // With both limits at zero any run is too long, so the timeout is reached without a slow
  // document.
  options.startLimit = std::chrono::seconds(0);
  options.documentLimit = std::chrono::seconds(0);
  word::OfficeConverter converter(options);
  const fs::path source = document("slow.docx", "text");
  const platform::Failure failure = testsupport::failureOf([&] {
    converter.convert({source.string(), (dir / "slow.pdf").string(), "pdf"});
  });
  EXPECT_EQ(failure.number(), 4198);
  EXPECT_THAT(failure.description(), HasSubstr("in time and was stopped"));
  EXPECT_FALSE(fs::exists(dir / "slow.pdf"));
}

TEST_F(OfficeConversion, AFileTheOfficeCannotReadFailsAloneInItsBatch) {
  word::OfficeConverter::Options options;
  // One slot makes both files share an office, the case where the broken one could take the good
  // one down with it.
  options.slots = 1;
  word::OfficeConverter converter(options);
  // A package signature and nothing a reader can use.
  const fs::path broken = dir / "broken.docx";
  testsupport::writeFile(broken, std::string("PK\x03\x04", 4) + std::string(600, '\x07'));
  const fs::path good = document("good.docx", "Readable");
  const auto failures = converter.convertAll(
      {{broken.string(), (dir / "broken.pdf").string(), "pdf"}, {good.string(), (dir / "good.pdf").string(), "pdf"}});
  // Has to be an ASSERT: rethrowing an empty exception_ptr below would be undefined behaviour.
  ASSERT_TRUE(failures[0]);
  const platform::Failure failure = testsupport::failureOf([&] { std::rethrow_exception(failures[0]); });
  EXPECT_EQ(failure.number(), 4198);
  EXPECT_THAT(failure.description(), HasSubstr("LibreOffice could not convert " + broken.string()));
  // The reason for the failure must be in the description too, not just the name of the file.
  EXPECT_THAT(failure.description(), HasSubstr("source file could not be loaded"));
  EXPECT_FALSE(failures[1]);
  EXPECT_THAT(testsupport::pdfText(dir / "good.pdf"), HasSubstr("Readable"));
}

TEST_F(OfficeConversion, AMissingSourceIsNamed) {
  word::OfficeConverter converter;
  const platform::Failure failure = testsupport::failureOf([&] {
    converter.convert({(dir / "absent.docx").string(), (dir / "absent.pdf").string(), "pdf"});
  });
  // The same number as for a missing LibreOffice, so only the description tells the two apart. The
  // target ends in .pdf, so a match on absent.docx can only be the source.
  EXPECT_EQ(failure.number(), 53);
  EXPECT_THAT(failure.description(), HasSubstr("absent.docx"));
}

}  // namespace

namespace {

// What the office is started with, seen from inside: a stand-in program
// writes its network interfaces, proxy settings and arguments where the
// office would write its result.
TEST_F(OfficeConversion, TheOfficeRunsWithoutNetworkOrShell) {
  const fs::path probe = dir / "probe";
  // The loop leaves the last argument, the source, in `last`. For a source x/in/d.docx the output
  // is x/out/d.pdf. `tail` skips the two heading lines of /proc/net/dev and `cut` keeps the
  // interface names.
  testsupport::writeFile(probe,
                         "#!/bin/sh\n"
                         "for last; do :; done\n"
                         "out=\"$(dirname \"$(dirname \"$last\")\")/out/$(basename \"${last%.*}\").pdf\"\n"
                         "{ tail -n +3 /proc/net/dev | cut -d: -f1 | tr -d ' '; echo \"proxy=$http_proxy\";"
                         "  printf 'arg=%s\\n' \"$@\"; } > \"$out\"\n");
  // The script needs the execute permission to be started as a program.
  fs::permissions(probe, fs::perms::owner_all);
  word::OfficeConverter::Options options;
  options.program = probe.string();
  word::OfficeConverter converter(options);
  // A quote, a command substitution and a semicolon: a shell given this name unquoted would act on
  // them.
  const fs::path source = document("it's $(a) name; rm -rf x.docx", "text");
  // The result lands at the target path whatever its extension, so the script's text can be read
  // from seen.txt.
  converter.convert({source.string(), (dir / "seen.txt").string(), "pdf"});
  const std::string seen = testsupport::readFile(dir / "seen.txt");
  // Holds even where no namespace is granted: the proxy setting points back at the machine itself.
  EXPECT_THAT(seen, HasSubstr("proxy=http://127.0.0.1:9"));
  // Where the kernel grants a network namespace, only its loopback is there.
  if (testsupport::commandOutput("unshare --net true 2>/dev/null")) {
    // Interfaces are printed first, so `lo` directly followed by the proxy line means there is no
    // other.
    EXPECT_THAT(seen, testing::StartsWith("lo\nproxy="));
  }
  // The caller's file name never reaches the command line.
  EXPECT_THAT(seen, testing::Not(HasSubstr("rm -rf")));
  // printf repeats its format for each argument, so adjacent lines are adjacent arguments.
  EXPECT_THAT(seen, HasSubstr("arg=--convert-to\narg=pdf:writer_pdf_Export\n"));
}

}  // namespace

/*
 * Runs the talvero program's demo command as a child process in temporary directories and checks
 * it by its exit status, its output and the files it leaves. Working folder and TEMP are separate
 * directories, so what is saved for the user and what stays behind can be told apart. The
 * parameterized suite repeats the run under two locales and compares every PDF with the document
 * it was made from.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "apps_program.h"
#include "command_output.h"

using namespace appstest;
namespace fs = std::filesystem;

TEST(DemoCommand, GeneratesOneOrderAloneAndEveryOrderIntoTheFolder) {
  testsupport::TempDir temp, cwd;
  Outcome run = talvero({"demo", "--out", "documents"}, cwd.path(), {"TEMP=" + temp.path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::vector<fs::path> batch;
  for (const auto& entry : fs::directory_iterator(cwd / "documents")) {
    if (entry.path().extension() != ".pdf") batch.push_back(entry.path());
  }
  std::sort(batch.begin(), batch.end());
  ASSERT_EQ(batch.size(), 4u);
  std::vector<std::string> texts;
  for (const auto& document : batch) {
    EXPECT_TRUE(contains(run.out, document.string())) << run.out;
    texts.push_back(testsupport::visibleText(document));
  }
  for (int k = 0; k < 4; ++k) {
    // Counting over all four texts ties no file name to an order: a missing order gives 0 and one
    // generated twice gives 2, and both fail.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](auto& t) { return contains(t, orderNumber(k)); }), 1)
        << orderNumber(k);
  }

  // The single-mode document stays in TEMP, and nothing else of the demo.
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(temp.path())) left.push_back(entry.path());
  ASSERT_FALSE(left.empty());
  int documents = 0;
  for (const auto& path : left) {
    EXPECT_FALSE(path.filename().string().starts_with("talvero-demo-")) << path;
    if (path.extension() == ".doc") {
      ++documents;
      EXPECT_TRUE(contains(run.out, path.string()));
      EXPECT_TRUE(contains(testsupport::visibleText(path), orderNumber(0)));
    }
  }
  EXPECT_EQ(documents, 1);
}

TEST(DemoCommand, SavesIntoTalveroDemoByDefault) {
  testsupport::TempDir temp, cwd;
  Outcome run = talvero({"demo"}, cwd.path(), {"TEMP=" + temp.path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Four documents, each with its PDF, make 8 entries; the default-constructed iterator is the end
  // of the range.
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd / "talvero-demo"), fs::directory_iterator()), 8);
  EXPECT_EQ(talvero({"demo", "--bogus"}, cwd.path()).status, 2);
}

// LibreOffice recalculates formula fields when it opens a document; the PDFs
// of the demo must show the amounts Word and python-docx show, whatever the
// locale LibreOffice runs in.
class DemoPdfs : public testing::TestWithParam<const char*> {};

TEST_P(DemoPdfs, ShowTheAmountsPythonDocxReads) {
  testsupport::TempDir temp, cwd;
  Outcome run = talvero({"demo", "--out", "documents"}, cwd.path(),
                        {"TEMP=" + temp.path().string(), std::string("LC_ALL=") + GetParam()});
  ASSERT_EQ(run.status, 0) << run.err;
  int documents = 0;
  for (const auto& entry : fs::directory_iterator(cwd / "documents")) {
    if (entry.path().extension() == ".pdf") continue;
    ++documents;
    const fs::path pdf = fs::path(entry.path()).replace_extension(".pdf");
    EXPECT_TRUE(contains(run.out, pdf.string())) << run.out;
    const std::string text = testsupport::plainBlanks(testsupport::pdfText(pdf));
    const std::vector<std::string> amounts = testsupport::amountsReadByPythonDocx(entry.path());
    // Without a minimum, a document from which no amount was read would pass the loop below
    // unchecked.
    EXPECT_GE(amounts.size(), 3u) << entry.path();
    for (const std::string& amount : amounts) EXPECT_TRUE(contains(text, amount)) << amount << " in\n" << text;
  }
  EXPECT_EQ(documents, 4);
}

// GoogleTest accepts only letters, digits and underscores in a test name, so "de_DE.UTF-8" cannot
// serve as one itself.
std::string localeName(const testing::TestParamInfo<const char*>& info) {
  return std::string(info.param).starts_with("C") ? "C" : "DecimalComma";
}

INSTANTIATE_TEST_SUITE_P(Locales, DemoPdfs, testing::Values("C", "de_DE.UTF-8"), localeName);

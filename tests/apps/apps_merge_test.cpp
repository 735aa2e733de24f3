// talvero merge, run as a user runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "command_output.h"
#include "docx_builder.h"
#include "process.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::p;

using testsupport::Outcome;

// `setting` (NAME=VALUE), when given, is put in the program's environment.
Outcome talvero(const std::vector<std::string>& args, const std::string& setting = {}) {
  // Without a setting the list is empty; a list holding one empty string would pass on an entry
  // that is no NAME=VALUE pair.
  return testsupport::runProgram(TALVERO_BINARY, args, {},
                                 setting.empty() ? std::vector<std::string>{} : std::vector<std::string>{setting});
}

class MergeCommand : public ::testing::Test {
 protected:
  // The template has one plain keyword and one table row between the table and fin markers; the
  // values give that row twice, with numRow 1 and 2. Derived fixtures run this too and may then
  // overwrite both files.
  void SetUp() override {
    testsupport::writeDocx(templatePath, p("Ville : $$City$$") + p("$$table condition=\"L:O=O:Id\"$$") +
                                             testsupport::table({{"$$L:Name$$"}}) + p("$$fin$$"));
    testsupport::writeFile(valuesPath,
                           "<values><field name=\"City\" value=\"Lyon\"/><table>"
                           "<row><cell name=\"L:Name\" value=\"a\" numCol=\"1\" numRow=\"1\"/></row>"
                           "<row><cell name=\"L:Name\" value=\"b\" numCol=\"1\" numRow=\"2\"/></row>"
                           "</table></values>");
  }

  // dir has to stay the first member: the paths below are built from it, and members are
  // initialized in the order of their declaration.
  testsupport::TempDir dir;
  std::string templatePath = (dir / "template.docx").string();
  std::string valuesPath = (dir / "values.xml").string();
  std::string outPath = (dir / "out.docx").string();
};

TEST_F(MergeCommand, MergesOfflineAndSaysNothing) {
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", outPath});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
  // City becomes Lyon, the paragraphs of the two markers remain as empty lines, and the single
  // template row comes out once for a and once for b.
  EXPECT_EQ(testsupport::visibleText(outPath), "Ville : Lyon\n\na\nb\n\n");
}

TEST_F(MergeCommand, EveryMessageGoesToStandardErrorAndFailsTheRun) {
  // An XML declaration ahead of the root element is enough for the refusal, although the document
  // is well-formed XML.
  testsupport::writeFile(valuesPath, "<?xml version=\"1.0\"?><values/>");
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", outPath});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "talvero: Erreur lors de la fusion (13 : Type mismatch (the value document does not begin with its root "
            "element)\r\n à la ligne : 4)\n");
  // A merge that fails on its values leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(outPath));

  outcome = talvero({"merge", (dir / "none.docx").string(), valuesPath, "-o", outPath});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("talvero: Erreur lors d'ouverture du document avant fusion ("));

  outcome = talvero({"merge", templatePath, (dir / "none.xml").string(), "-o", outPath});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("cannot read"));
}

TEST_F(MergeCommand, PrintsThroughTheGivenCommandBeforeItEnds) {
  const std::string printed = (dir / "printed.docx").string();
  // The cp command plays the printer: {file} is replaced by the path of the merged document. The
  // copy is read as soon as the program has returned, so the command must have finished by then.
  Outcome outcome =
      talvero({"merge", templatePath, valuesPath, "-o", outPath, "--print", "--print-command", "cp {file} " + printed});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(testsupport::visibleText(printed), testsupport::visibleText(outPath));
}

// make is a plain function pointer, so the lambdas below cannot capture. They receive the paths as
// arguments because the parameters are created before a fixture, and with it the temporary folder,
// exists.
struct OutputName {
  const char* name;
  std::string (*make)(const std::string& templatePath, const testsupport::TempDir& dir);
};

void PrintTo(const OutputName& output, std::ostream* out) { *out << output.name; }

class MergeOverItsTemplate : public MergeCommand, public ::testing::WithParamInterface<OutputName> {};

// The output names the template's own file in three ways. Refusing it must come before the output
// is opened for writing, since truncating the file would already destroy the template; the bytes
// are compared to show that.
TEST_P(MergeOverItsTemplate, IsRefusedAndTheTemplateStays) {
  const std::string before = testsupport::readFile(templatePath);
  const std::string output = GetParam().make(templatePath, dir);
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", output});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("is the template itself"));
  EXPECT_EQ(testsupport::readFile(templatePath), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MergeOverItsTemplate,
    ::testing::Values(OutputName{"SamePath", [](const std::string& templatePath,
                                                const testsupport::TempDir&) { return templatePath; }},
                      OutputName{"OtherSpelling",
                                 [](const std::string&, const testsupport::TempDir& d) {
                                   // The extra "." makes the string differ from templatePath while
                                   // it still names the same file, so comparing the two strings
                                   // would miss it.
                                   return (d / "." / "template.docx").string();
                                 }},
                      OutputName{"HardLink",
                                 [](const std::string& templatePath, const testsupport::TempDir& d) {
                                   // A hard link has a path of its own that no normalizing turns
                                   // into the template's; only the identity of the file, its
                                   // device and inode, tells that they are one.
                                   std::filesystem::create_hard_link(templatePath, d / "link.docx");
                                   return (d / "link.docx").string();
                                 }}),
    [](const ::testing::TestParamInfo<OutputName>& test) { return std::string(test.param.name); });

// Every template of the repository (the fixtures and the fuzzers' packages),
// merged with an empty value document: saved, readable by python-docx, and
// no keyword left in any story. The only messages are those of multi-value
// keywords whose first field has no value.
class CorpusRoundTrip : public testing::TestWithParam<std::string> {};

// The path reaches Python as an argument, quoted for the shell, so odd characters in a file name
// never become part of the Python code. The answer is whether commandOutput returned a value at
// all; what Python printed is not looked at.
bool pythonDocxReads(const std::string& path) {
  return testsupport::commandOutput("/usr/bin/python3 -c 'import sys, docx; docx.Document(sys.argv[1])' " +
                                    testsupport::shellQuoted(path) + " 2>/dev/null")
      .has_value();
}

// The exit status is not checked, because a template with multi-value keywords may show messages
// and so end with 1. The lines on standard error are matched one by one instead.
TEST_P(CorpusRoundTrip, MergesWithNoValuesAndLeavesNoKeyword) {
  testsupport::TempDir dir;
  const std::string values = (dir / "values.xml").string();
  const std::string out = (dir / "out.docx").string();
  testsupport::writeFile(values, "<values/>");
  const Outcome merged = talvero({"merge", GetParam(), values, "-o", out});
  std::istringstream err(merged.err);
  for (std::string line; std::getline(err, line);) {
    // Messages break their lines with \r\n and getline removes only the \n. A leftover \r would
    // keep "à la ligne 6" from matching the pattern that ends in $.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_THAT(line, ContainsRegex("^talvero: Erreur findReplaceMultival 9 : .*no value for|^à la ligne 6$")) << line;
  }
  // This is an ASSERT because the loop below opens the package and has nothing to read without it.
  ASSERT_TRUE(std::filesystem::exists(out)) << merged.err;
  for (const auto& [name, xml] : testsupport::readPackage(out)) {
    // Only parts under word/ count, and the relationship parts in _rels are left out. rfind with
    // position 0 tests for a prefix.
    if (name.rfind("word/", 0) == 0 && name.find("_rels") == std::string::npos) {
      EXPECT_THAT(xml, Not(HasSubstr("$$"))) << name;
    }
  }
  // The fuzzers' smallest packages are beyond python-docx already.
  const bool docx = GetParam().ends_with(".docx");
  // A .docx that python-docx cannot open itself says nothing about the merge, so its output is not
  // judged. For .doc and .rtf sources the output is checked in any case, as python-docx does not
  // read those formats.
  if (!docx || pythonDocxReads(GetParam())) {
    EXPECT_TRUE(pythonDocxReads(out)) << "python-docx cannot read the merge of " << GetParam();
  }
}

// This runs while the tests are being registered, before any of them starts. directory_iterator
// throws when a folder is missing, so the four folders must exist under the source tree.
// Subfolders are not searched.
std::vector<std::string> corpus() {
  std::vector<std::string> files;
  for (const char* folder :
       {"fuzz/corpus/docx_package", "tests/merger/fixtures", "tests/scanner/fixtures", "tests/word/fixtures"}) {
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::sourceDir() / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".docx" || extension == ".doc" || extension == ".rtf") files.push_back(entry.path().string());
    }
  }
  // The order of a directory_iterator is unspecified; sorting gives the tests the same order on
  // each machine.
  std::sort(files.begin(), files.end());
  return files;
}

// GoogleTest accepts only letters, digits and underscores in these names and rejects duplicates. A
// file a-b.docx in tests/word/fixtures becomes fixtures_a_b_docx. Three of the folders are called
// fixtures, so file names must differ across them even after the replacement.
INSTANTIATE_TEST_SUITE_P(Templates, CorpusRoundTrip, testing::ValuesIn(corpus()), [](const auto& tested) {
  const std::filesystem::path path(tested.param);
  std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
  for (char& c : name) {
    // The cast is needed because isalnum is undefined for negative values, which the bytes of a
    // non-ASCII name can be where char is signed.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST_F(MergeCommand, AnOutputThatIsNotARegularFileIsRefused) {
  // A plain open of a FIFO for writing waits until someone reads from it, so the type has to be
  // checked before the output is opened; otherwise this test would hang.
  ASSERT_EQ(::mkfifo(outPath.c_str(), 0600), 0);
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", outPath});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("it is not a regular file"));
  // The FIFO must still be one: replacing it with a regular file would also be wrong.
  EXPECT_EQ(std::filesystem::status(outPath).type(), std::filesystem::file_type::fifo);
}

// What --pdf may not replace: the files the merge reads, the -o file (by
// device and inode, so hard links too), and anything but a regular file.
struct PdfTarget {
  const char* name;
  std::string (*make)(const testsupport::TempDir& dir);
  // The part of the message that follows the PDF's path; the test puts the sentence together from
  // both.
  const char* why;
};

void PrintTo(const PdfTarget& target, std::ostream* out) { *out << target.name; }

class PdfOver : public MergeCommand, public ::testing::WithParamInterface<PdfTarget> {
 protected:
  // Every entry of the folder with its type and, for files, its bytes.
  std::map<std::string, std::string> folderState() const {
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      // symlink_status does not follow links, so a symbolic link is recorded by its type and not
      // by the bytes of its target. Reading only regular files also keeps the FIFO from blocking
      // the test.
      const auto type = std::filesystem::symlink_status(entry.path()).type();
      state[entry.path().filename().string()] = type == std::filesystem::file_type::regular
                                                    ? testsupport::readFile(entry.path())
                                                    : std::to_string(static_cast<int>(type));
    }
    return state;
  }
};

TEST_P(PdfOver, IsRefusedBeforeAnythingIsWritten) {
  // An earlier output is put in place so that the comparison also shows that the document is not
  // written before the PDF's path is refused.
  testsupport::writeFile(outPath, "an earlier output");
  const std::string pdf = GetParam().make(dir);
  // The state is taken after make, which may add links, a FIFO or a folder; taken earlier, it
  // would differ from the final state even for a correct refusal.
  const auto before = folderState();
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", outPath, "--pdf", pdf});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr(std::string("the PDF ") + pdf + " " + GetParam().why));
  EXPECT_THAT(outcome.err, HasSubstr("; choose another PDF"));
  // Comparing the whole folder also catches leftover temporary files, not just changes to the
  // known ones.
  EXPECT_EQ(folderState(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PdfOver,
    ::testing::Values(PdfTarget{"Template",
                                [](const testsupport::TempDir& d) { return (d / "template.docx").string(); },
                                "is the template itself"},
                      PdfTarget{"TemplateHardLink",
                                [](const testsupport::TempDir& d) {
                                  // link.pdf is a second name for the template's inode, so writing
                                  // the PDF there in place would overwrite the template.
                                  std::filesystem::create_hard_link(d / "template.docx", d / "link.pdf");
                                  return (d / "link.pdf").string();
                                },
                                "is the template itself"},
                      PdfTarget{"ValuesFile",
                                [](const testsupport::TempDir& d) { return (d / "." / "values.xml").string(); },
                                "is the values file itself"},
                      PdfTarget{"Output", [](const testsupport::TempDir& d) { return (d / "out.docx").string(); },
                                "is the output itself"},
                      PdfTarget{"Fifo",
                                [](const testsupport::TempDir& d) {
                                  ::mkfifo((d / "fifo.pdf").c_str(), 0600);
                                  return (d / "fifo.pdf").string();
                                },
                                "is not a regular file"},
                      PdfTarget{"SymbolicLink",
                                [](const testsupport::TempDir& d) {
                                  // The target is a regular file in the same folder, so
                                  // folderState records its bytes and shows that nothing was
                                  // written through the link.
                                  testsupport::writeFile(d / "victim", "precious");
                                  std::filesystem::create_symlink(d / "victim", d / "linked.pdf");
                                  return (d / "linked.pdf").string();
                                },
                                "is not a regular file"},
                      PdfTarget{"Folder",
                                [](const testsupport::TempDir& d) {
                                  std::filesystem::create_directory(d / "folder.pdf");
                                  return (d / "folder.pdf").string();
                                },
                                "is not a regular file"},
                      PdfTarget{"Device", [](const testsupport::TempDir&) { return std::string("/dev/null"); },
                                "is not a regular file"}),
    [](const ::testing::TestParamInfo<PdfTarget>& test) { return std::string(test.param.name); });

TEST_F(MergeCommand, AnOutputOverTheValuesFileIsRefused) {
  const std::string before = testsupport::readFile(valuesPath);
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", valuesPath});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("is the values file itself"));
  // The values file is an input like the template, so it must come through with its bytes
  // unchanged.
  EXPECT_EQ(testsupport::readFile(valuesPath), before);
}

// A table of `rows` order lines whose amounts the merge writes as formula
// fields with a number picture, as the value server's formatted cells ask.
class MergeWithAmounts : public MergeCommand {
 protected:
  // Replaces the template and values that SetUp wrote. Row n is named "Line n" with the amount
  // "n,5", so row 2 carries 2,5 and each row can be told from the others. The number picture
  // stands both in the keyword and in the cell.
  void writeOrder(int rows) {
    testsupport::writeDocx(templatePath, p("$$table condition=\"L:O=O:Id\"$$") +
                                             testsupport::table({{"$$L:Name$$", "$$L:Amount#format=\"# ##0,00\"$$"}}) +
                                             p("$$fin$$"));
    std::string values = "<values><table>";
    for (int row = 1; row <= rows; ++row) {
      const std::string n = std::to_string(row);
      values += "<row><cell name=\"L:Name\" value=\"Line " + n + "\" numCol=\"1\" numRow=\"" + n +
                "\"/><cell name=\"L:Amount\" value=\"" + n + ",5\" numCol=\"2\" numRow=\"" + n +
                "\" format=\"# ##0,00\"/></row>";
    }
    testsupport::writeFile(valuesPath, values + "</table></values>");
  }
  // Reads the saved package afresh, so call it only after a merge that wrote outPath; at() throws
  // when the part is missing.
  std::string documentXml() { return testsupport::readPackage(outPath).at("word/document.xml"); }
};

TEST_F(MergeWithAmounts, StoresTheFormulaResultsAsTextByDefault) {
  writeOrder(2);
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", outPath});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The picture "# ##0,00" has four places before its 0: a #, the space and two more #. With 1,5
  // they stay unfilled and come out as four blanks before 1,50.
  EXPECT_EQ(testsupport::visibleText(outPath), "\nLine 1\n    1,50\nLine 2\n    2,50\n\n");
  // WordprocessingML keeps a field's code in instrText elements, so their absence shows that the
  // amounts are plain text.
  EXPECT_THAT(documentXml(), Not(HasSubstr("instrText")));
}

TEST_F(MergeWithAmounts, KeepFieldsKeepsTheFieldCodes) {
  writeOrder(2);
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", outPath, "--keep-fields"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(testsupport::visibleText(outPath), "\nLine 1\n    1,50\nLine 2\n    2,50\n\n");
  // The visible text is the same as without the option, so the difference shows only in the XML.
  // The space of the picture is stored there as a no-break space, U+00A0.
  EXPECT_THAT(documentXml(), HasSubstr("=1,5 \\# \"#\u00A0##0,00\""));
}

TEST_F(MergeWithAmounts, ThePdfHoldsEveryRowWithItsAmount) {
  writeOrder(60);  // more than one page
  const std::string pdf = (dir / "order.pdf").string();
  // An earlier PDF with mode 0640 is put in place to show that replacing it gives the new file the
  // same permissions.
  testsupport::writeFile(pdf, "an earlier PDF");
  ::chmod(pdf.c_str(), 0640);
  Outcome outcome = talvero({"merge", templatePath, valuesPath, "-o", outPath, "--pdf", pdf});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  struct stat info {};
  ::stat(pdf.c_str(), &info);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file's mode";
  const std::string text = testsupport::pdfText(pdf);
  for (int row = 1; row <= 60; ++row) {
    EXPECT_THAT(text, ContainsRegex("Line " + std::to_string(row) + " +" + std::to_string(row) + ",50\n"));
  }
}

TEST_F(MergeWithAmounts, WithoutLibreOfficeThePdfFailsClearlyAndTheDocumentStays) {
  writeOrder(1);
  const std::string pdf = (dir / "order.pdf").string();
  // PATH names a folder that was never created, so soffice cannot be found even where LibreOffice
  // is installed.
  Outcome outcome =
      talvero({"merge", templatePath, valuesPath, "-o", outPath, "--pdf", pdf}, "PATH=" + (dir / "nowhere").string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("no PDF written to " + pdf +
                                     " (53 : File not found (soffice: LibreOffice is "
                                     "not installed"));
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // The document is saved although the run ends with 1: a failed PDF does not take the merge back.
  EXPECT_TRUE(std::filesystem::exists(outPath));
}

TEST_F(MergeCommand, UsageErrorsAndHelp) {
  // The first list is spelled out as a vector because the element type of the outer braces is
  // deduced from it; nested braces alone give nothing to deduce from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"merge"},
        {"merge", templatePath, valuesPath},
        {"merge", templatePath, "-o", outPath},
        {"merge", templatePath, valuesPath, "-o"},
        {"merge", templatePath, valuesPath, "-o", outPath, "--fast"},
        {"merge", templatePath, valuesPath, "-o", outPath, "--print-command", " "}}) {
    Outcome outcome = talvero(args);
    EXPECT_EQ(outcome.status, 2) << args.size();
    EXPECT_THAT(outcome.err, HasSubstr("usage: talvero merge"));
  }
  Outcome help = talvero({"merge", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Exit status: 0 when no message was shown, 1 otherwise, 2 for a usage error."));
  EXPECT_THAT(talvero({"--help"}).out,
              HasSubstr("merge TEMPLATE VALUES.xml -o OUT [--pdf OUT.pdf] [--keep-fields] [--print]"));
  // The lists with --fast and with the blank print command are otherwise complete, so an output
  // would appear if the program merged before it had checked all its options.
  EXPECT_FALSE(std::filesystem::exists(outPath));
}

}  // namespace

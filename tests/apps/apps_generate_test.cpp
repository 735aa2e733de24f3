/*
 * Runs "talvero generate" as a child process against one demo server shared by the suite, and
 * judges it by exit status, standard output, standard error and the files left. A test builds its
 * arguments with base(), appends or overwrites some, and passes them to generate(), which points
 * TEMP at a directory of the test's own. Standard output carries the paths of the documents kept,
 * one a line, so the tests open those paths to see which order each file holds. Status 0 is
 * success, 1 a message shown to the user and 2 a usage error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <chrono>
#include <thread>

#include "apps_program.h"
#include "command_output.h"
#include "private_x_server.h"
#include "process.h"

using namespace appstest;
namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so temp_ and cwd_ start afresh while the
// static server_ lives from SetUpTestSuite to TearDownTestSuite. Tests may therefore count on an
// empty TEMP, but not on a server nobody has used.
class GenerateCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new DemoServerProcess; }
  static void TearDownTestSuite() { delete server_; }

  // Both vectors are taken by value, so adding TEMP leaves the caller's environment unchanged and
  // the same one can serve several runs.
  Outcome generate(std::vector<std::string> args, std::vector<std::string> environment = {}) {
    environment.push_back("TEMP=" + temp_.path().string());
    return talvero(args, cwd_.path(), environment);
  }
  // The order of these arguments is relied on: tests overwrite index 2 (the type), 4 (the
  // template) and 6 (the host) in place. New arguments belong after them. An empty list gives no
  // --oid at all, which the tests of --oid-file need.
  std::vector<std::string> base(const std::vector<std::string>& oids) const {
    std::vector<std::string> args = {"generate",    "--type", "Order",       "--template",
                                     orderTemplate, "--host", server_->url()};
    for (const auto& oid : oids) {
      args.push_back("--oid");
      args.push_back(oid);
    }
    return args;
  }
  std::vector<std::string> tempEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_.path())) names.push_back(entry.path().filename());
    return names;
  }

  static inline DemoServerProcess* server_ = nullptr;
  testsupport::TempDir temp_, cwd_;
};

}  // namespace

TEST_F(GenerateCommand, SingleModePrintsTheDocumentItLeaves) {
  Outcome run = generate(base({orderId(0)}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.outLines().size(), 1u) << run.out;
  const fs::path document = run.outLines()[0];
  EXPECT_EQ(document.parent_path(), temp_.path());
  EXPECT_TRUE(contains(testsupport::visibleText(document), "Order " + orderNumber(0)));
  // TEMP may keep the printed document, but no .doc named after the template's id.
  EXPECT_FALSE(fs::exists(temp_ / (std::string(orderTemplate) + ".doc")));
}

// The question answered by the command itself is a message shown: exit 1.
TEST_F(GenerateCommand, BatchIntoAFolderTypedRelativeAndCreatedOnRequest) {
  std::vector<std::string> args = base({orderId(0), orderId(1), orderId(2)});
  args.insert(args.end(), {"--batch", "--save-dir", "out"});
  Outcome run = generate(args);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(contains(run.err, "voulez vous le créer ? ")) << run.err;
  EXPECT_TRUE(contains(run.err, "Bilan : 3 documents faits, 3 enregistrés, 0 imprimés\n")) << run.err;
  EXPECT_FALSE(contains(run.err, "Échecs")) << run.err;
  ASSERT_EQ(run.outLines().size(), 3u) << run.out;
  for (int k = 0; k < 3; ++k) {
    const fs::path document = run.outLines()[static_cast<std::size_t>(k)];
    // The folder was given as the relative "out", so both sides are made canonical before
    // comparison; a different spelling of the same folder must not fail the test.
    EXPECT_EQ(fs::canonical(document.parent_path()), fs::canonical(cwd_ / "out"));
    EXPECT_TRUE(contains(testsupport::visibleText(document), "Order " + orderNumber(k)));
  }
  EXPECT_TRUE(tempEntries().empty());
}

// Each object once, the repeats named in one line; the object that fails is
// listed in the summary with its message, and the batch exits 1.
TEST_F(GenerateCommand, BatchPassesEachObjectOnceAndSummarisesTheFailure) {
  std::vector<std::string> oids = {orderId(0), "0000000000000000", orderId(1)};
  // The loop adds 16 ids, eight of each order, to the three above. Of these 19 only three are
  // distinct: two give documents and the middle one fails.
  for (int k = 0; k < 16; ++k) oids.push_back(orderId(k % 2));
  std::vector<std::string> args = base(oids);
  args.insert(args.end(), {"--batch", "--save-dir", cwd_.path().string()});
  Outcome run = generate(args);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.outLines().size(), 2u) << run.out;
  const std::string failure = "talvero: erreur dans Start : 0 : hôte : " + server_->url() + "\r\nà la ligne 0\n";
  // Comparing the whole of standard error fixes the order too: repeats first, then the failure as
  // it happens, then the summary. In the summary the message's "\r\n" has become one space, which
  // keeps each failure on one line.
  EXPECT_EQ(run.err, "Objets répétés, générés une seule fois : " + orderId(0) + " " + orderId(1) + "\n" + failure +
                         "Bilan : 2 documents faits, 2 enregistrés, 0 imprimés\nÉchecs :\n"
                         "0000000000000000 : erreur dans Start : 0 : hôte : " +
                         server_->url() + " à la ligne 0\n");
}

// On a terminal (script's), the count of each document comes on standard
// error; elsewhere it does not (the test above reads the whole of it).
TEST_F(GenerateCommand, OnATerminalTheBatchCountsItsDocuments) {
  std::vector<std::string> args = base({orderId(0), orderId(1)});
  args.push_back("--batch");
  // script hands this string to a shell, so every argument is quoted and TEMP is set inside the
  // command instead of through generate().
  std::string command =
      "TEMP=" + testsupport::shellQuoted(temp_.path().string()) + " " + testsupport::shellQuoted(TALVERO_BINARY);
  for (const std::string& arg : args) command += " " + testsupport::shellQuoted(arg);
  // With -e, script exits with the status of the command it ran. The terminal merges standard
  // error into the output read here and turns each "\n" into "\r\n", hence the line ends expected
  // below.
  Outcome run = program("script", {"-qec", command, "/dev/null"}, cwd_.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "Document 1 sur 2\r\nDocument 2 sur 2\r\nBilan : 2 documents faits")) << run.out;
}

// Named after their object; a name already taken gets a run stamp after the id.
TEST_F(GenerateCommand, FileNamesObjectNamesTheFilesAfterTheirRecordAndStepsAsideForOneTaken) {
  testsupport::writeFile(cwd_ / ("Order-" + orderId(0) + ".doc"), "the user's own");
  std::vector<std::string> args = base({orderId(0), orderId(1)});
  args.insert(args.end(), {"--batch", "--save-dir", cwd_.path().string(), "--file-names", "object"});
  Outcome batch = generate(args);
  EXPECT_EQ(batch.status, 0) << batch.err;
  ASSERT_EQ(batch.outLines().size(), 2u) << batch.out;
  // The stamp is digits with an optional fraction after a point or a comma, so "-12.doc",
  // "-12.5.doc" and "-12,5.doc" all match after the id. The id enters the pattern unescaped and so
  // must hold no regex metacharacters.
  const std::regex stamped("Order-" + orderId(0) + "-[0-9]+([.,][0-9]+)?\\.doc");
  EXPECT_TRUE(std::regex_match(fs::path(batch.outLines()[0]).filename().string(), stamped)) << batch.out;
  EXPECT_EQ(fs::path(batch.outLines()[1]), cwd_ / ("Order-" + orderId(1) + ".doc"));
  // The file that was there first must keep its contents; stepping aside is no use if it was
  // overwritten on the way.
  EXPECT_EQ(testsupport::readFile(cwd_ / ("Order-" + orderId(0) + ".doc")), "the user's own");

  // Single mode keeps the document and the value document in TEMP; a second
  // run of the same order finds both names taken.
  std::vector<std::string> single = base({orderId(2)});
  single.insert(single.end(), {"--file-names", "object"});
  Outcome first = generate(single);
  ASSERT_EQ(first.outLines().size(), 1u) << first.err;
  EXPECT_EQ(fs::path(first.outLines()[0]), temp_ / ("Order-" + orderId(2) + ".doc"));
  EXPECT_TRUE(fs::exists(temp_ / ("object-" + orderId(2) + ".xml")));
  Outcome second = generate(single);
  ASSERT_EQ(second.outLines().size(), 1u) << second.err;
  EXPECT_TRUE(std::regex_match(fs::path(second.outLines()[0]).filename().string(),
                               std::regex("Order-" + orderId(2) + "-[0-9]+([.,][0-9]+)?\\.doc")))
      << second.out;
  EXPECT_TRUE(contains(testsupport::visibleText(second.outLines()[0]), "Order " + orderNumber(2)));
}

TEST_F(GenerateCommand, BatchWithAnEmptySaveFolderKeepsTheDocumentsPrivateInTemp) {
  std::vector<std::string> args = base({orderId(0), orderId(1)});
  // An empty folder is not the same as no --save-dir: here the documents are kept in TEMP and
  // their paths printed, while the batch without the option, tested next, leaves nothing.
  args.insert(args.end(), {"--batch", "--save-dir", ""});
  Outcome run = generate(args);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.outLines().size(), 2u) << run.out;
  for (int k = 0; k < 2; ++k) {
    const fs::path document = run.outLines()[static_cast<std::size_t>(k)];
    EXPECT_EQ(document.parent_path(), temp_.path());
    EXPECT_TRUE(contains(testsupport::visibleText(document), "Order " + orderNumber(k)));
    // The mask keeps the nine permission bits, which must be exactly 0600: read and write for the
    // owner, nothing for group and others.
    EXPECT_EQ(fs::status(document).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(GenerateCommand, BatchWithoutSaveLeavesNothing) {
  std::vector<std::string> args = base({orderId(0), orderId(1)});
  args.push_back("--batch");
  Outcome run = generate(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(tempEntries().empty());
}

TEST_F(GenerateCommand, BatchPrintRunsThePrintCommandsForEveryDocument) {
  testsupport::TempDir spool;
  std::vector<std::string> args = base({orderId(0), orderId(1)});
  // The print command is a plain copy, so each job becomes a file in the spool folder. It is named
  // by {title}, so two documents with the same title would overwrite each other and the count
  // below would be 1.
  args.insert(args.end(), {"--batch", "--print", "--print-command", "cp {file} " + spool.path().string() + "/{title}"});
  Outcome run = generate(args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> printed;
  for (const auto& job : fs::directory_iterator(spool.path())) printed.push_back(testsupport::visibleText(job.path()));
  ASSERT_EQ(printed.size(), 2u);
  // directory_iterator promises no order, so the texts are sorted before they are matched with
  // orders 0 and 1.
  std::sort(printed.begin(), printed.end());
  EXPECT_TRUE(contains(printed[0], orderNumber(0)));
  EXPECT_TRUE(contains(printed[1], orderNumber(1)));
}

TEST_F(GenerateCommand, PropertiesAreReadAndWrittenBack) {
  const std::string bag = (cwd_ / "page.properties").string();
  std::vector<std::string> args = base({orderId(0)});
  args.insert(args.end(), {"--properties", bag});
  // The properties file does not exist before this run: a missing one is no error, and the run
  // creates it with the values it used.
  ASSERT_EQ(generate(args).status, 0);
  const std::string saved = testsupport::readFile(bag);
  EXPECT_TRUE(contains(saved, "host=" + server_->url() + "\n")) << saved;
  EXPECT_TRUE(contains(saved, "oid=" + orderId(0) + "\n")) << saved;
  EXPECT_TRUE(contains(saved, "objectType=Order\n")) << saved;

  // The saved host serves the next run, which has no --host.
  Outcome again =
      generate({"generate", "--type", "Order", "--template", orderTemplate, "--oid", orderId(1), "--properties", bag});
  EXPECT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(again.outLines().size(), 1u);
  EXPECT_TRUE(contains(testsupport::visibleText(again.outLines()[0]), orderNumber(1)));
}

TEST_F(GenerateCommand, ReportsGoToStandardErrorAndMakeTheStatusOne) {
  // Nothing is expected to listen on port 1 of the loopback address, so the download fails without
  // any HTTP answer. The second half gets its template and fails later, in Start, because of the
  // type.
  Outcome down = generate({"generate", "--type", "Order", "--template", orderTemplate, "--oid", orderId(0), "--host",
                           "http://127.0.0.1:1/Corvane-dev"});
  EXPECT_EQ(down.status, 1);
  EXPECT_EQ(down.out, "");
  EXPECT_TRUE(down.err.starts_with("talvero: Erreur lors du download du document : ")) << down.err;

  std::vector<std::string> refused = base({orderId(0)});
  refused[2] = "../Order";
  Outcome run = generate(refused);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "talvero: erreur dans Start : 0 : hôte : " + server_->url() + "\r\nà la ligne 0"))
      << run.err;
}

// A wrong server path or an unknown template: the server's 404 is named.
TEST_F(GenerateCommand, AnUnknownTemplateOrAWrongPathNamesTheServersAnswer) {
  std::vector<std::string> unknown = base({orderId(0)});
  unknown[4] = "0000000000009999";
  std::vector<std::string> wrongPath = base({orderId(0)});
  // Index 6 is the host's value in base(). The demo server is still reached, but under a path it
  // does not serve, so this ends in a 404 like the unknown template and not in a connection error.
  wrongPath[6] = server_->url() + "/nowhere";
  for (const auto& args : {unknown, wrongPath}) {
    Outcome run = generate(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("talvero: Erreur lors du download du document : 404 : ")) << run.err;
    EXPECT_TRUE(contains(run.err, "(the server answered 404 Not Found)")) << run.err;
  }
}

TEST_F(GenerateCommand, UsageErrorsExitWithTwo) {
  // Shards are written index/count and counted from 0: with a count of 2 the valid ones are 0/2
  // and 1/2, so "2/2" is already past the end. "-1/2" and a bare "1" are refused too, and so is
  // --oid-file together with --oid.
  const std::vector<std::vector<std::string>> cases = {
      {"generate"},
      {"generate", "--type", "Order", "--template", orderTemplate},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid", orderId(0), "--print"},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid"},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid", orderId(0), "--frobnicate"},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid", orderId(0), "--file-names", "date"},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid-file", "-", "--shard", "2/2"},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid-file", "-", "--shard", "1"},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid-file", "-", "--shard", "-1/2"},
      {"generate", "--type", "Order", "--template", orderTemplate, "--oid-file", "-", "--oid", orderId(0)},
  };
  for (const auto& args : cases) {
    Outcome run = generate(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_TRUE(contains(run.err, "usage: talvero generate")) << run.err;
  }
}

TEST_F(GenerateCommand, PdfBesideEveryDocumentAndKeepFieldsKeepsTheFormulas) {
  std::vector<std::string> args = base({orderId(0), orderId(1)});
  args.insert(args.end(), {"--batch", "--save-dir", cwd_.path().string(), "--pdf", "--keep-fields"});
  Outcome run = generate(args);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.outLines().size(), 2u) << run.out;
  for (int k = 0; k < 2; ++k) {
    const fs::path document = run.outLines()[static_cast<std::size_t>(k)];
    const fs::path pdf = fs::path(document).replace_extension(".pdf");
    EXPECT_TRUE(contains(testsupport::pdfText(pdf), "Order " + orderNumber(k))) << pdf;
    // The document is a package whose main part is word/document.xml, whatever its extension. The
    // formula has to be looked for there, since the visible text may show only its result.
    EXPECT_TRUE(contains(testsupport::readPackage(document).at("word/document.xml"), "=SUM(ABOVE)")) << document;
  }
}

TEST_F(GenerateCommand, WithoutKeepFieldsTheDocumentsHoldNoFormula) {
  Outcome run = generate(base({orderId(0)}));
  ASSERT_EQ(run.outLines().size(), 1u) << run.out;
  // instrText is the WordprocessingML element that holds the code of a complex field, so its
  // absence shows that the amounts are left as plain text.
  EXPECT_FALSE(contains(testsupport::readPackage(run.outLines()[0]).at("word/document.xml"), "instrText"));
}

TEST_F(GenerateCommand, OnTheScreenTheSaveFolderAndThePrintAreTheUsersChoices) {
  std::vector<std::string> args = base({orderId(0)});
  args.insert(args.end(), {"--batch", "--save-dir", "out", "--gui"});
  Outcome run = generate(args);
  // The combination is refused as a usage error before any work is done, so the folder "out" must
  // not have been created either.
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(contains(run.err, "with --gui the save folder and the print are the user's choices")) << run.err;
  EXPECT_FALSE(fs::exists(cwd_ / "out"));
}

// On the screen the result panel stays once the document is made: the
// command waits for the user to close the window, then prints the document.
TEST_F(GenerateCommand, OnTheScreenTheResultPanelStaysUntilTheWindowIsClosed) {
  testsupport::PrivateXServer x;
  std::string command = "env DISPLAY=" + x.display() +
                        " QT_QPA_PLATFORM=xcb TEMP=" + testsupport::shellQuoted(temp_.path().string()) +
                        " timeout 60 " + testsupport::shellQuoted(TALVERO_BINARY);
  std::vector<std::string> args = base({orderId(0)});
  args.push_back("--gui");
  for (const std::string& arg : args) command += " " + testsupport::shellQuoted(arg);
  // The shell prints the program's exit status after the program has ended, so the output is the
  // document's path on the first line and the status on the second. The two readLine calls at the
  // end depend on that order.
  testsupport::RunningProgram run("/bin/sh", {"-c", command + "; echo $?"});
  // The document appears in TEMP while the window is still open, and its path is printed only
  // later, so the folder is polled instead of the output. Asking for a name that starts with
  // "Order" keeps another .doc in TEMP from being taken for it.
  auto made = [&] {
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      if (entry.path().extension() == ".doc" && entry.path().filename().string().starts_with("Order")) return true;
    }
    return false;
  };
  // One limit of 30 seconds covers both the wait for the document and the wait for the close. It
  // is shorter than the 60 seconds given to timeout, so a stuck program fails here with a message
  // saying which wait it was.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!made()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no document";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The window is still up; the server may take a moment to report it. A
  // close is at times not seen under load, so it is sent again, as a user
  // clicks again, until the program has printed its document.
  for (auto next = std::chrono::steady_clock::now(); !run.hasOutput();) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no window titled talvero took the close";
    // When closeWindow reports success, the next attempt waits a second to give the program time
    // to finish; when it reports failure, it is tried again after 20 milliseconds.
    if (std::chrono::steady_clock::now() >= next && x.closeWindow("talvero")) {
      next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const fs::path document = run.readLine();
  EXPECT_EQ(document.parent_path(), temp_.path());
  EXPECT_EQ(run.readLine(), "0");
}

// The administrator's log: a line for each object, its outcome or the
// message the user was shown.
TEST_F(GenerateCommand, LogsEveryObjectsOutcome) {
  testsupport::TempDir state;
  // XDG_STATE_HOME moves the log into a directory of this test, so the lines counted below come
  // from these two runs alone.
  const std::vector<std::string> environment = {"XDG_STATE_HOME=" + state.path().string()};
  std::vector<std::string> batch = base({orderId(0), orderId(1)});
  batch.push_back("--batch");
  ASSERT_EQ(generate(batch, environment).status, 0);
  ASSERT_EQ(generate({"generate", "--type", "Order", "--template", orderTemplate, "--oid", orderId(2), "--host",
                      "http://127.0.0.1:1/Corvane-dev"},
                     environment)
                .status,
            1);

  const std::string log = testsupport::readFile(state / "talvero/talvero.log");
  // Outcome serves here only to split text: the log is put in the place of standard output so that
  // outLines() can cut it into lines.
  const std::vector<std::string> lines = Outcome{0, log, ""}.outLines();
  // Two objects and the summary of the batch, then the single object that failed, make 4 lines.
  // The second run must add to the log and not replace it.
  ASSERT_EQ(lines.size(), 4u) << log;
  // The fields are separated by tabs: time, command, type, object id, template, outcome. The
  // summary leaves type and id empty, which is why three tabs follow one another in its line.
  const std::string fields = "\ttalvero generate\tOrder\t";
  EXPECT_TRUE(std::regex_search(lines[0], std::regex("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\t"))) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(fields + orderId(0) + "\t" + orderTemplate + "\tok")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(fields + orderId(1) + "\t" + orderTemplate + "\tok")) << lines[1];
  // The batch's summary, about no object.
  EXPECT_TRUE(lines[2].ends_with("\ttalvero generate\t\t\t" + std::string(orderTemplate) +
                                 "\tBilan : 2 documents faits, 0 enregistrés, 0 imprimés"))
      << lines[2];
  EXPECT_TRUE(
      contains(lines[3], fields + orderId(2) + "\t" + orderTemplate + "\tErreur lors du download du document : "))
      << lines[3];
  // These are backslashes written out in the log, not control characters: the line breaks of the
  // message are escaped so that one object stays one line.
  EXPECT_TRUE(contains(lines[3], "\\r\\nHôte : http://127.0.0.1:1/Corvane-dev")) << lines[3];
  // Nothing of the documents' contents.
  EXPECT_FALSE(contains(log, orderNumber(0)));
}

TEST_F(GenerateCommand, ObjectsFromAFileOrStandardInputAndTheirShards) {
  // The list mixes what must be tolerated: a carriage return, an empty line, blanks around an id
  // and a last line without a line feed. What counts is four ids, at positions 0 to 3.
  testsupport::writeFile(cwd_ / "ids", orderId(0) + "\r\n\n  " + orderId(1) + " \n" + orderId(2) + "\n" + orderId(3));
  // The file name stays last because the end of the test replaces back() with "absent".
  const std::vector<std::string> fromFile = {"generate",    "--type", "Order",        "--template",
                                             orderTemplate, "--host", server_->url(), "--batch",
                                             "--save-dir",  "",       "--oid-file",   "ids"};
  std::vector<std::string> second = fromFile;
  // A shard takes the positions whose remainder by the count is its index. For 1/3 that is
  // position 1 alone, as the next would be 4. Had the empty line counted, the positions 1 and 4
  // would have been the empty line and order 3.
  second.insert(second.end(), {"--shard", "1/3"});
  Outcome run = generate(second);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.outLines().size(), 1u) << run.out;
  EXPECT_TRUE(contains(testsupport::visibleText(run.outLines()[0]), "Order " + orderNumber(1)));

  std::vector<std::string> fromInput = base({});
  fromInput.insert(fromInput.end(), {"--batch", "--save-dir", "", "--oid-file", "-", "--shard", "0/2"});
  // generate() has no parameter for standard input, so talvero is called directly and TEMP has to
  // be passed by hand. Shard 0/2 takes positions 0 and 2.
  run = talvero(fromInput, cwd_.path(), {"TEMP=" + temp_.path().string()}, testsupport::readFile(cwd_ / "ids"));
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.outLines().size(), 2u) << run.out;
  EXPECT_TRUE(contains(testsupport::visibleText(run.outLines()[0]), "Order " + orderNumber(0)));
  EXPECT_TRUE(contains(testsupport::visibleText(run.outLines()[1]), "Order " + orderNumber(2)));

  // A shard beyond the list has nothing to do; a missing file is a failure.
  second.back() = "7/9";
  run = generate(second);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::vector<std::string> missing = fromFile;
  missing.back() = "absent";
  run = generate(missing);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "talvero generate: absent: cannot be read")) << run.err;
}

// A type that would break the one path a line output, or arrive as an
// option in a print command's {title}, is refused by Start: no document.
TEST_F(GenerateCommand, TypesWithALineFeedOrALeadingDashAreRefusedByStart) {
  for (const std::string type : {"Order\n/etc/passwd", "-rf"}) {
    std::vector<std::string> args = base({orderId(0)});
    args[2] = type;
    Outcome run = generate(args);
    EXPECT_EQ(run.status, 1) << type;
    EXPECT_EQ(run.out, "") << type;
    EXPECT_TRUE(contains(run.err, "erreur dans Start : 0 : hôte : " + server_->url())) << run.err;
    // Both types run with the same TEMP, so the first refusal must leave it empty as well as the
    // second.
    EXPECT_EQ(tempEntries(), std::vector<std::string>{}) << type;
  }
}

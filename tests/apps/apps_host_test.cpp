// talvero host: scripted sessions against the reference server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "apps_program.h"
#include "private_x_server.h"
#include "process.h"

using namespace appstest;
namespace fs = std::filesystem;

namespace {

// Runs the talvero binary's `host` command on scripted JSON lines and checks what it writes back,
// its errors, its exit status and the documents it leaves. Most tests go through
// HostCommand::host(), which supplies the whole script at once, so end of input follows the last
// line; ScreenSession instead keeps the input open through a named pipe while the test watches the
// output. A successful `set` answers with a `changed` line and then a `result`, a call with a
// `result` alone, and events and boxes come in between. A request served while Start waits is
// answered before Start is, so expected lines follow completion order, not script order.
std::string script(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Adds the quotes but escapes nothing, so the value must not hold a quote, a backslash or a
// control character. The URLs, ids and temporary paths passed here are put into JSON as they are.
std::string text(const std::string& value) { return "\"" + value + "\""; }

// GoogleTest builds a new fixture for each test, so the three folders start empty every time,
// while the server is shared by the whole suite.
class HostCommand : public ::testing::Test {
 protected:
  // Runs once per suite. HostMalformedLines inherits it, so that suite starts a server of its own
  // and assigns the pointer again after the first suite has deleted its server.
  static void SetUpTestSuite() { server_ = new DemoServerProcess; }
  static void TearDownTestSuite() { delete server_; }

  // Runs one process to its end with `lines` as its entire input. TEMP points at temp_, which lets
  // a test look there for documents, and the working directory is a different folder, so files
  // from the two can't mix. `args` is taken by value because the subcommand is put in front of it.
  Outcome host(const std::vector<std::string>& lines, std::vector<std::string> args = {}) {
    args.insert(args.begin(), "host");
    return talvero(args, cwd_.path(), {"TEMP=" + temp_.path().string()}, script(lines));
  }
  static std::string setHost() { return R"({"set": "host", "value": )" + text(server_->url()) + "}"; }
  static std::string setOid(int k) { return R"({"set": "oid", "value": )" + text(orderId(k)) + "}"; }
  // The requests that make order 0 ready for Start. They produce nine output lines: two for each
  // of the four `set` requests and one for the download. Tests that add lines in front or behind
  // rely on this order, with the host and the object set before the download.
  static std::vector<std::string> prologue(bool batch) {
    // The flag goes in as a bare JSON true or false, since the host rejects a quoted "True" for
    // batchProcess. The std::string is needed because two character pointers can't be added.
    return {setHost(), std::string(R"({"set": "batchProcess", "value": )") + (batch ? "true" : "false") + "}",
            R"({"set": "objectType", "value": "Order"})", setOid(0),
            R"({"call": "download", "args": ["0000000000000001"]})"};
  }
  // Looks at the folder itself, not its subfolders, and throws if the folder doesn't exist.
  // Directory order is unspecified, so callers rely on the count, or on the element when there is
  // exactly one.
  std::vector<fs::path> documentsIn(const fs::path& folder) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".doc" && entry.path().filename().string().starts_with("Order")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  static inline DemoServerProcess* server_ = nullptr;
  testsupport::TempDir temp_, cwd_, saveFolder_;
};

TEST_F(HostCommand, SingleRunAnswersEveryLineInOrderAndKeepsTheDocument) {
  auto lines = prologue(false);
  // With the ready event, the nine lines of the prologue and one result for each of these three
  // requests, the run must write exactly 13 lines. In a single run Start doesn't wait for clicks,
  // so script order and answer order agree.
  lines.insert(lines.end(), {R"({"get": "oid"})", R"({"call": "Start"})", R"({"call": "finTraitement"})"});
  Outcome run = host(lines);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.outLines(), (std::vector<std::string>{
                                R"({"event": "ready"})",
                                R"({"changed": "host"})",
                                R"({"result": )" + text(server_->url()) + "}",
                                R"({"changed": "batchProcess"})",
                                R"({"result": false})",
                                R"({"changed": "objectType"})",
                                R"({"result": "Order"})",
                                R"({"changed": "oid"})",
                                R"({"result": )" + text(orderId(0)) + "}",
                                R"({"result": null})",
                                R"({"result": )" + text(orderId(0)) + "}",
                                R"({"result": null})",
                                R"({"result": null})",
                            }));
  const auto documents = documentsIn(temp_.path());
  // Must be fatal: the next line reads documents[0], which doesn't exist when the folder is empty.
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_TRUE(contains(testsupport::visibleText(documents[0]), orderNumber(0)));
}

TEST_F(HostCommand, BatchWaitsForTheClicksThatArriveWhileStartWaits) {
  auto lines = prologue(true);
  // The first Start blocks until Command5 is clicked, so the three requests behind it have to be
  // served from inside that wait. The second order then gets no clicks at all: the folder chosen
  // for the first must still apply to it.
  lines.insert(lines.end(),
               {R"({"call": "Start"})", R"({"click": "Check1"})",
                R"({"type": "Text1", "value": )" + text(saveFolder_.path().string()) + "}", R"({"click": "Command5"})",
                setOid(1), R"({"call": "Start"})", R"({"call": "finTraitement"})"});
  Outcome run = host(lines);
  EXPECT_EQ(run.status, 0) << run.out;
  // A copy is kept because the iterator below points into it and is stepped past the quit event.
  const auto out = run.outLines();
  // Start's result comes once the clicks have let it go on.
  const auto quit = std::find(out.begin(), out.end(), R"({"event": "quit"})");
  ASSERT_NE(quit, out.end()) << run.out;
  EXPECT_EQ(*(quit + 1), R"({"result": null})") << "Command5's own result";
  EXPECT_EQ(*(quit + 2), R"({"result": null})") << "then the waiting Start's";
  EXPECT_EQ(*(quit + 3), R"({"changed": "oid"})") << "the second object only after the first run";
  const auto documents = documentsIn(saveFolder_.path());
  ASSERT_EQ(documents.size(), 2u) << run.out;
  // With a save folder chosen, no order document may remain in TEMP.
  EXPECT_TRUE(documentsIn(temp_.path()).empty());
}

// A batch ended before its first document accounts that object as never
// started: the summary says so and the status is 1.
TEST_F(HostCommand, BquitWrittenWhileStartWaitsEndsTheBatchWithoutDocument) {
  auto lines = prologue(true);
  // Setting bquit is served during the wait, whereas finTraitement is held until Start has
  // returned.
  lines.insert(lines.end(),
               {R"({"call": "Start"})", R"({"set": "bquit", "value": true})", R"({"call": "finTraitement"})"});
  Outcome run = host(lines);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.err,
            "Bilan : 0 documents faits, 0 enregistrés, 0 imprimés\nÉchecs :\n" + orderId(0) + " : non commencé\n");
  const auto out = run.outLines();
  // The last four lines are the two answers to the bquit request, then Start's result, then
  // finTraitement's. Start's null after bquit's true shows that the write is what released the
  // wait.
  const std::vector<std::string> tail(out.end() - 4, out.end());
  EXPECT_EQ(tail, (std::vector<std::string>{R"({"changed": "bquit"})", R"({"result": true})", R"({"result": null})",
                                            R"({"result": null})"}));
  EXPECT_TRUE(documentsIn(temp_.path()).empty());
}

TEST_F(HostCommand, AnnulerSetsBquitRaisesQuitAndEndsTheWait) {
  auto lines = prologue(true);
  // No finTraitement is sent here, yet the summary is still expected on the error output once the
  // input ends.
  lines.insert(lines.end(), {R"({"call": "Start"})", R"({"click": "Command4"})", R"({"get": "bquit"})"});
  Outcome run = host(lines);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_TRUE(contains(run.err, orderId(0) + " : non commencé\n")) << run.err;
  const auto out = run.outLines();
  // Command4 changes bquit and raises quit before its own result; Start's result follows, and the
  // final true answers the `get`, which proves that bquit stays set after the wait.
  const std::vector<std::string> tail(out.end() - 5, out.end());
  EXPECT_EQ(tail, (std::vector<std::string>{R"({"changed": "bquit"})", R"({"event": "quit"})", R"({"result": null})",
                                            R"({"result": null})", R"({"result": true})"}));
}

// The host announces three objects and ends after two: the third was never
// started. Named after their object, the documents say which order each is.
TEST_F(HostCommand, AnnouncedBatchEndsWithItsSummaryAndTheObjectsNeverStarted) {
  auto lines = prologue(true);
  // Both go in front of the prologue, so the announced count and the naming are in force before
  // any object is set.
  lines.insert(lines.begin(), {R"({"batch": 3})", R"({"set": "fileNames", "value": "object"})"});
  lines.insert(lines.end(),
               {R"({"call": "Start"})", R"({"click": "Check1"})",
                R"({"type": "Text1", "value": )" + text(saveFolder_.path().string()) + "}", R"({"click": "Command5"})",
                setOid(1), R"({"call": "Start"})", R"({"call": "finTraitement"})"});
  Outcome run = host(lines);
  EXPECT_EQ(run.status, 1) << run.out;
  // Three announced less two made leaves one object. Its id was never sent, so the summary lists
  // it as "?".
  EXPECT_EQ(run.err, "Bilan : 2 documents faits, 2 enregistrés, 0 imprimés\nÉchecs :\n? : non commencé\n");
  EXPECT_TRUE(fs::exists(saveFolder_ / ("Order-" + orderId(0) + ".doc"))) << run.out;
  EXPECT_TRUE(fs::exists(saveFolder_ / ("Order-" + orderId(1) + ".doc"))) << run.out;
}

// `talvero host --gui` on an X server of the test's own, its lines written
// as the test goes (through a named pipe), its output and errors in files.
class ScreenSession {
 public:
  ScreenSession(const fs::path& dir, const std::vector<std::string>& environment)
      : in_(dir / "in"), out_(dir / "out"), err_(dir / "err"), program_("/bin/sh", {"-c", command(dir, environment)}) {
    // Opening a pipe for writing blocks until a reader has it open, so the constructor returns
    // once the shell has reached its `<` redirection. Lines written afterwards therefore have a
    // reader.
    writer_ = ::open(in_.c_str(), O_WRONLY);
  }
  // Closing the write end is what gives the host its end of input. The destructor body runs before
  // the members are destroyed, so the host gets it before program_ goes away. A failed open leaves
  // a negative descriptor, which must not be closed.
  ~ScreenSession() {
    if (writer_ >= 0) ::close(writer_);
  }
  // Can be called repeatedly, and the host sees no end of input in between. It returns void
  // because fatal GoogleTest assertions need that; a failure leaves this method but doesn't stop
  // the calling test.
  void write(const std::vector<std::string>& lines) const {
    const std::string text = script(lines);
    ASSERT_EQ(::write(writer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The shell opens the input pipe before it creates the output file, so the file may not exist
  // yet when the constructor returns; that counts as no output. The status and error text given to
  // Outcome are placeholders for reaching outLines().
  std::vector<std::string> out() const {
    if (!fs::exists(out_)) return {};
    return Outcome{0, testsupport::readFile(out_), ""}.outLines();
  }
  // Waits (up to 30 s) until `done` holds for the output.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tried before the deadline is looked at, so output that is already there
    // succeeds at once. The file is read afresh each round, which also copes with a line caught
    // half written.
    while (!done(out())) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Blocks until the shell echoes the exit status, which happens after the host has ended. There
  // is one such line, so call this once per session.
  int status() { return std::stoi(program_.readLine()); }
  std::string err() const { return testsupport::readFile(err_); }

 private:
  // Called while program_ is being initialised, so it may use only members declared before that
  // one. The pipe has to be made here, before the shell starts and tries to open it.
  std::string command(const fs::path& dir, const std::vector<std::string>& environment) {
    ::mkfifo(in_.c_str(), 0600);
    std::string line = "cd " + testsupport::shellQuoted(dir.string()) + " && env";
    for (const std::string& setting : environment) line += " " + testsupport::shellQuoted(setting);
    // The time limit keeps a hung host from blocking status() for good; `timeout` then exits with
    // 124. Sixty seconds leaves room for the 30 s and 20 s waits of the test below.
    line += " timeout 60 " + testsupport::shellQuoted(TALVERO_BINARY) + " host --gui <" +
            testsupport::shellQuoted(in_.string()) + " >" + testsupport::shellQuoted(out_.string()) + " 2>" +
            testsupport::shellQuoted(err_.string());
    // The `;` makes the echo run even when the host fails, so status() gets a line for failures
    // too.
    return line + "; echo $?";
  }

  // Declaration order matters: the three paths must be built before program_, whose initialiser
  // reads them.
  fs::path in_, out_, err_;
  testsupport::RunningProgram program_;
  int writer_ = -1;
};

// The user closes the window after the first document of an announced batch
// of three: the session ends there, the two others never start, and the
// summary says so.
TEST_F(HostCommand, ClosingTheWindowMidBatchEndsItWithItsSummary) {
  // Declared before the session so that it is destroyed after it, and the host has its display for
  // as long as it runs.
  testsupport::PrivateXServer x;
  ScreenSession session(cwd_.path(),
                        {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "TEMP=" + temp_.path().string()});
  auto lines = prologue(true);
  lines.insert(lines.begin(), R"({"batch": 3})");
  lines.insert(lines.end(), {R"({"call": "Start"})", R"({"click": "Check1"})",
                             R"({"type": "Text1", "value": )" + text(saveFolder_.path().string()) + "}",
                             R"({"click": "Command5"})"});
  // The input stays open after this, so end of input can't be what ends the batch; the window's
  // close has to do it.
  session.write(lines);
  // Command5's result, then the first Start's: its document is made.
  ASSERT_TRUE(session.waitFor([](const std::vector<std::string>& out) {
    const auto quit = std::find(out.begin(), out.end(), R"({"event": "quit"})");
    // The quit event counts as the first of the three lines, followed by Command5's result and
    // Start's. Closing any earlier could end the batch before its first document is finished.
    return quit != out.end() && out.end() - quit >= 3;
  })) << testsupport::readFile(cwd_ / "out");
  // The window is the server's to map; ask until it is there. A close that
  // arrives while the first document's cycle is still unwinding is at times
  // not seen, so the test closes again, as a user clicks again, until the
  // session has summed up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The first close is tried at once. If no window takes it, the next try comes 20 ms later; once
  // one does, a full second passes before another, which gives the host time to write its summary.
  for (auto next = std::chrono::steady_clock::now(); session.err().find("Bilan : ") == std::string::npos;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no window titled talvero took the close";
    if (std::chrono::steady_clock::now() >= next && x.closeWindow("talvero")) {
      next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Waiting for the status first means the host has exited, so the error text compared next is
  // complete. The loop above may have stopped with just the start of the summary written.
  EXPECT_EQ(session.status(), 1) << session.err();
  // Only the end is compared, since other text may come before the summary. One document made out
  // of three announced gives two "?" lines.
  EXPECT_TRUE(session.err().ends_with(
      "Bilan : 1 documents faits, 1 enregistrés, 0 imprimés\nÉchecs :\n? : non commencé\n? : non commencé\n"))
      << session.err();
  EXPECT_EQ(documentsIn(saveFolder_.path()).size(), 1u);
}

TEST_F(HostCommand, FolderQuestionWaitsForItsAnswerAndNoKeepsTheBatchWaiting) {
  const std::string missing = (saveFolder_.path() / "new").string();
  auto lines = prologue(true);
  // Command5 opens the question and the script goes on with a `get` before its answer, so the host
  // has to look past the `get` to find the answer. Command4 at the end releases the batch, which
  // is still waiting after the No.
  lines.insert(lines.end(), {R"({"call": "Start"})", R"({"click": "Check1"})",
                             R"({"type": "Text1", "value": )" + text(missing) + "}", R"({"click": "Command5"})",
                             R"({"get": "bquit"})", R"({"answer": "No"})", R"({"click": "Command4"})"});
  Outcome run = host(lines);
  EXPECT_EQ(run.status, 1) << "a box was shown";
  const auto out = run.outLines();
  // The first raw string ends with the opening parenthesis and the second begins with the closing
  // one, so a folder /x/new reads "(/x/new)". In a raw string `\r\n` stays as the JSON escapes the
  // host writes, not as real line breaks.
  const std::string box = R"({"box": {"text": "Le répertoire ()" + missing +
                          R"() n'existe pas!\r\nvoulez vous le créer ? ", "title": "Repertoire non existant", )"
                          R"("buttons": "YesNo", "icon": "none"}})";
  const auto shown = std::find(out.begin(), out.end(), box);
  ASSERT_NE(shown, out.end()) << run.out;
  // The `get` would have answered true or false, so a null right after the box can only belong to
  // the answer.
  EXPECT_EQ(*(shown + 1), R"({"result": null})") << "the answer is taken before the get that came first";
  EXPECT_EQ(*(shown + 2), R"({"event": "quit"})");
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(documentsIn(temp_.path()).empty());
}

TEST_F(HostCommand, OnTheScreenTheSameLinesDriveTheControlAndAnswerItsBoxes) {
  auto lines = prologue(true);
  lines.insert(lines.end(),
               {R"({"call": "Start"})", R"({"click": "Check1"})", R"({"type": "Text1", "value": "relative/folder"})",
                R"({"click": "Command5"})", R"({"answer": "OK"})", R"({"click": "Command4"})"});
  // Calls talvero() directly because host() has no way to pass the Qt setting. The offscreen
  // platform runs the window code without a display.
  Outcome run = talvero({"host", "--gui"}, cwd_.path(), {"TEMP=" + temp_.path().string(), "QT_QPA_PLATFORM=offscreen"},
                        script(lines));
  EXPECT_EQ(run.status, 1) << run.err;
  const auto out = run.outLines();
  const std::string box =
      R"({"box": {"text": "Le répertoire (relative/folder) n'existe pas!\r\n et n'est pas valide ! ", )"
      R"("title": "Repertoire non existant", "buttons": "OK", "icon": "exclamation"}})";
  const auto shown = std::find(out.begin(), out.end(), box);
  ASSERT_NE(shown, out.end()) << run.out;
  // In order: the answer's result, Command5's quit event and result, then Command4's bquit change,
  // quit event and result, and last the result of the Start that had waited through all of it.
  EXPECT_EQ(std::vector<std::string>(shown + 1, out.end()),
            (std::vector<std::string>{R"({"result": null})", R"({"event": "quit"})", R"({"result": null})",
                                      R"({"changed": "bquit"})", R"({"event": "quit"})", R"({"result": null})",
                                      R"({"result": null})"}));
}

TEST_F(HostCommand, ABoxLeftUnansweredIsAnsweredAtEndOfInput) {
  // No host or object is set, so Start fails and shows its box. The script holds no answer, and
  // the run must still end rather than wait for one.
  Outcome run = host({R"({"call": "Start"})"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.outLines(),
      (std::vector<std::string>{
          R"({"event": "ready"})",
          R"({"box": {"text": "erreur dans Start : 0 : hôte : http://localhost:8080/Corvane-dev\r\nà la ligne 0", )"
          R"("title": "talvero", "buttons": "OK", "icon": "none"}})",
          R"({"result": null})"}));
}

TEST_F(HostCommand, EndOfInputEndsAWaitingBatch) {
  Outcome run = host({R"({"set": "batchProcess", "value": true})", R"({"call": "Start"})"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "0000000000000000 : non commencé\n")) << run.err;
  const auto out = run.outLines();
  // Guards the step back of two from the end below. Those lines show that end of input acts like a
  // cancel: bquit changes, then Start returns.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(out.end() - 2, out.end()),
            (std::vector<std::string>{R"({"changed": "bquit"})", R"({"result": null})"}));
}

TEST_F(HostCommand, LinesBehindABoxAnsweredAtEndOfInputAreStillServed) {
  // Unlike an answer, these two requests can't be served while the box is open. They wait behind
  // it until end of input closes it.
  Outcome run = host({R"({"call": "Start"})", R"({"get": "oid"})", R"({"set": "mid", "value": "3"})"});
  EXPECT_EQ(run.status, 1);
  const auto out = run.outLines();
  ASSERT_GE(out.size(), 3u) << run.out;
  // Skips the ready event and the box. What remains is Start's result, the answer to the `get`,
  // and the two lines for `mid`, in script order.
  EXPECT_EQ(std::vector<std::string>(out.begin() + 2, out.end()),
            (std::vector<std::string>{R"({"result": null})", R"({"result": "0000000000000000"})",
                                      R"({"changed": "mid"})", R"({"result": "3"})"}));
}

// A call written while a batch waits is held until the wait ends; end of
// input still reaches the wait, and the held call is then served.
TEST_F(HostCommand, EndOfInputReachesABatchWaitBehindAHeldCall) {
  Outcome run = host({R"({"set": "batchProcess", "value": true})", R"({"call": "Start"})",
                      R"({"call": "finTraitement"})", R"({"get": "bquit"})"});
  EXPECT_EQ(run.status, 1) << run.out;
  const auto out = run.outLines();
  ASSERT_GE(out.size(), 4u) << run.out;
  // The `get` is answered last although it doesn't wait for anything itself: it stays behind the
  // held call, and reads true because end of input has already set bquit.
  EXPECT_EQ(std::vector<std::string>(out.end() - 4, out.end()),
            (std::vector<std::string>{R"({"changed": "bquit"})", R"({"result": null})", R"({"result": null})",
                                      R"({"result": true})"}));
}

TEST_F(HostCommand, PropertiesComeFromTheBagAndGoBackToIt) {
  const fs::path bag = cwd_ / "control.properties";
  // The bag spells the flag True, while the protocol reports it as JSON true. The third request
  // changes a property the bag lacks, so finding it there afterwards proves that the bag was
  // written back.
  testsupport::writeFile(bag, "objectType=Client\nbatchProcess=True\n");
  Outcome run = host({R"({"get": "objectType"})", R"({"get": "batchProcess"})", R"({"set": "mid", "value": "42"})"},
                     {"--properties", bag.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto out = run.outLines();
  ASSERT_EQ(out.size(), 5u) << run.out;
  EXPECT_EQ(out[1], R"({"result": "Client"})");
  EXPECT_EQ(out[2], R"({"result": true})");
  EXPECT_TRUE(contains(testsupport::readFile(bag), "mid=42"));
}

// A script's names go through the same check as a link's: the download and
// Start refuse them through their own boxes, and nothing in TEMP changes.
TEST_F(HostCommand, NamesCutByANulAreRefusedAndNoFileInTempIsReplaced) {
  testsupport::writeFile(temp_ / "victim", "precious");
  testsupport::writeFile(temp_ / "victim.doc", "precious too");
  testsupport::writeFile(temp_ / ".X11-unix", "an entry of TEMP");
  Outcome run = host({setHost(), setOid(0), R"({"call": "download", "args": ["victim\u0000"]})",
                      R"({"set": "objectType", "value": "Other"})", R"({"call": "download", "args": ["victim"]})",
                      R"({"set": "objectType", "value": ".X11-unix\u0000x"})", R"({"call": "Start"})"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> out = run.outLines();
  const std::string downloadBox =
      R"({"box": {"text": "Erreur lors du download du document : 0 : \r\nLigne 0\r\nHôte : )" + server_->url() +
      R"(", "title": "talvero", "buttons": "OK", "icon": "none"}})";
  const std::string startBox = R"({"box": {"text": "erreur dans Start : 0 : hôte : )" + server_->url() +
                               R"(\r\nà la ligne 0", "title": "talvero", "buttons": "OK", "icon": "none"}})";
  EXPECT_NE(std::find(out.begin(), out.end(), downloadBox), out.end()) << run.out;
  EXPECT_NE(std::find(out.begin(), out.end(), startBox), out.end()) << run.out;
  EXPECT_EQ(testsupport::readFile(temp_ / "victim"), "precious");
  EXPECT_EQ(testsupport::readFile(temp_ / "victim.doc"), "precious too") << "an id without a NUL";
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(temp_.path())) entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  // Comparing the full sorted list also catches a new file, which the content checks above would
  // miss.
  EXPECT_EQ(entries, (std::vector<std::string>{".X11-unix", "victim", "victim.doc"}));
}

// A line beyond 16 MiB is answered with an error as soon as it ends, without
// being kept; the session goes on with the next line.
TEST_F(HostCommand, ALineLongerThan16MiBGetsAnErrorAndTheSessionGoesOn) {
  // The filler alone is 16,777,216 + 10 characters, so the line is over the limit whatever the
  // JSON around it adds.
  const std::string huge = R"({"get": ")" + std::string((std::size_t{16} << 20) + 10, 'x') + R"("})";
  Outcome run = host({huge, R"({"get": "objectType"})"});
  EXPECT_EQ(run.status, 0);
  // The oversized line gets exactly one error and leaves the exit status at 0. "null" in quotes is
  // the text objectType holds when nothing has set it.
  EXPECT_EQ(run.outLines(),
            (std::vector<std::string>{R"({"event": "ready"})", R"({"error": "line longer than 16 MiB"})",
                                      R"({"result": "null"})"}));
}

// `name` becomes the test's suffix, so it must be unique and made of letters and digits. `error`
// is the JSON string with its quotes and escapes, as it is pasted unchanged into the expected
// line.
struct MalformedCase {
  const char* name;
  const char* line;
  const char* error;
};

// GoogleTest finds this by argument type and prints the case's name in failures in place of the
// struct's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class HostMalformedLines : public HostCommand, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(HostMalformedLines, AreAnsweredWithAnErrorAndTheSessionGoesOn) {
  // The valid `set` after the bad line shows that the session still works. Each case runs in a
  // process of its own, so no state passes from one to the next.
  Outcome run = host({GetParam().line, R"({"set": "oid", "value": "0000000000000121"})"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.outLines(),
            (std::vector<std::string>{R"({"event": "ready"})", std::string(R"({"error": )") + GetParam().error + "}",
                                      R"({"changed": "oid"})", R"({"result": "0000000000000121"})"}));
}

// The last case uses the delimiter x because its text contains a parenthesis followed by a quote,
// which would end a plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostMalformedLines,
    ::testing::Values(
        MalformedCase{"NotJson", "{\"set\": ", R"("not JSON")"},
        MalformedCase{"NotAnObject", "[1, 2]", R"("wrong type: a line must be a JSON object")"},
        MalformedCase{"UnknownProperty", R"({"set": "colour", "value": "red"})", R"("unknown property \"colour\"")"},
        MalformedCase{"UnknownPropertyRead", R"({"get": "appli"})", R"("unknown property \"appli\"")"},
        MalformedCase{"FlagGivenAsText", R"({"set": "batchProcess", "value": "True"})",
                      R"("wrong type: \"batchProcess\" must be true or false")"},
        MalformedCase{"TextGivenAsNumber", R"({"set": "oid", "value": 121})",
                      R"("wrong type: \"oid\" must be a string")"},
        MalformedCase{"UnknownElement", R"({"click": "Command9"})",
                      R"("unknown element \"Command9\": the user clicks Check1, Check2, Command1 to Command5")"},
        MalformedCase{"LabelsAreNotClicked", R"({"click": "Label8"})",
                      R"("unknown element \"Label8\": the user clicks Check1, Check2, Command1 to Command5")"},
        MalformedCase{"HiddenButton", R"({"click": "Command5"})", R"("\"Command5\" is disabled or hidden")"},
        MalformedCase{"UnknownMethod", R"({"call": "Stop"})", R"("unknown method \"Stop\"")"},
        MalformedCase{"DownloadWithoutId", R"({"call": "download"})", R"("wrong type: \"download\" takes 1 argument")"},
        MalformedCase{"AnswerWithoutBox", R"({"answer": "Yes"})", R"("no message box is open")"},
        MalformedCase{"UnknownRequest", R"({"jump": 1})",
                      R"("unknown request: expected set, get, call, click, type, answer or batch")"},
        MalformedCase{"BatchNotACount", R"({"batch": -2})", R"("wrong type: \"batch\" must be a count of objects")"},
        MalformedCase{"UnknownFileNames", R"({"set": "fileNames", "value": "date"})",
                      R"x("380 : Invalid property value (fileNames is \"stamp\" or \"object\", not \"date\")")x"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(HostCommand, UnknownArgumentIsAUsageError) {
  Outcome run = host({}, {"--frobnicate"});
  // A usage error has its own status, 2, distinct from the 1 of a session that ran with failures.
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(contains(run.err, "usage: talvero host")) << run.err;
}

}  // namespace

// The configuration panel of a batch and the wait of its first Start.
#include <gtest/gtest.h>

#include <filesystem>

#include "docx_builder.h"
#include "generator_control_fixture.h"
#include "platform/message_pump.h"

using namespace generator;
using generator::testing::Page;
namespace fs = std::filesystem;

namespace {

// Shared by the yes/no question about a missing folder and by the refusal of a relative one.
const char* const folderTitle = "Repertoire non existant";

// A page showing the configuration panel, as the first batch Start does.
struct ConfiguringPage : Page {
  // Leaves a page as a user finds it after a cancelled first Start: the panel is shown and nothing
  // has been generated. The click on Command4 must be posted before Start, because Start waits on
  // the message queue and does not return until something ends that wait.
  ConfiguringPage() {
    (*this)->batchProcess(true);
    platform::postMessage([this] { (*this)->Command4_Click(); });
    (*this)->Start();  // cancelled at once: the panel stays for the user
    // The cancel has already raised quit once and left bquit set. Both are put back, so that a
    // test counts only the quits its own clicks cause.
    quits = 0;
    (*this)->bquit(false);
  }
  // Check1 comes first because Text1 stays disabled until the box is ticked. Check1 toggles, so a
  // second call on the same page would untick it.
  void chooseFolder(const std::string& folder) {
    click(Element::Check1);
    surface.type(Element::Text1, folder);
  }
};

}  // namespace

TEST(BatchWait, AnnulerEndsTheFirstStartWithTheConfigurationStillShown) {
  Page page;
  page->batchProcess(true);
  page->oid("0000000000000001");
  // Posted through click(), so the handler runs only if the surface accepts a click on Command4
  // while Start is waiting.
  platform::postMessage([&] { page.click(Element::Command4); });
  page->Start();
  EXPECT_TRUE(page->bquit());
  EXPECT_EQ(page.quits, 1);
  EXPECT_TRUE(page.surface.state(Element::Command5).visible);
  EXPECT_FALSE(page.surface.state(Element::Label8).visible);
  EXPECT_FALSE(page.surface.state(Element::Label3).visible);
  EXPECT_EQ(page->valueFiles().Count(), 0);
  EXPECT_TRUE(page.box.messages().empty());
}

// The message posts itself again on every pass, so it keeps running for as long as Start pumps. A
// Start that gave up early would leave passes below 20, and one that ignored bquit would not
// return. The twentieth pass posts nothing, so nothing that refers to these locals is left for the
// page's destructor to pump.
TEST(BatchWait, TheHostSettingBquitWhileWaitingEndsIt) {
  Page page;
  page->batchProcess(true);
  int passes = 0;
  std::function<void()> later = [&] {
    if (++passes == 20) page->bquit(true);
    else platform::postMessage(later);
  };
  platform::postMessage(later);
  page->Start();
  EXPECT_EQ(passes, 20);
  EXPECT_EQ(page->documentFiles().Count(), 0);
  EXPECT_TRUE(page.box.messages().empty());
}

// A bquit set beforehand does not skip the first Start: the panel is still shown and the queue is
// still pumped once, which is why the posted message runs exactly one time.
TEST(BatchWait, ASavedBquitEndsTheFirstRunAfterOnePass) {
  Page page;
  page->batchProcess(true);
  page->bquit(true);
  int ran = 0;
  platform::postMessage([&] { ++ran; });
  page->Start();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(page.surface.state(Element::Check1).visible);
}

TEST(BatchOptions, SaveCheckboxEnablesTheFolderBox) {
  ConfiguringPage page;
  EXPECT_FALSE(page.surface.state(Element::Text1).enabled);
  page.click(Element::Check1);
  EXPECT_TRUE(page.surface.state(Element::Text1).enabled);
  page.click(Element::Check1);
  EXPECT_FALSE(page.surface.state(Element::Text1).enabled);
  EXPECT_TRUE(page.box.messages().empty());
}

TEST(BatchOptions, ExecutionWithoutAFolderStartsAtOnce) {
  // An unticked box and a ticked one with no folder typed must both start without a question.
  for (bool save : {false, true}) {
    ConfiguringPage page;
    if (save) page.click(Element::Check1);
    page.click(Element::Command5);
    EXPECT_TRUE(page->executeRequested());
    EXPECT_EQ(page.quits, 1);
    EXPECT_TRUE(page.box.messages().empty());
  }
}

TEST(BatchOptions, AnExistingFolderIsTakenWithoutAQuestion) {
  testsupport::TempDir dir;
  ConfiguringPage page;
  page.chooseFolder(dir.path().string());
  page.click(Element::Command5);
  EXPECT_TRUE(page->executeRequested());
  EXPECT_TRUE(page.box.messages().empty());
  EXPECT_EQ(page.quits, 1);
}

// Yes creates the folder and requests the execution; No does neither, yet still quits. A relative
// path is not offered for creation at all: it gets a plain report with an OK button.
TEST(BatchOptions, TheFolderQuestionsThreeOutcomes) {
  testsupport::TempDir dir;
  const std::string missing = (dir / "out").string();
  const std::string question = "Le répertoire (" + missing + ") n'existe pas!\r\nvoulez vous le créer ? ";
  struct Case {
    platform::Answer answer;
    bool created;
  };
  for (const Case& c : {Case{platform::Answer::Yes, true}, Case{platform::Answer::No, false}}) {
    ConfiguringPage page;
    page.chooseFolder(missing);
    page.box.answerNext(c.answer);
    page.click(Element::Command5);
    ASSERT_EQ(page.box.messages().size(), 1u);
    const platform::Message& m = page.box.messages()[0];
    EXPECT_EQ(m.text, question);
    EXPECT_EQ(m.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(m.title, folderTitle);
    EXPECT_EQ(fs::is_directory(missing), c.created);
    EXPECT_EQ(page->executeRequested(), c.created);
    EXPECT_EQ(page.quits, 1);
    // Yes has created the folder, so it is removed to let the No case meet a missing one again.
    // After No there is nothing to remove, and fs::remove merely returns false.
    fs::remove(missing);
  }

  ConfiguringPage page;
  page.chooseFolder("relative/out");
  page.click(Element::Command5);
  ASSERT_EQ(page.box.messages().size(), 1u);
  const platform::Message& m = page.box.messages()[0];
  EXPECT_EQ(m.text, "Le répertoire (relative/out) n'existe pas!\r\n et n'est pas valide ! ");
  EXPECT_EQ(m.buttons, platform::Buttons::OK);
  EXPECT_EQ(m.icon, platform::Icon::Exclamation);
  EXPECT_EQ(m.title, folderTitle);
  EXPECT_FALSE(page->executeRequested());
  EXPECT_EQ(page.quits, 1);
}

// Two levels are missing and only the last can be created, hence error 76. No answer is queued,
// and the box's default reply leads on to the creation attempt, so the question is message 0 and
// the error message 1. Unlike a No, this failure keeps the page open.
TEST(BatchOptions, AFolderThatCannotBeCreatedIsReportedWithoutQuit) {
  testsupport::TempDir dir;
  ConfiguringPage page;
  const std::string deep = (dir / "missing" / "out").string();
  page.chooseFolder(deep);
  page.click(Element::Command5);
  ASSERT_EQ(page.box.messages().size(), 2u);
  EXPECT_EQ(page.box.messages()[1].text,
            "Erreur lors de l'exécution (76 : Path not found (" + deep + ") à la ligne 4)");
  EXPECT_EQ(page.box.messages()[1].title, "talvero");
  EXPECT_FALSE(page->executeRequested());
  EXPECT_EQ(page.quits, 0);
}

TEST(BatchOptions, PrintOptionBeforeAnyRunHasNoMergerToTell) {
  Page page;
  // The box is shown and enabled by hand because no run has done so here, and click() calls the
  // handler only when the surface accepts the click.
  page.surface.setVisible(Element::Check2, true);
  page.surface.setEnabled(Element::Check2, true);
  page.click(Element::Check2);
  ASSERT_EQ(page.box.messages().size(), 1u);
  EXPECT_EQ(page.box.messages()[0].text,
            "erreur dans check2_click 91 : Object variable not set (xmlP)\r\nà la ligne 3");
}

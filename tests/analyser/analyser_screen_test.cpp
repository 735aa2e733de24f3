// The analyser's display, table choice, file choice, list click and
// persistence: the table list from the reference server and from raw peers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analyser_page.h"
#include "demo_server.h"
#include "raw_peer.h"
#include "template/url.h"

namespace {

using analyser::Element;
using analysertest::Page;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testsupport::Behaviour;
using testsupport::RawPeer;

// Keys() and Items() are read as parallel lists in the dictionary's own order, so a comparison
// with Pairs checks the order of the entries as well as each name and its code.
std::vector<std::pair<std::string, std::string>> codesOf(const platform::Dictionary& codes) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto names = codes.Keys();
  const auto items = codes.Items();
  for (std::size_t k = 0; k < names.size(); ++k) pairs.emplace_back(names[k], items[k]);
  return pairs;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The page is built but not shown, so the radical is still empty; the first display is what sets
// it to the text "null".
TEST(AnalyserDisplay, StartsWithTheDesignAndOnlyTheComboForTheFirstStep) {
  testsupport::DemoServer server;
  Page page(server.host());
  EXPECT_EQ(page.control.tableRadical(), "");
  EXPECT_FALSE(page.surface.visible(Element::Command1));
  EXPECT_FALSE(page.surface.visible(Element::Command2));
  EXPECT_FALSE(page.surface.visible(Element::Command3));
  EXPECT_EQ(page.surface.text(Element::Text1), "no file selected");
  EXPECT_FALSE(page.control.allGood());
}

TEST(AnalyserDisplay, FillsTheComboWithTheServersTablesInOrder) {
  testsupport::DemoServer server;
  Page page(server.host());
  page.control.UserControl_Show();
  EXPECT_TRUE(page.box.texts().empty()) << page.box.texts()[0];
  EXPECT_EQ(page.control.tableRadical(), "null");
  EXPECT_THAT(page.surface.items(Element::Combo1), ElementsAre("Orders", "Clients", "Order lines"));
  EXPECT_EQ(codesOf(page.control.tableCodes()), (Pairs{{"Orders", "ORD"}, {"Clients", "CLI"}, {"Order lines", "LIN"}}));
}

struct ListCase {
  const char* name;
  std::string reply;
  Pairs codes;
};
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class AnalyserTableList : public testing::TestWithParam<ListCase> {};

TEST_P(AnalyserTableList, SplitsEntriesIntoCodeAndName) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", GetParam().reply));
  Page page(peer.url("/base"));
  page.control.UserControl_Show();
  EXPECT_TRUE(page.box.texts().empty());
  EXPECT_EQ(codesOf(page.control.tableCodes()), GetParam().codes);
  std::vector<std::string> names;
  for (const auto& [name, code] : GetParam().codes) names.push_back(name);
  EXPECT_EQ(page.surface.items(Element::Combo1), names);
  EXPECT_THAT(peer.request(), StartsWith("GET /base/ValueParser HTTP/1.1\r\n"));
}

// An entry's first three characters are its code and the rest its name. "ORDOrders#" splits at the
// hash into "ORDOrders" and "", and the empty piece still adds an item, while a wholly empty reply
// adds none. In "ÉtéSaison" the accented letters take two bytes each in UTF-8, so cutting after
// three bytes would give the code "Ét" instead of "Été".
INSTANTIATE_TEST_SUITE_P(
    Replies, AnalyserTableList,
    testing::Values(
        ListCase{"EmptyReplyAddsNothing", "", {}}, ListCase{"OneEntry", "ORDOrders", {{"Orders", "ORD"}}},
        ListCase{"TrailingHashAddsAnEmptyItemWithAnEmptyCode", "ORDOrders#", {{"Orders", "ORD"}, {"", ""}}},
        ListCase{"ShortEntryIsAllCode", "ORDOrders#AB", {{"Orders", "ORD"}, {"", "AB"}}},
        ListCase{"CodesCountCharactersNotBytes", "ÉtéSaison#CLIClients", {{"Saison", "Été"}, {"Clients", "CLI"}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The second display fetches the same list, and adding "Orders" again fails on the first key. The
// combo is neither emptied nor doubled. The radical goes back to "null" while the combo still
// shows "Clients", so the shown name and the code in use differ until the user picks again.
TEST(AnalyserDisplay, SecondDisplayReportsTheFirstKnownNameAndKeepsTheCombo) {
  testsupport::DemoServer server;
  Page page(server.host());
  page.control.UserControl_Show();
  page.chooseTable("Clients");
  EXPECT_EQ(page.control.tableRadical(), "CLI");

  page.control.UserControl_Show();
  EXPECT_THAT(page.box.texts(),
              ElementsAre("erreor in UserControl_Initialize : 457 : This key is already associated with an element of "
                          "this collection"));
  EXPECT_EQ(page.box.messages()[0].title, "vezezivaz");
  EXPECT_THAT(page.surface.items(Element::Combo1), ElementsAre("Orders", "Clients", "Order lines"));
  EXPECT_EQ(page.control.tableRadical(), "null");
  EXPECT_EQ(page.surface.text(Element::Combo1), "Clients");
}

TEST(AnalyserDisplay, UnreachableServerIsReportedWithTheTransferFailure) {
  Page page("http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/Corvane-dev");
  page.control.UserControl_Show();
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("erreor in UserControl_Initialize : -2147012867 : "));
  EXPECT_TRUE(page.surface.items(Element::Combo1).empty());
  EXPECT_EQ(page.control.tableRadical(), "null");
}

// Read as a list, this body would give the code "<ht" and put the rest into the combo as a name.
// The combo must stay empty instead, and the status is appended to the message so that a wrong
// address can be told from a badly formed list.
TEST(AnalyserDisplay, AnErrorPageIsNoTableListAndItsStatusIsReported) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("404 Not Found", "<html>Not here</html>"));
  Page page(peer.url("/wrong"));
  page.control.UserControl_Show();
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_EQ(page.box.texts()[0],
            "erreor in UserControl_Initialize : 13 : Type mismatch (the table list cannot be read) "
            "(the server answered 404 Not Found)");
  EXPECT_TRUE(page.surface.items(Element::Combo1).empty());
}

// The host is joined as it stands to "/ValueParser", so "/base/" gives "/base//ValueParser"; no
// slash is trimmed on the way.
TEST(AnalyserDisplay, HostEndingWithASlashDoublesIt) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "ORDOrders"));
  Page page(peer.url("/base/"));
  page.control.UserControl_Show();
  EXPECT_THAT(peer.request(), StartsWith("GET /base//ValueParser HTTP/1.1\r\n"));
}

TEST(AnalyserTableChoice, SetsTheCodeAndRevealsTheOpenButton) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "ORDOrders#LINOrder lines"));
  Page page(peer.url("/b"));
  page.control.UserControl_Show();
  page.chooseTable("Order lines");
  EXPECT_EQ(page.control.tableRadical(), "LIN");
  EXPECT_TRUE(page.surface.visible(Element::Command1));
  EXPECT_FALSE(page.surface.visible(Element::Command2));
  EXPECT_TRUE(page.box.texts().empty());
}

TEST(AnalyserFileChoice, PresetsTheDialogAndShowsTheChosenFile) {
  Page page(templating::defaultHost);
  page.openFile("/home/author/order.docx");
  ASSERT_EQ(page.dialog.shown().size(), 1u);
  // The dialog's settings are recorded as they were when it opened, before the answer replaced the
  // preset name, so shown() still holds "*.doc" while FileName() gives the chosen path.
  const auto& shown = page.dialog.shown()[0];
  EXPECT_EQ(shown.fileName, "*.doc");
  EXPECT_EQ(shown.filter, "Document Word|*.doc;*.docx;*.dot;*.dotx;*.rtf;*.odt;*.ott");
  EXPECT_EQ(shown.flags, 0xA004);
  EXPECT_TRUE(shown.cancelError);
  EXPECT_EQ(page.surface.text(Element::Text1), "/home/author/order.docx");
  EXPECT_EQ(page.dialog.FileName(), "/home/author/order.docx");
  EXPECT_TRUE(page.surface.visible(Element::Command2));
  EXPECT_TRUE(page.box.texts().empty());
}

// Each opening presets FileName to "*.doc" before the user answers, so a cancel loses the earlier
// path there, though Text1 still shows it and Command2 stays visible. A verification click in this
// state tries to open "*.doc" and fails.
TEST(AnalyserFileChoice, CancelAfterAChoiceKeepsTheShownPathButNotTheFileName) {
  Page page(templating::defaultHost);
  page.openFile("/home/author/order.docx");
  page.dialog.answerNext(std::nullopt);
  page.control.Command1_Click();
  EXPECT_THAT(page.box.texts(), ElementsAre("please select a document to analyze !"));
  EXPECT_EQ(page.surface.text(Element::Text1), "/home/author/order.docx");
  EXPECT_EQ(page.dialog.FileName(), "*.doc");
  EXPECT_TRUE(page.surface.visible(Element::Command2));
}

TEST(AnalyserProperties, DefaultHostIsTheGeneratorsAndIsNotStored) {
  struct Bag : platform::PropertyBag {
    std::map<std::string, std::string> stored;
    std::string ReadProperty(const std::string& name, const std::string& fallback) override {
      auto found = stored.find(name);
      return found == stored.end() ? fallback : found->second;
    }
    // A value equal to the default is removed and not just skipped, so a bag that held an older
    // host does not keep it.
    void WriteProperty(const std::string& name, const std::string& value, const std::string& fallback) override {
      if (value != fallback) stored[name] = value;
      else stored.erase(name);
    }
  } bag;
  Page page(templating::defaultHost);
  page.control.InitProperties();
  // The address is written out in full, so a changed default constant makes the test fail.
  EXPECT_EQ(page.control.host(), "http://localhost:8080/Corvane-dev");
  page.control.WriteProperties(bag);
  EXPECT_TRUE(bag.stored.empty());

  // Earlier steps may have announced changes of their own, so the record is emptied before the one
  // under test.
  page.container.changedProperties.clear();
  page.control.host("http://values.example:8080/Corvane-dev/");
  EXPECT_THAT(page.container.changedProperties, ElementsAre("host"));
  EXPECT_EQ(page.control.host(), "http://values.example:8080/Corvane-dev/");
  page.control.WriteProperties(bag);
  EXPECT_EQ(bag.stored["host"], "http://values.example:8080/Corvane-dev/");

  // A second page starts from the default host, so the stored address it ends with can only have
  // come from the bag. Once the bag is emptied, reading again must bring back the default and not
  // keep the host read before.
  Page reader(templating::defaultHost);
  reader.control.ReadProperties(bag);
  EXPECT_EQ(reader.control.host(), "http://values.example:8080/Corvane-dev/");
  bag.stored.clear();
  reader.control.ReadProperties(bag);
  EXPECT_EQ(reader.control.host(), "http://localhost:8080/Corvane-dev");
}

}  // namespace

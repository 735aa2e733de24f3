/*
 * Drives a control on a headless page and checks its properties, how they are saved and loaded,
 * what Show and destruction do, and the property page that edits it. Results are read from three
 * places: the getters, the names announced in changedProperties, and the message box. A successful
 * write through a setter announces its property, while InitProperties and ReadProperties change
 * values silently. Creation itself announces bquit, so tests that look at later announcements
 * clear the list first. MapBag stands between the control and its storage where the exact keys
 * matter; FilePropertyBag is used for the round trip through a file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "docx_builder.h"
#include "generator/general.h"
#include "generator_control_fixture.h"
#include "platform/failure.h"
#include "platform/property_bag.h"
#include "word/application.h"

using namespace generator;
using generator::testing::Page;

namespace {

// A bag in memory, to see exactly what the control reads and writes.
class MapBag : public platform::PropertyBag {
 public:
  // The default serves only for a missing key. A key stored with an empty value gives the empty
  // text, which lets a test offer the control an empty fileNames.
  std::string ReadProperty(const std::string& name, const std::string& defaultValue) override {
    auto found = values.find(name);
    return found == values.end() ? defaultValue : found->second;
  }
  // The default passed by the control is ignored, so a value equal to its default is recorded too.
  // The names also go into a vector because the map sorts its keys and would lose the order of
  // writing.
  void WriteProperty(const std::string& name, const std::string& value, const std::string&) override {
    written.push_back(name);
    values[name] = value;
  }
  std::map<std::string, std::string> values;
  std::vector<std::string> written;
};

}  // namespace

TEST(ControlCreation, ShowsTheInitialPanelAndNotifiesBquit) {
  Page page;
  EXPECT_TRUE(page.box.messages().empty());
  // One announcement comes from creation alone, although bquit is still false.
  EXPECT_EQ(page.container.changedProperties, std::vector<std::string>{"bquit"});
  EXPECT_FALSE(page->bquit());
  const ElementState& label8 = page.surface.state(Element::Label8);
  EXPECT_TRUE(label8.visible && label8.enabled);
  EXPECT_EQ(label8.caption, "Initialisation\r\nVeuillez appuyer sur F5");
  EXPECT_EQ(page.surface.state(Element::Command5).caption, "Exécution");
  EXPECT_FALSE(page.surface.state(Element::Command4).visible);
  // A lower bound only: at least one refresh is needed for the panel to appear, and more do no
  // harm.
  EXPECT_GE(page.container.refreshes, 1);
}

TEST(ControlProperties, HostBeginningWithASlashBecomesAnHttpUrl) {
  struct Case {
    std::string written, stored;
  };
  const Case cases[] = {
      {"/srv.example:8080/Corvane", "http://srv.example:8080/Corvane"},
      {"//srv/app", "http:///srv/app"},
      {"http://127.0.0.1:9000/x", "http://127.0.0.1:9000/x"},
      {"", ""},
  };
  Page page;
  for (const auto& c : cases) {
    page.container.changedProperties.clear();
    page->host(c.written);
    EXPECT_EQ(page->host(), c.stored) << c.written;
    // Even the empty host is announced, and once only.
    EXPECT_EQ(page.container.changedProperties, std::vector<std::string>{"host"});
  }
}

TEST(ControlProperties, EveryWriteNamesItsPropertyToTheContainer) {
  Page page;
  // Each write is paired with the name it must announce. The generic lambdas become std::function
  // objects of one type so that they fit in one array.
  const std::pair<std::string, std::function<void(ValueReaderActiveX&)>> writes[] = {
      {"oid", [](auto& c) { c.oid("0000000000000007"); }},
      {"mid", [](auto& c) { c.mid("0000000000000002"); }},
      {"objectType", [](auto& c) { c.objectType("Order"); }},
      {"batchProcess", [](auto& c) { c.batchProcess(true); }},
      {"bquit", [](auto& c) { c.bquit(true); }},
  };
  for (const auto& [name, write] : writes) {
    page.container.changedProperties.clear();
    write(*page);
    EXPECT_EQ(page.container.changedProperties, std::vector<std::string>{name});
  }
  // Read after all the writes, so a setter that disturbed the value of an earlier one would show
  // here.
  EXPECT_EQ(page->oid(), "0000000000000007");
  EXPECT_EQ(page->mid(), "0000000000000002");
  EXPECT_EQ(page->objectType(), "Order");
  EXPECT_TRUE(page->batchProcess());
  EXPECT_TRUE(page->bquit());
}

// Both ways of starting a control must agree. Some properties are first given other values, so the
// defaults have to replace them and not merely be left in place.
TEST(ControlPersistence, AnEmptyBagAndInitPropertiesGiveTheDefaults) {
  for (bool fromBag : {false, true}) {
    Page page;
    page->oid("1");
    page->host("http://elsewhere");
    page->batchProcess(true);
    page.container.changedProperties.clear();
    MapBag empty;
    if (fromBag) page->ReadProperties(empty);
    else page->InitProperties();
    EXPECT_EQ(page->oid(), "0000000000000000");
    EXPECT_EQ(page->mid(), "0000000000000000");
    EXPECT_EQ(page->objectType(), "null");
    EXPECT_EQ(page->host(), "http://localhost:8080/Corvane-dev");
    EXPECT_FALSE(page->batchProcess());
    EXPECT_FALSE(page->bquit());
    // Loading is not an edit: the container hears of no change.
    EXPECT_TRUE(page.container.changedProperties.empty());
  }
}

TEST(ControlPersistence, SavedStateComesBackThroughAFileBag) {
  testsupport::TempDir dir;
  const std::string path = (dir / "page.properties").string();
  {
    // The first page and its bag end with this block, so the second page can get the values only
    // from the file. WriteProperties fills the bag, and save() then writes it out.
    Page page;
    page->oid("0000000000000042");
    page->mid("0000000000000003");
    page->objectType("Order");
    // The slash rule is applied by this write, so the file already holds the http form that is
    // expected after loading.
    page->host("/srv:8080/Corvane-dev");
    page->batchProcess(true);
    platform::FilePropertyBag bag(path);
    page->WriteProperties(bag);
    bag.save();
  }
  Page page;
  page.container.changedProperties.clear();
  platform::FilePropertyBag bag(path);
  page->ReadProperties(bag);
  EXPECT_EQ(page->oid(), "0000000000000042");
  EXPECT_EQ(page->mid(), "0000000000000003");
  EXPECT_EQ(page->objectType(), "Order");
  EXPECT_EQ(page->host(), "http://srv:8080/Corvane-dev");
  EXPECT_TRUE(page->batchProcess());
  EXPECT_FALSE(page->bquit());
  EXPECT_TRUE(page.container.changedProperties.empty());
}

// The order of the keys is part of what is checked, with the two further keys after the first six.
TEST(ControlPersistence, WritesTheSixKeysInOrderThenKeepFieldsAndFileNamesAndLoadsThemAsTheyAre) {
  Page page;
  page->InitProperties();
  EXPECT_EQ(page->fileNames(), "stamp");
  MapBag bag;
  page->WriteProperties(bag);
  EXPECT_EQ(bag.written, (std::vector<std::string>{"oid", "mid", "objectType", "host", "batchProcess", "bquit",
                                                   "keepFields", "fileNames"}));
  bag.values["keepFields"] = "True";
  // The slash rule belongs to the host setter. Loading takes the stored text as it is, so this
  // value keeps its slash.
  bag.values["host"] = "/no-rule-on-load";
  bag.values["fileNames"] = "object";
  page->ReadProperties(bag);
  EXPECT_EQ(page->host(), "/no-rule-on-load");
  EXPECT_TRUE(page->keepFields());
  EXPECT_EQ(page->fileNames(), "object");
}

// The accepted values are "stamp" and "object", compared with case: "Object" is refused like any
// unknown word.
TEST(ControlPersistence, FileNamesTakesOnlyItsTwoRules) {
  Page page;
  page->InitProperties();
  page.container.changedProperties.clear();
  page->fileNames("object");
  EXPECT_EQ(page.container.changedProperties, std::vector<std::string>{"fileNames"});
  for (const std::string refused : {"", "Object", "date"}) {
    try {
      page->fileNames(refused);
      // Reached only if the write did not throw. It records the failure without throwing, so the
      // checks below still run.
      ADD_FAILURE() << refused;
    } catch (const platform::Failure& f) {
      EXPECT_EQ(f.number(), 380) << refused;
    }
    // A refused write leaves the earlier value in force.
    EXPECT_EQ(page->fileNames(), "object");
    MapBag bag;
    // The same check holds on loading. The empty text is present in the bag, so it is not replaced
    // by the default and is refused too.
    bag.values["fileNames"] = refused;
    EXPECT_THROW(page->ReadProperties(bag), platform::Failure) << refused;
  }
}

// The words are read whatever the case of their first letter, and the numbers as zero or not zero:
// "-1" and "1" are both true. Other text such as "yes" fails with number 13, a type mismatch.
TEST(ControlPersistence, FlagsAreReadAsBooleans) {
  struct Case {
    std::string text;
    bool value;
    bool fails;
  };
  const Case cases[] = {{"True", true, false}, {"false", false, false}, {"-1", true, false},
                        {"0", false, false},   {"1", true, false},      {"yes", false, true}};
  for (const auto& c : cases) {
    Page page;
    MapBag bag;
    bag.values["batchProcess"] = c.text;
    try {
      page->ReadProperties(bag);
      // Both ways out check c.fails, so a text that should fail but loads is caught here, and the
      // opposite case in the handler.
      EXPECT_FALSE(c.fails) << c.text;
      EXPECT_EQ(page->batchProcess(), c.value) << c.text;
    } catch (const platform::Failure& f) {
      EXPECT_TRUE(c.fails) << c.text;
      EXPECT_EQ(f.number(), 13);
    }
    // A failure while loading goes to the caller as an exception and is not shown in a box.
    EXPECT_TRUE(page.box.messages().empty());
  }
}

TEST(ControlDisplay, CreatesAHiddenWordThenRaisesReady) {
  Page page;
  page->Show();
  ASSERT_TRUE(page->appli);
  EXPECT_FALSE(page->appli->Visible());
  EXPECT_EQ(page.readies, 1);
  EXPECT_TRUE(page.box.messages().empty());
}

TEST(ControlDisplay, WordThatCannotBeCreatedIsReportedAndReadyNotRaised) {
  // The return type is written out because the body only throws; it would otherwise be deduced as
  // void.
  Page page([]() -> std::shared_ptr<word::Application> {
    throw platform::Failure(429, "ActiveX component can't create object");
  });
  // Show catches the failure and reports it, so nothing is thrown here. The ready event is skipped
  // and appli stays empty.
  page->Show();
  EXPECT_EQ(page.readies, 0);
  EXPECT_FALSE(page->appli);
  ASSERT_EQ(page.box.messages().size(), 1u);
  const platform::Message& m = page.box.messages()[0];
  EXPECT_EQ(m.text, "Erreur lors de l'affichage initial : 429 : ActiveX component can't create object\r\nLigne 1");
  EXPECT_EQ(m.title, "talvero");
  EXPECT_EQ(m.buttons, platform::Buttons::OK);
  EXPECT_EQ(m.icon, platform::Icon::None);
}

// The control is built from its parts instead of through Page, so that the container and the box
// outlive it and can be examined after its destructor has run. Show is never called, hence there
// is no Word to close.
TEST(ControlTermination, WithoutWordOnlyResetsThePointerSilently) {
  testsupport::RecordingMessageBox box;
  HeadlessContainer container;
  HeadlessSurface surface;
  DefaultPrinterDialog dialog;
  {
    ValueReaderActiveX control(box, container, surface, dialog);
    // Set by hand, so that the default pointer found afterwards must come from the destructor.
    container.setMousePointer(MousePointer::Hourglass);
  }
  EXPECT_EQ(container.pointer(), MousePointer::Default);
  EXPECT_TRUE(box.messages().empty());
}

TEST(PropertyPage, ShowsTheFirstSelectedControlAndAppliesToItAlone) {
  Page first, second;
  first->InitProperties();
  second->InitProperties();
  first->oid("0000000000000005");
  first->batchProcess(true);
  General page;
  // Two controls are selected, but the first alone fills the fields and receives the changes.
  page.SelectedControls = {first.control.get(), second.control.get()};
  page.SelectionChanged();
  EXPECT_EQ(page.txtoid, "0000000000000005");
  EXPECT_EQ(page.txtmid, "0000000000000000");
  EXPECT_EQ(page.txtobjectType, "null");
  EXPECT_EQ(page.txthost, "http://localhost:8080/Corvane-dev");
  EXPECT_TRUE(page.chkbatchProcess);
  EXPECT_EQ(page.cbofileNames, "stamp");
  // Filling the fields from the control does not count as an edit.
  EXPECT_FALSE(page.Changed);

  page.txthost = "/srv:9000/app";
  page.cbofileNames = "object";
  // Assigning a field raises no event here, so the handlers are called by hand. They are what sets
  // Changed.
  page.cbofileNames_Click();
  page.txthost_Change();
  page.chkbatchProcess = false;
  page.chkbatchProcess_Click();
  EXPECT_TRUE(page.Changed);
  first.container.changedProperties.clear();
  second.container.changedProperties.clear();
  page.ApplyChanges();
  EXPECT_EQ(first->host(), "http://srv:9000/app");
  EXPECT_FALSE(first->batchProcess());
  EXPECT_EQ(first->fileNames(), "object");
  // ApplyChanges writes all six properties, edited or not: mid and oid are announced although
  // their fields were left alone. The host goes through its setter and so gets the slash rule.
  EXPECT_EQ(first.container.changedProperties,
            (std::vector<std::string>{"batchProcess", "host", "objectType", "mid", "oid", "fileNames"}));
  EXPECT_TRUE(second.container.changedProperties.empty());
  EXPECT_FALSE(page.Changed);
  EXPECT_EQ(second->host(), "http://localhost:8080/Corvane-dev");
}

#include <gtest/gtest.h>

#include "platform/dictionary.h"
#include "platform/failure.h"
#include "platform/line_escape.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/trap.h"
#include "recording_message_box.h"

#include <memory>
#include <thread>

using namespace platform;
using testsupport::RecordingMessageBox;

TEST(Dictionary, KeepsInsertionOrderAndExactKeys) {
  Dictionary d;
  d.Add("b", "1");
  d.Add("a", "2");
  d.Add("B", "3");
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"b", "a", "B"}));
  EXPECT_EQ(d.Items(), (std::vector<std::string>{"1", "2", "3"}));
  d.Remove("a");
  d.Add("a", "4");
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"b", "B", "a"}));
}

TEST(Dictionary, AddingAPresentKeyFailsWith457) {
  Dictionary d;
  d.Add("k", "v");
  try {
    d.Add("k", "w");
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 457);
  }
  EXPECT_EQ(d.Item("k"), "v");
}

TEST(Dictionary, ReadingAnAbsentKeyAddsItEmpty) {
  Dictionary d;
  EXPECT_EQ(d.Item("x"), "");
  EXPECT_TRUE(d.Exists("x"));
  EXPECT_EQ(d.Count(), 1);
  EXPECT_THROW(d.Add("x", "y"), Failure);
}

TEST(Dictionary, CopiesLookUpTheirOwnKeys) {
  auto original = std::make_unique<Dictionary>();
  original->Add("a long key that no short string holds", "1");
  Dictionary copy = *original;
  Dictionary assigned;
  assigned.Add("z", "0");
  assigned = copy;
  original.reset();
  EXPECT_EQ(copy.Item("a long key that no short string holds"), "1");
  EXPECT_FALSE(assigned.Exists("z"));
  assigned.Remove("a long key that no short string holds");
  EXPECT_EQ(assigned.Count(), 0);
  EXPECT_TRUE(copy.Exists("a long key that no short string holds"));
}

// Against a plain model: growth of the index, removals at the ends and in
// the middle, keys that differ by an embedded NUL, moves.
TEST(Dictionary, ManyEntriesKeepTheirOrderThroughGrowthRemovalsAndMoves) {
  Dictionary d;
  std::vector<std::string> order;
  for (int i = 0; i < 1000; ++i) {
    const std::string key = "key " + std::to_string(i) + (i % 7 == 0 ? std::string("\0x", 2) : "");
    d.Add(key, std::to_string(i * 2));
    order.push_back(key);
  }
  for (std::size_t i = 0; i < order.size(); i += 3) d.Remove(order[i]);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i % 3 != 0) kept.push_back(order[i]);
  }
  d.Add(order[0], "back");
  kept.push_back(order[0]);
  EXPECT_EQ(d.Keys(), kept);
  EXPECT_EQ(d.Count(), static_cast<int>(kept.size()));
  EXPECT_FALSE(d.Exists(order[3]));
  EXPECT_FALSE(d.Exists("key 7"));  // only "key 7\0x" is there
  EXPECT_EQ(d.Item(order[998]), "1996");
  EXPECT_THROW(d.Remove(order[3]), Failure);

  Dictionary moved = std::move(d);
  EXPECT_EQ(moved.Keys(), kept);
  EXPECT_EQ(d.Count(), 0);  // NOLINT(bugprone-use-after-move): moved-from is empty and usable
  d.Add("again", "1");
  EXPECT_EQ(d.Keys(), std::vector<std::string>{"again"});
  moved.RemoveAll();
  EXPECT_EQ(moved.Count(), 0);
  EXPECT_EQ(moved.Item("x"), "");
}

TEST(ToInt16, ConvertsAndRejects) {
  struct Case {
    std::string text;
    int value;
    int failure;
  };
  const Case cases[] = {
      {"12", 12, 0},  {" -7 ", -7, 0}, {"32767", 32767, 0}, {"-32768", -32768, 0}, {"2.5", 0, 13},
      {"3.0", 0, 13}, {"32768", 0, 6}, {"-40000", 0, 6},    {"", 0, 13},           {"abc", 0, 13},
      {"1x", 0, 13},  {"1e0", 0, 13},  {"+5", 5, 0},        {"0007", 7, 0},        {"1234567", 0, 6},
      {"-", 0, 13},   {"0x10", 0, 13}, {"1,0", 0, 13},      {"- 1", 0, 13},        {"000000000012", 12, 0},
  };
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(toInt16(c.text), c.value) << c.text;
      EXPECT_EQ(c.failure, 0) << c.text;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), c.failure) << c.text;
    }
  }
}

TEST(ToInt16, ChecksTheRangeOfWholeNumbers) {
  EXPECT_EQ(toInt16(-32768L), -32768);
  EXPECT_EQ(toInt16(32767L), 32767);
  try {
    toInt16(32768L);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 6);
  }
}

TEST(Trap, ReportsOnceWithPrefixNumberDescriptionAndStep) {
  RecordingMessageBox box;
  Trap trap(box, "talvero");
  bool completed = trap.run(
      [](Step& at) {
        at(1);
        at(3);
        throw Failure(-2147012889, "host not found");
      },
      composer("Erreur dans parser : ", "\r\nLigne {L}"));
  EXPECT_FALSE(completed);
  ASSERT_EQ(box.messages().size(), 1u);
  EXPECT_EQ(box.messages()[0].text, "Erreur dans parser : -2147012889 : host not found\r\nLigne 3");
  EXPECT_EQ(box.messages()[0].title, "talvero");
  EXPECT_EQ(box.messages()[0].buttons, Buttons::OK);
  EXPECT_EQ(box.messages()[0].icon, Icon::None);
}

TEST(Trap, AValueFormAnswersTheFallbackOnceTheFailureIsReported) {
  RecordingMessageBox box;
  Trap trap(box, "talvero");
  EXPECT_EQ(trap.value(
                0, [] { return 7; }, composer("Erreur cellNumRow ")),
            7);
  EXPECT_TRUE(box.messages().empty());
  EXPECT_EQ(trap.value(
                0, []() -> int { throw Failure(6, "Overflow"); }, composer("Erreur cellNumRow ")),
            0);
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Erreur cellNumRow 6 : Overflow"});
}

TEST(Trap, ASetterAssignsOrReportsWhyItCouldNot) {
  struct Refusing {
    Refusing& operator=(int) { throw Failure(380, "Invalid property value"); }
  };
  RecordingMessageBox box;
  Trap trap(box, "talvero");
  std::string page = "first";
  trap.set(page, "second", composer("erreur dans idPage : "));
  EXPECT_EQ(page, "second");
  Refusing refusing;
  trap.set(refusing, 1, composer("erreur dans idPage : "));
  EXPECT_EQ(box.texts(), std::vector<std::string>{"erreur dans idPage : 380 : Invalid property value"});
}

TEST(Trap, MapsStandardExceptionsToRuntimeNumbers) {
  RecordingMessageBox box;
  Trap trap(box, "t");
  trap.run([](Step&) { std::string().at(3); }, composer("x "));
  trap.run([](Step&) { throw std::bad_alloc(); }, composer("x "));
  ASSERT_EQ(box.messages().size(), 2u);
  EXPECT_EQ(box.messages()[0].text.substr(0, 4), "x 9 ");
  EXPECT_EQ(box.messages()[1].text, "x 7 : Out of memory");
}

TEST(LineEscape, WritesBackslashAndLineBreaksAsTwoCharactersAndReadsThemBack) {
  const std::string text = "C:\\dir\r\nnext\tline\r";
  EXPECT_EQ(platform::escapeLineBreaks(text), "C:\\\\dir\\r\\nnext\tline\\r");
  EXPECT_EQ(platform::unescapeLineBreaks(platform::escapeLineBreaks(text)), text);
  EXPECT_EQ(platform::unescapeLineBreaks("a\\"), "a\\");
}

TEST(CountingMessageBox, CountsEveryBoxAndReportsAllButQuestions) {
  RecordingMessageBox inner;
  inner.answerNext(Answer::No);
  CountingMessageBox box(inner);
  EXPECT_EQ(box.show({"voulez vous le créer ? ", Buttons::YesNo, Icon::Question, "talvero"}), Answer::No);
  box.show({"Erreur", Buttons::OK, Icon::None, "talvero"});
  EXPECT_EQ(box.count(), 2);
  EXPECT_EQ(box.reports(), 1);
  EXPECT_EQ(inner.messages().size(), 2u);
}

TEST(MessagePump, RunsPostedWorkOnThePumpingThread) {
  std::thread::id ranOn;
  std::thread worker([&] { postMessage([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(pumpMessages(), 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(pumpMessages(), 0);
}

TEST(MessagePump, DrainsItsSourcesAfterThePostedMessages) {
  // A source stays for the life of the process: it owns what it touches.
  auto order = std::make_shared<std::vector<std::string>>();
  addPumpSource([order] { order->push_back("source"); });
  postMessage([order] { order->push_back("message"); });
  EXPECT_EQ(pumpMessages(), 1);
  EXPECT_EQ(*order, (std::vector<std::string>{"message", "source"}));
}

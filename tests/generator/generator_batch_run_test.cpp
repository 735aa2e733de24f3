// A page's cycle over its objects (generator::BatchRun) against the
// reference server: each object once, the count before each batch document,
// a cancel that ends the batch after the current document, and the summary.
#include <gtest/gtest.h>

#include <csignal>

#include "generator/batch_answers.h"
#include "generator/batch_run.h"
#include "generator/batch_summary.h"
#include "generator_control_fixture.h"
#include "generator_server_fixture.h"

using namespace generator;
using namespace generator::testing;

namespace {

class BatchRunTest : public DemoServerTest {
 protected:
  // A batch page on the server, without saving.
  struct BatchPage : Page {
    BatchSummary summary{**this};
    std::vector<std::string> counts, notices;
    explicit BatchPage(const std::string& host) {
      (*this)->InitProperties();
      (*this)->Show();
      (*this)->host(host);
      (*this)->batchProcess(true);
    }
    // `atCount` runs after each count, before its document.
    void run(const std::vector<std::string>& oids, const std::function<void(int)>& atCount = {}) {
      BatchRun::Observer observer;
      observer.progress = [this, atCount](int current, int total) {
        counts.push_back(progressLine(current, total));
        if (atCount) atCount(current);
      };
      observer.notice = [this](const std::string& line) { notices.push_back(line); };
      observer.beforeFirstStart = [this] { postBatchAnswers(**this, surface, {}); };
      BatchRun(**this, summary, observer).run("Order", orderTemplate(), oids);
    }
  };
};

}  // namespace

TEST(DistinctObjects, KeepsTheFirstOfEachAndNamesEachRepeatOnce) {
  std::vector<std::string> repeated;
  EXPECT_EQ(distinctObjects({"a", "b", "a", "c", "a", "b"}, repeated), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(repeated, (std::vector<std::string>{"a", "b"}));
}

TEST_F(BatchRunTest, EachObjectOnceWithItsCountAndOneNoticeOfTheRepeats) {
  BatchPage page(host());
  page.run({orders()[0], orders()[1], orders()[0], orders()[0], orders()[2]});
  EXPECT_EQ(page.counts, (std::vector<std::string>{"Document 1 sur 3", "Document 2 sur 3", "Document 3 sur 3"}));
  EXPECT_EQ(page.notices, std::vector<std::string>{"Objets répétés, générés une seule fois : " + orders()[0]});
  EXPECT_TRUE(page.box.messages().empty()) << "no 457 for a repeat";
  EXPECT_EQ(page.summary.made(), 3);
  EXPECT_FALSE(page.summary.anyFailure());
  EXPECT_EQ(page.summary.text(), "Bilan : 3 documents faits, 0 enregistrés, 0 imprimés\n");
}

// bquit set during the second document (the window closed, Annuler): that
// document is finished, the others are never started.
TEST_F(BatchRunTest, BquitEndsTheBatchAfterTheCurrentDocument) {
  BatchPage page(host());
  page.run({orders()[0], orders()[1], orders()[2], orders()[3]}, [&](int current) {
    if (current == 2) page->bquit(true);
  });
  EXPECT_EQ(page.counts.size(), 2u);
  EXPECT_EQ(page->documentFiles().Count(), 2);
  EXPECT_EQ(page.summary.made(), 2);
  EXPECT_EQ(page.summary.text(), "Bilan : 2 documents faits, 0 enregistrés, 0 imprimés\nÉchecs :\n" + orders()[2] +
                                     " : non commencé\n" + orders()[3] + " : non commencé\n");
  EXPECT_TRUE(page.box.messages().empty());
}

// SIGTERM as the second document begins ends the batch after it.
TEST_F(BatchRunTest, ASignalEndsTheBatchAfterTheCurrentDocumentAndTheProcessGoesOn) {
  BatchPage page(host());
  page.run({orders()[0], orders()[1], orders()[2]}, [](int current) {
    if (current == 2) std::raise(SIGTERM);
  });
  EXPECT_EQ(page.summary.made(), 2);
  ASSERT_EQ(page.summary.failures().size(), 1u);
  EXPECT_EQ(page.summary.failures()[0].oid, orders()[2]);
  EXPECT_TRUE(page.summary.failures()[0].messages.empty()) << "never started";
  EXPECT_TRUE(page->bquit());
}

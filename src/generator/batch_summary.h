// The account of a batch, written at its end: how many documents were
// made, saved and printed, and the objects that failed, each with the
// messages its run showed, or that were never started.
//
// The page that drives the batch tells it when each object's Start begins
// and ends, and passes it every box the control shows (reported). A box
// belongs to the object whose Start is running, once the batch's options
// are confirmed: the questions and refusals of the configuration panel are
// the user's dialogue, no failure. Single-threaded, as the control.
#pragma once

#include <string>
#include <vector>

#include "generator/value_reader_activex.h"
#include "platform/message_box.h"

namespace generator {

// "Document 3 sur 40": the line under the processing panel's two lines.
std::string progressLine(int current, int total);

class BatchSummary {
 public:
  struct Failed {
    std::string oid;                    // empty: a host's object not named
    std::vector<std::string> messages;  // none: never started
  };

  // `control` (not owned) is the batch's, read when each run ends.
  explicit BatchSummary(const ValueReaderActiveX& control) : control_(control) {}

  void started(const std::string& oid);
  void reported(const platform::Message& message);
  // The object's Start returned. When the batch's options wait was ended
  // (bquit) the object was never started.
  void finished();
  void notStarted(const std::string& oid);

  int made() const { return made_; }
  int saved() const { return saved_; }
  int printed() const { return printed_; }
  const std::vector<Failed>& failures() const { return failures_; }
  bool anyFailure() const { return !failures_.empty(); }

  // "Bilan : 3 documents faits, 3 enregistrés, 0 imprimés", then, when some
  // failed, "Échecs :" and a line for each ("ID : message" or "ID : non
  // commencé"); lines end with "\n".
  std::string text() const;

 private:
  const ValueReaderActiveX& control_;
  bool running_ = false;
  std::string current_;
  std::vector<std::string> messages_;
  int documentsBefore_ = 0;
  int made_ = 0, saved_ = 0, printed_ = 0;
  std::vector<Failed> failures_;
};

}  // namespace generator

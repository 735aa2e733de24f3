// A page's cycle over its objects, as the web application's page drives the
// control: each object's type set, its template downloaded, its Start
// called, then finTraitement. On top of what the page did:
// - each object id goes to the control once; the repeats are named in one
//   notice line;
// - before each Start of a batch, `progress` learns which document of how
//   many comes;
// - a batch ends after the current document once `bquit` is set (Annuler,
//   the window closed: the platform's messages are pumped between two
//   documents) or Ctrl-C / SIGTERM arrived while the run lasts
//   (the signal sets `bquit`, so that a waiting Start ends too); a print
//   job already submitted is waited for by the merger, nothing new starts,
//   and the objects left are accounted as never started;
// - the summary learns when each object's run begins and ends.
// Single-threaded: runs on the control's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "generator/batch_summary.h"
#include "generator/value_reader_activex.h"

namespace generator {

// `oids` without their repeats, in order of first appearance; the ids that
// came more than once go to `repeated`, each once.
std::vector<std::string> distinctObjects(const std::vector<std::string>& oids, std::vector<std::string>& repeated);

class BatchRun {
 public:
  struct Observer {
    std::function<void(int current, int total)> progress;
    std::function<void(const std::string& line)> notice;
    // Just before the first Start: a page without a user posts the batch's
    // answers here.
    std::function<void()> beforeFirstStart;
    // Once for each object: after its Start returned (`started`), or when
    // the batch ended before it (not `started`).
    std::function<void(const std::string& oid, bool started)> finished;
  };

  // Neither `control` nor `summary` is owned.
  BatchRun(ValueReaderActiveX& control, BatchSummary& summary, Observer observer)
      : control_(control), summary_(summary), observer_(std::move(observer)) {}

  void run(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids);

 private:
  bool cancelled() const { return interrupted_ || (control_.batchProcess() && control_.bquit()); }
  void runObject(const std::string& type, const std::string& templateId, const std::string& oid, bool first);

  ValueReaderActiveX& control_;
  BatchSummary& summary_;
  Observer observer_;
  bool interrupted_ = false;
};

}  // namespace generator

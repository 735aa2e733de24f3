#include "generator/batch_run.h"

#include <unordered_set>

#include "platform/interruption.h"
#include "platform/message_pump.h"

namespace generator {

std::vector<std::string> distinctObjects(const std::vector<std::string>& oids, std::vector<std::string>& repeated) {
  std::vector<std::string> distinct;
  std::unordered_set<std::string> seen, named;
  for (const std::string& oid : oids) {
    if (seen.insert(oid).second) distinct.push_back(oid);
    else if (named.insert(oid).second) repeated.push_back(oid);
  }
  return distinct;
}

void BatchRun::run(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids) {
  std::vector<std::string> repeated;
  const std::vector<std::string> objects = distinctObjects(oids, repeated);
  if (!repeated.empty() && observer_.notice) {
    std::string line = "Objets répétés, générés une seule fois :";
    for (const std::string& oid : repeated) line += " " + oid;
    observer_.notice(line);
  }
  platform::Interruption interruption([this] {
    interrupted_ = true;
    control_.bquit(true);
  });
  const int total = static_cast<int>(objects.size());
  for (int k = 0; k < total; ++k) {
    const std::string& oid = objects[static_cast<std::size_t>(k)];
    // Between two documents the window's events get through: a close made
    // during the last one sets bquit now.
    if (k > 0) platform::pumpMessages();
    if (k > 0 && (interruption.requested() || cancelled())) {
      summary_.notStarted(oid);
      if (observer_.finished) observer_.finished(oid, false);
      continue;
    }
    if (control_.batchProcess() && observer_.progress) observer_.progress(k + 1, total);
    runObject(type, templateId, oid, k == 0);
  }
  control_.finTraitement();
}

void BatchRun::runObject(const std::string& type, const std::string& templateId, const std::string& oid, bool first) {
  control_.oid(oid);
  control_.objectType(type);
  control_.download(templateId);
  if (first && observer_.beforeFirstStart) observer_.beforeFirstStart();
  summary_.started(oid);
  control_.Start();
  summary_.finished();
  if (observer_.finished) observer_.finished(oid, true);
}

}  // namespace generator

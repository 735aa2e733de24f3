#include "generation_log.h"

namespace app {

GenerationLog::GenerationLog(platform::MessageBox& inner, std::string program)
    : inner_(inner), program_(std::move(program)) {}

platform::Answer GenerationLog::show(const platform::Message& message) {
  if (message.buttons != platform::Buttons::YesNo && !firstReport_) firstReport_ = message.text;
  return inner_.show(message);
}

void GenerationLog::objectDone(const std::string& objectType, const std::string& objectId,
                               const std::string& templateId, bool generated) {
  std::string outcome = firstReport_ ? *firstReport_ : generated ? "ok" : "cancelled";
  firstReport_.reset();
  platform::ActivityLog::ofUser().record({program_, objectType, objectId, templateId, std::move(outcome)});
}

void GenerationLog::batchDone(const std::string& templateId, const std::string& summary) const {
  std::string outcome = summary;
  if (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
  platform::ActivityLog::ofUser().record({program_, "", "", templateId, std::move(outcome)});
}

}  // namespace app

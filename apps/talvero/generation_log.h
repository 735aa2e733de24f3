// The administrator's log of a hosting page's generations
// (platform/activity_log.h): the boxes the control shows pass through it,
// and each object's outcome is recorded once its Start has returned.
//
//   GenerationLog log(box, "talvero generate");   // the control shows through `log`
//   control.oid(id); ... control.Start();
//   log.objectDone(type, id, templateId, generated);
//
// The outcome is "ok", "cancelled" when no generation ran (a batch whose
// options were cancelled), or the first report shown since the previous
// object (a failed download included). Questions the page answers itself
// are not outcomes. A batch ends with an entry of its summary. Used on the
// control's thread.
#pragma once

#include <optional>
#include <string>

#include "platform/activity_log.h"
#include "platform/message_box.h"

namespace app {

class GenerationLog : public platform::MessageBox {
 public:
  // Passes every box on to `inner` (not owned); records into the user's log.
  GenerationLog(platform::MessageBox& inner, std::string program);

  platform::Answer show(const platform::Message& message) override;

  // Records the outcome of `objectId`; `generated` tells whether a
  // generation ran for it.
  void objectDone(const std::string& objectType, const std::string& objectId, const std::string& templateId,
                  bool generated);

  // Records a batch's summary (generator::BatchSummary::text), as an entry
  // about no object.
  void batchDone(const std::string& templateId, const std::string& summary) const;

  void program(std::string name) { program_ = std::move(name); }

 private:
  platform::MessageBox& inner_;
  std::string program_;
  std::optional<std::string> firstReport_;
};

}  // namespace app

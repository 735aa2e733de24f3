/*
 * Builds the text that explains a failure by its HTTP status; a status without a reason phrase
 * gives just the number.
 */
#include "template/server_answer.h"

namespace templating {

std::string serverAnswerSuffix(long status, std::string_view reason) {
  if (isSuccessStatus(status)) return {};
  std::string suffix = " (the server answered " + std::to_string(status);
  if (!reason.empty()) {
    suffix += ' ';
    suffix += reason;
  }
  return suffix + ")";
}

}  // namespace templating

/*
 * Keeps the tally of a batch as a small state machine: started opens a run, reported collects the
 * boxes shown while it is open, and finished closes it and turns what the control then says into
 * counts and failures. The document count noted at the start lets finished tell whether this run
 * registered a document. Outside a run, reported and finished do nothing.
 */
#include "generator/batch_summary.h"

#include <filesystem>
#include <system_error>

namespace generator {

namespace {

// A message on one line of the account.
std::string oneLine(std::string text) {
  // Pairs go first so that one line break becomes one blank: "a\r\nb" gives "a b", where replacing
  // character by character would leave two.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

std::string progressLine(int current, int total) {
  return "Document " + std::to_string(current) + " sur " + std::to_string(total);
}

void BatchSummary::started(const std::string& oid) {
  running_ = true;
  current_ = oid;
  messages_.clear();
  documentsBefore_ = control_.documentFiles().Count();
}

void BatchSummary::reported(const platform::Message& message) {
  const bool optionsDialogue = control_.batchProcess() && !control_.executeRequested();
  if (!running_ || optionsDialogue || message.buttons == platform::Buttons::YesNo) return;
  messages_.push_back(oneLine(message.text));
}

void BatchSummary::finished() {
  if (!running_) return;
  running_ = false;
  if (control_.batchProcess() && !control_.executeRequested()) {
    notStarted(current_);
    return;
  }
  // The run registers its document before making it: a failure after that
  // leaves the name without a file.
  std::error_code ignored;
  // Without the count test, the current file could be one that an earlier run left. The error_code
  // overload makes a path that cannot be examined count as not made instead of throwing out of the
  // summary.
  const bool made = control_.documentFiles().Count() > documentsBefore_ &&
                    std::filesystem::is_regular_file(control_.currentDocumentFile(), ignored);
  if (made) {
    ++made_;
    if (control_.saveRequested()) ++saved_;
    // A printing counts only when the run showed no message, whereas a save counts even then.
    if (control_.printRequested() && messages_.empty()) ++printed_;
  }
  // A document made with messages is both counted and listed here, so the made total and the
  // failures can overlap.
  if (!made || !messages_.empty()) {
    failures_.push_back({current_, messages_.empty() ? std::vector<std::string>{"aucun document"} : messages_});
  }
}

void BatchSummary::notStarted(const std::string& oid) { failures_.push_back({oid, {}}); }

std::string BatchSummary::text() const {
  std::string text = "Bilan : " + std::to_string(made_) + " documents faits, " + std::to_string(saved_) +
                     " enregistrés, " + std::to_string(printed_) + " imprimés\n";
  if (failures_.empty()) return text;
  text += "Échecs :\n";
  for (const Failed& failed : failures_) {
    const std::string id = failed.oid.empty() ? "?" : failed.oid;
    if (failed.messages.empty()) {
      text += id;
      text += " : non commencé\n";
    }
    for (const std::string& message : failed.messages) {
      text += id;
      text += " : ";
      text += message;
      text += '\n';
    }
  }
  return text;
}

}  // namespace generator

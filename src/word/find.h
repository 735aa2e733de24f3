// The Find object of a selection: search criteria that persist between
// executions, and Execute.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace word {

class Selection;
class WildcardPattern;

// Execute's named arguments; a given argument also sets the matching
// property of the Find object (Wrap), as Word does.
struct ExecuteOptions {
  std::optional<bool> Forward;
  std::optional<bool> Format;
  std::optional<int> Wrap;
  std::optional<std::string> ReplaceWith;
  std::optional<int> Replace;  // wdReplaceNone, wdReplaceOne, wdReplaceAll
};

class Find {
 public:
  explicit Find(word::Selection& selection) : selection_(selection) {}

  void ClearFormatting() {}
  const std::string& Text() const { return text_; }
  void Text(const std::string& text) { text_ = text; }
  bool MatchAllWordForms() const { return matchAllWordForms_; }
  void MatchAllWordForms(bool on) { matchAllWordForms_ = on; }
  bool MatchSoundsLike() const { return matchSoundsLike_; }
  void MatchSoundsLike(bool on) { matchSoundsLike_ = on; }
  bool MatchFuzzy() const { return matchFuzzy_; }
  void MatchFuzzy(bool on) { matchFuzzy_ = on; }
  bool MatchWildcards() const { return matchWildcards_; }
  void MatchWildcards(bool on) { matchWildcards_ = on; }
  int Wrap() const { return wrap_; }
  void Wrap(int wrap) { wrap_ = wrap; }

  // Searches from the selection (after its end; from the beginning when the
  // selection is the whole main text) on through the stories that follow;
  // wrapping goes on from the main text's start. A match becomes the
  // selection; with Replace all, every match of every story is replaced.
  // Returns Found.
  // A malformed wildcard pattern fails.
  bool Execute(const ExecuteOptions& options = {});
  bool Found() const { return found_; }

 private:
  // The pattern for the current Text and mode, compiled once: callers run
  // the same search many times over.
  const WildcardPattern& pattern();

  word::Selection& selection_;
  std::shared_ptr<const WildcardPattern> compiled_;
  std::string compiledText_;
  bool compiledWildcards_ = false;
  std::string text_;
  bool matchAllWordForms_ = false;
  bool matchSoundsLike_ = false;
  bool matchFuzzy_ = false;
  bool matchWildcards_ = false;
  int wrap_ = 0;
  bool found_ = false;
};

}  // namespace word

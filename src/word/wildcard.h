// Word's search patterns over one paragraph's text.
//
// Wildcard syntax: "(" ")" group, "?" one character, "*" the shortest run
// (possibly empty) that lets the match complete, "[abc]" "[a-z]" a set and
// "[!...]" its complement, "{n}" "{n,}" "{n,m}" and "@" (one or more) repeat
// the previous character, set or group, "<" ">" word start and end, "\" takes
// the next character literally. Matching is case-sensitive. A pattern built
// with `literal` matches its text exactly.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace word {

class WildcardPattern {
 public:
  // Throws platform::Failure for a malformed pattern.
  static WildcardPattern wildcard(std::u32string_view pattern);
  static WildcardPattern literal(std::u32string_view text);

  WildcardPattern(const WildcardPattern&);
  WildcardPattern(WildcardPattern&&) noexcept;
  WildcardPattern& operator=(const WildcardPattern&);
  WildcardPattern& operator=(WildcardPattern&&) noexcept;
  ~WildcardPattern();

  // The leftmost match starting at or after `from`, as [begin, end).
  // The ends of `text` count as word boundaries.
  std::optional<std::pair<std::size_t, std::size_t>> find(std::u32string_view text, std::size_t from = 0) const;

  // Characters every match begins with (may be empty), so that callers can
  // skip text that holds none of them without running the matcher.
  const std::u32string& prefix() const;

 private:
  struct Program;
  explicit WildcardPattern(std::unique_ptr<Program> program);
  std::unique_ptr<Program> program_;
};

}  // namespace word

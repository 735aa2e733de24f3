#include "word/detail/search.h"

namespace word::detail {

namespace {

using Match = std::pair<std::size_t, std::size_t>;

// The leftmost non-empty match beginning at or after `from`. The pattern
// itself passes over text that does not hold its prefix.
std::optional<Match> firstMatch(const Paragraph& p, const WildcardPattern& pattern, std::size_t from) {
  while (from <= p.text.size()) {
    std::optional<Match> match = pattern.find(p.text, from);
    if (!match) return std::nullopt;
    if (match->second > match->first) return match;
    from = match->first + 1;
  }
  return std::nullopt;
}

std::optional<Match> lastMatch(const Paragraph& p, const WildcardPattern& pattern, std::size_t limit) {
  std::optional<Match> last;
  std::size_t from = 0;
  while (auto match = firstMatch(p, pattern, from)) {
    if (match->second > limit) break;
    last = match;
    from = match->first + 1;
  }
  return last;
}

Range rangeOf(Paragraph* p, const Match& match) { return {{p, match.first}, {p, match.second}}; }

}  // namespace

std::optional<Range> findForward(const DocumentState& state, const WildcardPattern& pattern, Position from, bool wrap) {
  Paragraph* start = from.para;
  std::size_t offset = from.offset;
  if (offset > start->text.size()) {
    start = start->next;
    offset = 0;
  }
  for (Paragraph* p = start; p; p = p->next, offset = 0) {
    if (auto match = firstMatch(*p, pattern, offset)) return rangeOf(p, *match);
  }
  if (!wrap) return std::nullopt;
  for (Paragraph* p = state.firstParagraph(); p; p = p->next) {
    auto match = firstMatch(*p, pattern, 0);
    if (p == start) {
      if (match && match->first < from.offset) return rangeOf(p, *match);
      break;
    }
    if (match) return rangeOf(p, *match);
  }
  return std::nullopt;
}

std::optional<Range> findBackward(const DocumentState& state, const WildcardPattern& pattern, Position from,
                                  bool wrap) {
  std::size_t limit = from.offset;
  for (Paragraph* p = from.para; p; p = p->prev, limit = std::u32string::npos) {
    if (auto match = lastMatch(*p, pattern, limit)) return rangeOf(p, *match);
  }
  if (!wrap) return std::nullopt;
  for (Paragraph* p = state.lastParagraph(); p; p = p->prev) {
    auto match = lastMatch(*p, pattern, std::u32string::npos);
    if (p == from.para) {
      if (match && match->second > from.offset) return rangeOf(p, *match);
      break;
    }
    if (match) return rangeOf(p, *match);
  }
  return std::nullopt;
}

int replaceAll(DocumentState& state, const WildcardPattern& pattern, std::u32string_view replacement) {
  int count = 0;
  for (Paragraph* p = state.firstParagraph(); p; p = p->next) {
    std::size_t from = 0;
    while (auto match = firstMatch(*p, pattern, from)) {
      const Range inserted = state.replace(p, match->first, match->second, replacement);
      ++count;
      p = inserted.end.para;
      from = inserted.end.offset;
    }
  }
  return count;
}

}  // namespace word::detail

// Cost of wildcard searches per character of text, for the keyword pattern
// over long text with few matches, for paragraph-sized texts searched one by
// one as the engine does, and for a pattern that makes a backtracking matcher
// explode.
#include <chrono>
#include <cstdio>
#include <string>

#include "word/wildcard.h"

namespace {

// Runs every search of `text` from start to end, as a replace-all would, and
// returns the number of matches and the nanoseconds per character.
std::pair<int, double> searchAll(const word::WildcardPattern& pattern, std::u32string_view text, int rounds) {
  int matches = 0;
  auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    matches = 0;
    std::size_t from = 0;
    while (auto found = pattern.find(text, from)) {
      ++matches;
      from = found->second;
    }
  }
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return {matches, elapsed.count() / rounds / static_cast<double>(text.size())};
}

std::u32string prose(std::size_t size, std::size_t keywordEvery) {
  const std::u32string words = U"Le montant total de la facture s'entend hors taxes. ";
  std::u32string text;
  while (text.size() < size) {
    text += words;
    if (text.size() % keywordEvery < words.size()) text += U"$$Client:Name$$ ";
  }
  return text;
}

void report(const char* what, std::pair<int, double> result) {
  std::printf("%-52s %8d matches %8.2f ns/char\n", what, result.first, result.second);
}

}  // namespace

int main() {
  auto keyword = word::WildcardPattern::wildcard(U"($$)?*($$)");
  auto cleanup = word::WildcardPattern::wildcard(U"($$)[(table)(fin)]?*($$)");
  auto named = word::WildcardPattern::wildcard(U"($$)Client:Name($$)");
  std::u32string megabyte = prose(1 << 20, 50000);
  report("($$)?*($$), 1 MB, few keywords", searchAll(keyword, megabyte, 10));
  report("($$)[(table)(fin)]?*($$), 1 MB, few keywords", searchAll(cleanup, megabyte, 10));
  report("($$)Client:Name($$), 1 MB, few keywords", searchAll(named, megabyte, 10));

  std::u32string dense = prose(1 << 20, 200);
  report("($$)?*($$), 1 MB, a keyword every 200 chars", searchAll(keyword, dense, 10));

  // One paragraph at a time: the per-call cost for short texts.
  std::u32string paragraph = prose(300, 1 << 30);
  auto start = std::chrono::steady_clock::now();
  const int paragraphs = 20000;
  for (int i = 0; i < paragraphs; ++i) {
    if (keyword.find(paragraph)) std::printf("unexpected match\n");
  }
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%-52s %8d paragraphs %6.2f ns/char\n", "($$)?*($$), 300-char paragraphs without $$", paragraphs,
              elapsed.count() / paragraphs / static_cast<double>(paragraph.size()));

  std::u32string as(100000, U'a');
  report("(a*)@b, 100,000 x a", searchAll(word::WildcardPattern::wildcard(U"(a*)@b"), as, 3));
  std::u32string unclosed = U"$$" + std::u32string(100000, U'x');
  report("($$)?*($$), $$ then 100,000 chars", searchAll(keyword, unclosed, 3));
  return 0;
}

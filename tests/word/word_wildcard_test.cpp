/*
 * Checks the wildcard matcher by itself, on plain UTF-32 strings and without a document. Most
 * checks are rows of a table: one parameterised test compiles the pattern of a row, searches its
 * text and compares the half-open range found, or expects the pattern to be refused. The tables
 * cover keyword patterns, the syntax, short runs and malformed patterns. The separate tests after
 * them cover what a row cannot express: start positions, prefixes, literal patterns, copies, deep
 * nesting and long texts.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/failure.h"
#include "word/wildcard.h"

using word::WildcardPattern;

namespace {

// Both markers are negative, so neither can be mistaken for a position where a match begins.
constexpr int kNone = -1;
constexpr int kMalformed = -2;

struct Case {
  std::u32string pattern;
  std::u32string text;
  int begin;  // kNone, kMalformed or where the match begins
  // One past the last matched character; rows that expect no match leave it at 0, and it is not
  // read for them.
  int end = 0;
};

std::string readable(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\u{" + std::to_string(static_cast<unsigned long>(c)) + "}";
    }
  }
  return out;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << '"' << readable(c.pattern) << "\" on \"" << readable(c.text) << '"';
}

class WildcardCases : public testing::TestWithParam<Case> {};

TEST_P(WildcardCases, FindsTheExpectedMatch) {
  const Case& c = GetParam();
  if (c.begin == kMalformed) {
    try {
      // A malformed pattern has to be refused when it is compiled, before any text is searched.
      // That is why those rows can leave their text empty.
      WildcardPattern::wildcard(c.pattern);
      FAIL() << "accepted";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.number(), 5560);
      EXPECT_EQ(failure.description(), "The Find What text contains a Pattern Match expression which is not valid.");
    }
    return;
  }
  auto found = WildcardPattern::wildcard(c.pattern).find(c.text);
  if (c.begin == kNone) {
    // The streamed positions are evaluated only if the expectation fails, which is exactly when
    // there is a match to read them from.
    EXPECT_FALSE(found.has_value()) << found->first << ".." << found->second;
  } else {
    // Ends the test when nothing was found, because the next line dereferences the result.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (std::pair<std::size_t, std::size_t>(c.begin, c.end)));
  }
}

// In the first row "$$" stands at 3, the eleven characters of the name fill 5 to 15 and the
// closing "$$" ends at 18. "$$$$" cannot match: "?" takes the third "$" and only one is left to
// close, whereas a fifth "$" is enough. "$$t$$" fails likewise, since "t" is used up by the set
// and "?" takes a "$". Parentheses are literal only when escaped, so "Prix (HT)" finds "Prix HT".
INSTANTIATE_TEST_SUITE_P(KeywordPatterns, WildcardCases,
                         testing::Values(
                             // A keyword: "$$", at least one character, the nearest following "$$".
                             Case{U"($$)?*($$)", U"ab $$Client:Name$$ cd $$x$$", 3, 18},
                             Case{U"($$)?*($$)", U"$$a$$b$$", 0, 5}, Case{U"($$)?*($$)", U"$$$$", kNone},
                             Case{U"($$)?*($$)", U"$$$$$", 0, 5}, Case{U"($$)?*($$)", U"x $$unclosed", kNone},
                             Case{U"($$)Client:Name($$)", U"$$Client:Names$$ $$Client:Name$$", 17, 32},
                             Case{U"($$)Client:Name($$)", U"$$client:Name$$", kNone},
                             Case{U"($$)Amount#?*($$)", U"$$Amount$$ $$Amount#format=\"0,00\"$$", 11, 35},
                             Case{U"($$)Amount#?*($$)", U"$$Amount#$$", kNone},
                             Case{U"($$)multival?*($$)", U"$$multival(a,b,\", \")$$", 0, 22},
                             // "?" may take a "$": the nearest "$$" after it closes the match.
                             Case{U"($$)multival?*($$)", U"$$multival$$ $$b$$", 0, 15},
                             // The clean-up pattern's set is one character out of "(table)(fin)".
                             Case{U"($$)[(table)(fin)]?*($$)", U"$$fin$$", 0, 7},
                             Case{U"($$)[(table)(fin)]?*($$)", U"$$end$$", 0, 7},
                             Case{U"($$)[(table)(fin)]?*($$)", U"$$table condition=\"a=b\"$$", 0, 25},
                             Case{U"($$)[(table)(fin)]?*($$)", U"$$(x$$", 0, 6},
                             Case{U"($$)[(table)(fin)]?*($$)", U"$$t$$", kNone},
                             Case{U"($$)[(table)(fin)]?*($$)", U"$$Name$$ $$multival(a,\";\")$$", kNone},
                             Case{U"($$)Prix \\(HT\\)($$)", U"$$Prix HT$$ $$Prix (HT)$$", 12, 25},
                             Case{U"($$)Prix (HT)($$)", U"$$Prix (HT)$$ $$Prix HT$$", 14, 25},
                             Case{U"($$)Total\\*($$)", U"$$Totalxy$$ $$Total*$$", 12, 22}));

// The leftmost start wins, so "*b" takes all of "aab", and a final "*" takes nothing. Counted
// repeats are greedy: "a{2,3}" takes three of four. In "a@a" on "aaa" the repeat first takes all
// three, then gives one back. The word marks treat digits, accented letters and "_" as parts of
// words: "<b" skips the b in "a_b" and matches at 4. "<$" finds nothing, because no word begins
// with "$".
INSTANTIATE_TEST_SUITE_P(
    Syntax, WildcardCases,
    testing::Values(Case{U"abc", U"ABC abc", 4, 7}, Case{U"a?c", U"ac abc", 3, 6}, Case{U"a*c", U"abcbc", 0, 3},
                    Case{U"a*c", U"ac", 0, 2}, Case{U"ab*", U"abcd", 0, 2}, Case{U"*b", U"aab", 0, 3},
                    Case{U"b*c", U"abcbc", 1, 3}, Case{U"[bc]at", U"a rat, a cat", 9, 12},
                    Case{U"[0-9][0-9]", U"a1 23", 3, 5}, Case{U"[!a-z]", U"abc1d", 3, 4}, Case{U"[!a]", U"aaa", kNone},
                    Case{U"[(*?)]", U"ab*c", 2, 3}, Case{U"[\\]]", U"a]", 1, 2}, Case{U"[a-]", U"x-", 1, 2},
                    Case{U"[\u00e0-\u00ff]", U"ete \u00e9t\u00e9", 4, 5}, Case{U"]}!", U"a]}!", 1, 4},
                    Case{U"\\?\\@\\\\\\<", U"a?@\\<", 1, 5}, Case{U"a{2}", U"a aa", 2, 4},
                    Case{U"a{2,}", U"a aaaa", 2, 6}, Case{U"a{2,3}", U"aaaa", 0, 3}, Case{U"xa{0}b", U"xab xb", 4, 6},
                    Case{U"(ab){2}", U"ab abab", 3, 7}, Case{U"[0-9]{3}", U"12 345", 3, 6}, Case{U"?{2}", U"abc", 0, 2},
                    Case{U"lo@t", U"lt loot", 3, 7}, Case{U"(ab)@", U"xababab", 1, 7},
                    // Repeats are greedy but give back what the rest needs.
                    Case{U"a@a", U"aaa", 0, 3}, Case{U"[a-z]@n", U"mention x", 0, 7}, Case{U"(a*)@b", U"aaab", 0, 4},
                    Case{U"((a)@(b)@){2}", U"aabbabx", 0, 6}, Case{U"<(in)", U"tin in", 4, 6},
                    Case{U"(in)>", U"into tin", 6, 8}, Case{U"<(in)>", U"tin, in.", 5, 7}, Case{U"<ab>", U"ab", 0, 2},
                    Case{U"<(t\u00e9)", U"\u00e9t\u00e9 t\u00e9", 4, 6}, Case{U"<b", U"a_b b", 4, 5},
                    Case{U"1>", U"12 1", 3, 4}, Case{U"<$", U"a$ $", kNone}));

// Patterns without repeats: every run as short as the pieces after it allow.
INSTANTIATE_TEST_SUITE_P(Runs, WildcardCases,
                         testing::Values(Case{U"a*b*c", U"xaxbxbc", 1, 7}, Case{U"a*b*c", U"acab", kNone},
                                         Case{U"*", U"ab", 0, 0}, Case{U"a**b", U"aab", 0, 3},
                                         Case{U"<*>", U"  ab cd", 2, 4}, Case{U"?*[0-9]", U"ab1c2", 0, 3},
                                         Case{U"x?*y", U"xy xay", 0, 6}, Case{U"ab[0-9]*c", U"abx ab1c", 4, 8},
                                         Case{U"($$)?*($$)", U"$$ab$$$$c$$", 0, 6}));

// A repeat needs something before it, and may not directly follow another repeat, a "*" or a word
// mark; a group around the inner repeat, as in "(a*)@b" above, makes it valid. Counts of 256 and
// more are refused, as is one with too many digits. The last row would expand to 255 * 255 * 255,
// about 16.6 million copies of "a".
INSTANTIATE_TEST_SUITE_P(
    Malformed, WildcardCases,
    testing::Values(Case{U"", U"", kMalformed}, Case{U"(ab", U"", kMalformed}, Case{U"ab)", U"", kMalformed},
                    Case{U"($$)?*($$", U"", kMalformed}, Case{U"[ab", U"", kMalformed}, Case{U"[]", U"", kMalformed},
                    Case{U"[z-a]", U"", kMalformed}, Case{U"[a\\", U"", kMalformed}, Case{U"a{2", U"", kMalformed},
                    Case{U"a{", U"", kMalformed}, Case{U"a{x}", U"", kMalformed}, Case{U"a{2,x}", U"", kMalformed},
                    Case{U"a{3,2}", U"", kMalformed}, Case{U"a{256}", U"", kMalformed},
                    Case{U"a{1,99999999999}", U"", kMalformed}, Case{U"{2}", U"", kMalformed},
                    Case{U"@a", U"", kMalformed}, Case{U"(@)", U"", kMalformed}, Case{U"a@@", U"", kMalformed},
                    Case{U"a{2}{3}", U"", kMalformed}, Case{U"*@", U"", kMalformed}, Case{U"<@", U"", kMalformed},
                    Case{U"ab\\", U"", kMalformed},
                    // Each level multiplies: the program would be far too large.
                    Case{U"(((a{255}){255}){255})", U"", kMalformed}));

TEST(WildcardPattern, SearchesFromTheGivenPosition) {
  auto keyword = WildcardPattern::wildcard(U"($$)?*($$)");
  std::u32string text = U"$$a$$ $$b$$";
  EXPECT_EQ(keyword.find(text, 5), (std::pair<std::size_t, std::size_t>(6, 11)));
  // From 7 only one "$" of the second opening pair is left, and the closing pair at 9 has nothing
  // after it.
  EXPECT_FALSE(keyword.find(text, 7).has_value());
  // A start beyond the end of the text is no error, just no match.
  EXPECT_FALSE(keyword.find(text, 99).has_value());
  // The text before the start still decides where words begin.
  auto wordStart = WildcardPattern::wildcard(U"<b");
  // The b at 1 follows an "a", so it does not begin a word even though the search starts on it.
  EXPECT_EQ(wordStart.find(U"ab b", 1), (std::pair<std::size_t, std::size_t>(3, 4)));
}

// The prefix ends at the first piece that can vary. Groups and "<" add no characters and do not
// stop it. A repeat gives one copy of its piece if it must occur, so "ab{2}c" yields "ab", and
// nothing if it may be absent, as in "a{0,2}b".
TEST(WildcardPattern, PrefixIsWhatEveryMatchBeginsWith) {
  EXPECT_EQ(WildcardPattern::wildcard(U"($$)?*($$)").prefix(), U"$$");
  EXPECT_EQ(WildcardPattern::wildcard(U"($$)Client:Name($$)").prefix(), U"$$Client:Name$$");
  EXPECT_EQ(WildcardPattern::wildcard(U"<(in)").prefix(), U"in");
  EXPECT_EQ(WildcardPattern::wildcard(U"ab{2}c").prefix(), U"ab");
  EXPECT_EQ(WildcardPattern::wildcard(U"a{0,2}b").prefix(), U"");
  EXPECT_EQ(WildcardPattern::wildcard(U"?a").prefix(), U"");
  EXPECT_EQ(WildcardPattern::wildcard(U"[ab]c").prefix(), U"");
  EXPECT_EQ(WildcardPattern::literal(U"a*b").prefix(), U"a*b");
}

// Here "(", "?" and "*" are ordinary characters and case counts. An empty literal can be built,
// unlike an empty wildcard pattern, but finds nothing.
TEST(WildcardPattern, LiteralMatchesItsTextExactly) {
  auto pattern = WildcardPattern::literal(U"($$)?*");
  EXPECT_EQ(pattern.find(U"x$$ab ($$)?* ($$)?*"), (std::pair<std::size_t, std::size_t>(6, 12)));
  EXPECT_EQ(pattern.find(U"x$$ab ($$)?* ($$)?*", 7), (std::pair<std::size_t, std::size_t>(13, 19)));
  EXPECT_FALSE(WildcardPattern::literal(U"Ab").find(U"ab").has_value());
  EXPECT_FALSE(WildcardPattern::literal(U"").find(U"ab").has_value());
}

TEST(WildcardPattern, CopiesSearchIndependently) {
  auto original = WildcardPattern::wildcard(U"[0-9]@");
  WildcardPattern copy = original;
  WildcardPattern assigned = WildcardPattern::literal(U"x");
  assigned = copy;
  // Replacing the original after the copies were made shows that neither of them still depends on
  // it.
  original = WildcardPattern::literal(U"z");
  EXPECT_EQ(copy.find(U"ab 123"), (std::pair<std::size_t, std::size_t>(3, 6)));
  EXPECT_EQ(assigned.find(U"ab 123"), (std::pair<std::size_t, std::size_t>(3, 6)));
  EXPECT_FALSE(original.find(U"ab 123").has_value());
}

TEST(WildcardPattern, DeepNestingIsRefusedOrMatchedWithoutCrashing) {
  std::u32string deep(100000, U'(');
  deep += U'a';
  deep += std::u32string(100000, U')');
  // Nesting this deep must end in the ordinary failure and not exhaust the stack, while the 40
  // levels below are accepted and can still be repeated.
  EXPECT_THROW(WildcardPattern::wildcard(deep), platform::Failure);
  std::u32string nested = std::u32string(40, U'(') + U"a" + std::u32string(40, U')') + U"@";
  EXPECT_EQ(WildcardPattern::wildcard(nested).find(U"baa"), (std::pair<std::size_t, std::size_t>(1, 3)));
}

// Trying every way to divide the text among nested repeats would take practically forever on
// 100000 characters. No time is measured; a matcher that did so would simply not finish.
TEST(WildcardPattern, LongTextsWithoutAMatchFinish) {
  std::u32string as(100000, U'a');
  EXPECT_FALSE(WildcardPattern::wildcard(U"(a*)@b").find(as).has_value());
  EXPECT_FALSE(WildcardPattern::wildcard(U"(?*)@(a@)@b").find(as).has_value());
  EXPECT_FALSE(WildcardPattern::wildcard(U"(a{1,20}){1,20}b").find(as).has_value());
  // The inner "*" can match nothing, so a round of the repeat may use up no text and must not go
  // on endlessly.
  EXPECT_FALSE(WildcardPattern::wildcard(U"((*)@<){2,}b").find(as).has_value());
  std::u32string unclosed = U"$$" + std::u32string(100000, U'x');
  EXPECT_FALSE(WildcardPattern::wildcard(U"($$)?*($$)").find(unclosed).has_value());
  std::u32string dollars(100001, U'$');
  // The only x is at 50000, so the match takes the two "$" before it and the two after it: 49998
  // up to 50003.
  dollars[50000] = U'x';
  EXPECT_EQ(WildcardPattern::wildcard(U"($$)x*($$)").find(dollars),
            (std::pair<std::size_t, std::size_t>(49998, 50003)));
}

}  // namespace

// Length limits and separators: counts of fitting and of distinct fitting headlines against
// brute force, uniform picking within limits, picks without repeats within limits, and the
// histogram of lengths as text.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/fitting.h"
#include "batch/headline_space.h"
#include "batch/lengths.h"
#include "batch/pcg32.h"
#include "tests/unit/sampling.h"

namespace quillora {
namespace {

using testing::ChiSquareCritical;
using testing::Part;

using Lines = std::vector<std::string>;

// What brute force over every choice of lines says.
struct Brute {
  // Both fields count triples, not texts: duplicate lines, or texts that coincide through the
  // separator, add one each time they are chosen.
  std::uint64_t choices = 0, fitting_choices = 0;
  // Keyed by length in characters and filled for every triple whatever the limits, so begin() and
  // rbegin() of the sorted map give the shortest and the longest length.
  std::map<std::uint32_t, std::uint64_t> histogram;
  // Distinct joined strings: with separator ",", the triples ("a,b", "b", "c") and ("a", "b,b",
  // "c") both give the one text "a,b,b,c".
  std::set<std::string> texts, fitting_texts;
  // A text's weight when the fitting choices are drawn uniformly; kept as a double so the repeats
  // formula divides without casts.
  std::map<std::string, double> makers;  // fitting text -> choices that make it
};

// Walks the full product of the three lists, so it is only fit for the small lists of these tests.
Brute Enumerate(const Lines& p, const Lines& c, const Lines& s, const std::string& sep,
                LengthLimits limits) {
  Brute b;
  for (const auto& x : Part(p))
    for (const auto& y : Part(c))
      for (const auto& z : Part(s)) {
        // The text is built the way the space writes it, with the separator twice; comparing
        // strings here is what finds texts that coincide.
        const std::string text = x + sep + y + sep + z;
        // Each piece is counted on its own and the separator counted twice: for "a", "b", "c" with
        // "," that is 1 + 1 + 1 + 2 = 5.
        const std::uint32_t length =
            CharacterCount(x) + CharacterCount(y) + CharacterCount(z) + 2 * CharacterCount(sep);
        ++b.choices;
        ++b.histogram[length];
        b.texts.insert(text);
        // Fitting texts and makers are only filled for lengths that pass the limits, while
        // choices, histogram and texts take every triple.
        if (limits.Fits(length)) {
          ++b.fitting_choices;
          b.fitting_texts.insert(text);
          b.makers[text] += 1;
        }
      }
  return b;
}

// Carries no limits: the tests sweep their own over each case.
struct LimitCase {
  const char* what;
  Lines p, c, s;
  std::string sep;
};

// Lists where texts coincide through the separator, with empty and repeated lines, emoji and
// full-width characters, for separators of 0, 1 and 3 characters and one that overlaps itself.
std::vector<LimitCase> Cases() {
  // Each case's name says which overlap or character kind it exercises.
  return {
      {"comma inside phrases", {"a", "a,b", "", "a"}, {"b", "b,c", "c"}, {"c", "", "d,e"}, ","},
      {"full-width separator",
       {u8"标题", u8"标题，好", u8"🔥"},
       {u8"好", u8"，好"},
       {u8"文", u8"文，"},
       u8"，"},
      {"no separator", {"a", "ab", "", "b"}, {"b", "bc", "c", ""}, {"c", "cd"}, ""},
      {"three characters", {"x", "x | y", "x |"}, {"y", " y", "y | z"}, {"z", "| z"}, " | "},
      {"self-overlapping", {"a", "aa", "aaa", "b"}, {"a", "", "aa"}, {"a", "b"}, "aa"},
      {"empty lists", {}, {"a", "a"}, {}, u8"、"},
      {"emoji and duplicates", {u8"😀😀", u8"😀😀", u8"中"}, {u8"🎉"}, {"x", "xy", "xyz", "x"}, "-"},
  };
}

TEST(LengthLimits, CountsMatchBruteForceAtEveryLimit) {
  for (const LimitCase& k : Cases()) {
    const Brute all = Enumerate(k.p, k.c, k.s, k.sep, {});
    // The last key of the sorted histogram is the longest length over all choices.
    const std::uint32_t longest = all.histogram.rbegin()->first;
    for (std::uint32_t min = 0; min <= longest + 1; ++min) {
      for (std::uint32_t max = min; max <= longest + 2; ++max) {
        for (const bool has_max : {true, false}) {
          // Without a max, the max loop only repeats the same limits, so only the pass with max
          // equal to min runs: for min 3 that is one run.
          if (!has_max && max != min) continue;
          LengthLimits limits{min, has_max ? std::optional<std::uint32_t>(max) : std::nullopt};
          const Brute b = Enumerate(k.p, k.c, k.s, k.sep, limits);
          // The texts that could coincide hashed, or cut, by turns.
          const std::size_t most_hashed = (min + max) % 2 ? 0 : HeadlineSpace::kMostHashed;
          const HeadlineSpace space(Part(k.p), Part(k.c), Part(k.s), k.sep, limits,
                                    HeadlineSpace::kWorkLimit, most_hashed);
          const std::string where = std::string(k.what) + " min " + std::to_string(min) +
                                    (has_max ? " max " + std::to_string(max) : "") +
                                    (most_hashed ? ", hashed" : ", cut");
          // The 7 is the batch size the expected repeats refer to; the brute-force figure below
          // uses the same 7.
          const SpaceSurvey survey = space.Survey(7);
          // Distinct is checked against all texts, fitting or not; fitting ones are checked after
          // the repeats.
          ASSERT_EQ(survey.distinct, b.texts.size()) << where;
          // A batch of 7 drawn from the fitting choices repeats this many texts on average.
          double distinct = 0;
          // With F fitting choices, a text made by n of them shows up in 7 uniform draws with
          // chance 1 - (1 - n/F)^7; for n = 2 of F = 4 that is 1 - 0.5^7 = 0.9921875.
          for (const auto& [text, n] : b.makers) {
            distinct += 1 - std::pow(1 - n / static_cast<double>(b.fitting_choices), 7);
          }
          // The survey must give a figure only when some choice fits; with none, makers is empty
          // and nothing is compared.
          if (b.fitting_choices > 0) {
            ASSERT_TRUE(survey.expected_repeats) << where;
            ASSERT_NEAR(*survey.expected_repeats, 7 - distinct, 1e-9) << where;
          }
          ASSERT_EQ(survey.fitting, b.fitting_texts.size()) << where;
          // Choices, fitting choices and histogram are compared as triples, so they must agree
          // with brute force whichever path hashing or cutting took.
          const LengthFigures& f = space.Lengths();
          ASSERT_EQ(f.choices, b.choices) << where;
          ASSERT_EQ(f.fitting_choices, b.fitting_choices) << where;
          // Copied into a std::map so the comparison does not depend on how the space stores or
          // orders its histogram.
          const std::map<std::uint32_t, std::uint64_t> histogram(f.histogram.begin(),
                                                                 f.histogram.end());
          ASSERT_EQ(histogram, b.histogram) << where;
        }
      }
    }
  }
}

TEST(LengthLimits, ShortestMedianLongest) {
  // With two separators of one character: lengths 5, 6, 7, 8, whose lower median is the second;
  // 5, 6, 7, whose median is the middle one; 5, 5, 5, 9.
  const struct {
    Lines p, c, s;
    std::uint32_t shortest, median, longest;
  } cases[] = {
      {{"a", "ab"}, {"b"}, {"c", "cde"}, 5, 6, 8},
      {{"a", "ab", "abc"}, {"b"}, {"c"}, 5, 6, 7},
      {{"a", "b", "c", "abcde"}, {"b"}, {"c"}, 5, 5, 9},
  };
  // The separator "-" is one character, so each length is the three line lengths plus 2.
  for (const auto& k : cases) {
    const HeadlineSpace space(k.p, k.c, k.s, "-", {});
    // The prefix count (2, 3, 4) tells the failing row apart.
    EXPECT_EQ(space.Lengths().shortest, k.shortest) << k.p.size();
    EXPECT_EQ(space.Lengths().median, k.median) << k.p.size();
    EXPECT_EQ(space.Lengths().longest, k.longest) << k.p.size();
  }
}

TEST(LengthLimits, CharacterCount) {
  // "a\r\nb" is 3, so CR LF counts as one character, while a lone LF and a lone CR count one each,
  // as "a\nb\rc" gives 5.
  const std::pair<std::string, std::uint32_t> table[] = {
      {"", 0}, {"abc", 3}, {u8"标题", 2}, {u8"🔥a", 2}, {"a\r\nb", 3}, {"a\nb\rc", 5}, {u8"，", 1},
      // Code points, as the help and the README say: an emoji built of several counts each.
      {u8"\u2764\uFE0F", 2},                          // ❤️
      {u8"\U0001F44D\U0001F3FB", 2},                  // 👍🏻
      {u8"\U0001F1E8\U0001F1F3", 2},                  // 🇨🇳
      {u8"\U0001F468\u200D\U0001F469\u200D\U0001F467", 5},  // 👨‍👩‍👧
  };
  // The text itself is printed on failure, next to the wanted count.
  for (const auto& [text, want] : table) EXPECT_EQ(CharacterCount(text), want) << text;
}

// Every fitting choice is numbered once, whichever way the numbering goes, and drawn as
// often as any other.
TEST(FittingChoices, NumbersEveryFittingChoiceOnce) {
  // Lengths are given directly; the repeated 1s and 5s make equal lengths at different positions,
  // which must still be different choices.
  const std::vector<std::uint32_t> a = {3, 1, 4, 1, 5}, b = {9, 2, 6}, c = {5, 3, 5, 8};
  // The 1 passed with these to FittingChoices matches the +1 the checks below add to every sum.
  const std::vector<std::uint32_t>* lengths[3] = {&a, &b, &c};
  // Sums run from 1 + 2 + 3 + 1 = 7 to 5 + 9 + 8 + 1 = 23, so a min of 100 fits nothing and tests
  // an empty count, and a min of 20 fits few.
  for (const LengthLimits limits :
       {LengthLimits{}, LengthLimits{10, 14}, LengthLimits{0, 8}, LengthLimits{20, std::nullopt},
        LengthLimits{100, std::nullopt}}) {
    // Two block bounds, so both ways the numbering can go are checked against the same brute-force
    // count.
    for (const std::size_t most_blocks : {std::size_t{1} << 20, std::size_t{0}}) {
      const FittingChoices choices(lengths, 1, limits, most_blocks);
      std::set<std::array<std::uint32_t, 3>> seen;
      // Every index below Count must give a fitting triple, and a repeat makes seen.insert fail;
      // with Count equal to the brute-force count below, the indices cover each fitting choice
      // once.
      for (std::uint64_t i = 0; i < choices.Count(); ++i) {
        std::array<std::uint32_t, 3> item{};
        choices.Choice(i, item.data());
        EXPECT_TRUE(limits.Fits(a[item[0]] + b[item[1]] + c[item[2]] + 1));
        EXPECT_TRUE(seen.insert(item).second);
      }
      std::uint64_t want = 0;
      // A bool adds as 0 or 1, so this counts the fitting triples.
      for (auto x : a)
        for (auto y : b)
          for (auto z : c) want += limits.Fits(x + y + z + 1);
      EXPECT_EQ(choices.Count(), want);
      // With fewer than two choices a chi-square test has no degrees of freedom.
      if (want < 2) continue;
      // Draw: each of them equally likely.
      std::map<std::array<std::uint32_t, 3>, double> drawn;
      Pcg32 rng = Pcg32::FromSeed(5);
      // The loop below draws want * 400 times, so each choice is expected per_choice times.
      const double per_choice = 400;
      for (std::uint64_t i = 0; i < want * 400; ++i) {
        std::array<std::uint32_t, 3> item{};
        choices.Draw(rng, item.data());
        drawn[item] += 1;
      }
      // Every fitting choice must be drawn at least once.
      EXPECT_EQ(drawn.size(), want);
      double chi = 0;
      // Pearson's statistic against the uniform count, with want - 1 degrees of freedom.
      for (const auto& [item, n] : drawn) chi += (n - per_choice) * (n - per_choice) / per_choice;
      EXPECT_LT(chi, ChiSquareCritical(static_cast<double>(want - 1)));
    }
  }
}

// A tight limit that 128 of 60 000 choices meet: each of them equally likely.
TEST(LengthLimits, EveryFittingChoiceEquallyLikely) {
  // Prefixes run 1 to 20 bytes, connectors 1 to 15, suffixes 1 to 25, all ASCII, so bytes are
  // characters; 40 × 30 × 50 = 60 000 choices.
  Lines p, c, s;
  for (int i = 0; i < 40; ++i) p.push_back(std::string(1 + i % 20, 'p'));
  for (int i = 0; i < 30; ++i) c.push_back(std::string(1 + i % 15, 'c'));
  for (int i = 0; i < 50; ++i) s.push_back(std::string(1 + i % 25, 's'));
  // The shortest choice is 1 + 1 + 1 + 2 = 5, so only lengths 7 and 8 pass.
  const LengthLimits limits{7, 8};
  // "，" is one character though three bytes in UTF-8; the check below adds 2 for it rather than
  // its byte size.
  const HeadlineSpace space(p, c, s, u8"，", limits);
  const std::uint64_t fitting = space.Lengths().fitting_choices;
  // Over 100 fitting choices for the test, yet fewer than one choice in 50 fitting, so the limit
  // is sparse.
  ASSERT_GT(fitting, 100u);
  ASSERT_LT(fitting * 50, space.Lengths().choices);
  std::map<std::array<std::uint32_t, 3>, double> seen;
  Pcg32 rng = Pcg32::FromSeed(7);
  const double per_choice = 200;
  // About 200 draws per fitting choice.
  const auto draws = static_cast<std::uint64_t>(per_choice * static_cast<double>(fitting));
  for (std::uint64_t i = 0; i < draws; ++i) {
    const LineTriple t = space.PickChoice(rng);
    // ASSERT ends the test at the first draw outside the limits.
    ASSERT_TRUE(limits.Fits(p[t.prefix].size() + c[t.connector].size() + s[t.suffix].size() + 2));
    seen[{t.prefix, t.connector, t.suffix}] += 1;
  }
  EXPECT_EQ(seen.size(), fitting);
  double chi = 0;
  for (const auto& [choice, n] : seen) chi += (n - per_choice) * (n - per_choice) / per_choice;
  EXPECT_LT(chi, ChiSquareCritical(static_cast<double>(fitting - 1)));
}

// Limits every choice meets change nothing: the same draws as a batch without limits.
TEST(LengthLimits, LimitsThatCutNothingKeepThePlainDraws) {
  // Lengths run from 1 + 1 + 1 + 2 = 5 to 3 + 2 + 3 + 2 = 10, so the limits 5 to 10 below cut
  // nothing.
  const Lines p = {"a", "bb", "ccc"}, c = {"d", "ee"}, s = {"f", "g", "hh", "iii"};
  const HeadlineSpace plain(p, c, s), loose(p, c, s, ",", LengthLimits{5, 10});
  // Equal seeds: any difference in the picks comes from the limits alone.
  Pcg32 x = Pcg32::FromSeed(3), y = Pcg32::FromSeed(3);
  for (int i = 0; i < 100; ++i) {
    const LineTriple a = plain.PickChoice(x), b = loose.PickChoice(y);
    EXPECT_EQ(std::tie(a.prefix, a.connector, a.suffix), std::tie(b.prefix, b.connector, b.suffix));
  }
}

// Picks without repeats within limits: every fitting text once when all are asked for; a
// few of many all distinct and fitting; on the counted paths and on the bounded fallback.
TEST(LengthLimits, DistinctPicksMatchBruteForce) {
  for (const LimitCase& k : Cases()) {
    const Brute all = Enumerate(k.p, k.c, k.s, k.sep, {});
    // Halfway between shortest and longest, rounded down; both limits below include mid, so the
    // two halves share the middle length.
    const std::uint32_t mid = (all.histogram.begin()->first + all.histogram.rbegin()->first) / 2;
    for (const LengthLimits limits : {LengthLimits{0, mid}, LengthLimits{mid, std::nullopt}}) {
      const Brute b = Enumerate(k.p, k.c, k.s, k.sep, limits);
      // Hashed and cut with the usual work budget, then a budget of 0, the one place a pick may
      // give up.
      for (const auto& [work, most_hashed] :
           {std::pair(HeadlineSpace::kWorkLimit, HeadlineSpace::kMostHashed),
            std::pair(HeadlineSpace::kWorkLimit, std::size_t{0}),
            std::pair(std::uint64_t{0}, std::size_t{0})}) {
        const HeadlineSpace space(Part(k.p), Part(k.c), Part(k.s), k.sep, limits, work,
                                  most_hashed);
        const std::string where = std::string(k.what) + " limit " + std::to_string(mid) +
                                  " work " + std::to_string(work) + " hashed " +
                                  std::to_string(most_hashed);
        // Five more than exist checks that all fitting texts come back and the pick ends; a third
        // checks a few of many, and is 0 when fewer than three fit.
        for (const std::uint64_t count : {b.fitting_texts.size() + 5, b.fitting_texts.size() / 3}) {
          // A fresh seed per request, so each result does not depend on the one before.
          Pcg32 rng = Pcg32::FromSeed(11);
          std::multiset<std::string> got;
          const HeadlineSpace::PickResult r =
              space.PickDistinct(count, rng, [&](const LineTriple& t) {
                got.insert(Part(k.p)[t.prefix] + k.sep + Part(k.c)[t.connector] + k.sep +
                           Part(k.s)[t.suffix]);
              });
          // A set smaller than the multiset means a text came twice.
          EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size()) << where;
          for (const std::string& text : got) EXPECT_EQ(b.fitting_texts.count(text), 1u) << where;
          if (r.end == HeadlineSpace::PickEnd::kGaveUp) continue;  // only on the fallback
          // Otherwise exactly as many as asked, or all fitting texts when fewer exist.
          EXPECT_EQ(got.size(), std::min<std::uint64_t>(count, b.fitting_texts.size())) << where;
        }
      }
    }
  }
}

// In a sparse pick within limits, each fitting text is equally likely to be the first one.
TEST(LengthLimits, FirstDistinctPickIsUniform) {
  // Commas inside lines make different triples give one text, so uniform over texts differs from
  // uniform over choices.
  const Lines p = {"a", "a,b", "ab", "abc", "a,"}, c = {"b", "b,c", "", "bcd"},
              s = {"c", "cd", "c,d", "cde", ""};
  const LengthLimits limits{5, 8};
  const Brute b = Enumerate(p, c, s, ",", limits);
  for (const std::size_t most_hashed : {HeadlineSpace::kMostHashed, std::size_t{0}}) {
    const HeadlineSpace space(p, c, s, ",", limits, HeadlineSpace::kWorkLimit, most_hashed);
    std::map<std::string, double> first;
    // About 40 first picks expected per fitting text.
    const int runs = 40 * static_cast<int>(b.fitting_texts.size());
    for (int i = 0; i < runs; ++i) {
      // A different seed per run gives independent first picks.
      Pcg32 rng = Pcg32::FromSeed(static_cast<std::uint32_t>(i));
      bool taken = false;
      // Two are asked for so the pick is the sparse kind; taken keeps only the first.
      space.PickDistinct(2, rng, [&](const LineTriple& t) {
        if (!taken) first[p[t.prefix] + "," + c[t.connector] + "," + s[t.suffix]] += 1;
        taken = true;
      });
    }
    // Every fitting text must come first at least once.
    ASSERT_EQ(first.size(), b.fitting_texts.size());
    const double want = static_cast<double>(runs) / static_cast<double>(b.fitting_texts.size());
    double chi = 0;
    for (const auto& [text, n] : first) chi += (n - want) * (n - want) / want;
    EXPECT_LT(chi, ChiSquareCritical(static_cast<double>(first.size() - 1))) << most_hashed;
  }
}

TEST(Batch, NoFitSaysShortestAndLongest) {
  // The separator here adds 2 to each sum, as the message below shows: "ab" + "c" + "d" gives 6
  // and "abcd" gives 8.
  const std::array<PhraseList, 3> lists = {PhraseList{"p", {"ab", "abcd"}}, PhraseList{"c", {"c"}},
                                           PhraseList{"s", {"d"}}};
  BatchOptions options;
  // At most 3 characters lies below the shortest, 6, so nothing fits; a min of 6 below admits
  // both.
  options.limits = {0, 3};
  const Batch batch(lists, options);
  EXPECT_FALSE(batch.AnyFits());
  EXPECT_EQ(batch.NoFitMessage(),
            "no headline is of at most 3 characters: the lists make headlines of 6 to 8 "
            "characters");
  options.limits = {6, std::nullopt};
  EXPECT_TRUE(Batch(lists, options).AnyFits());
}

TEST(Batch, SeparatorInTextAndJsonLines) {
  const std::array<PhraseList, 3> lists = {PhraseList{"p", {"a"}}, PhraseList{"c", {"b"}},
                                           PhraseList{"s", {"c"}}};
  // CSV writes the parts split by commas whatever the separator; text and JSON lines use "，" in
  // the headline.
  const std::pair<OutputFormat, std::string> table[] = {
      {OutputFormat::kText, u8"a，b，c\n"},
      {OutputFormat::kCsv, "a,b,c\n"},
      {OutputFormat::kJsonl,
       u8"{\"prefix\":\"a\",\"connector\":\"b\",\"suffix\":\"c\",\"headline\":\"a，b，c\"}\n"},
  };
  for (const auto& [format, want] : table) {
    BatchOptions options;
    options.separator = u8"，";
    options.format = format;
    std::string out;
    Batch(lists, options).AppendHeadline(out, {0, 0, 0});
    EXPECT_EQ(out, want);
  }
  // A double quote as separator must come out escaped as \" inside the JSON string.
  BatchOptions quote;
  quote.separator = "\"";
  quote.format = OutputFormat::kJsonl;
  std::string out;
  Batch(lists, quote).AppendHeadline(out, {0, 0, 0});
  EXPECT_NE(out.find("\"headline\":\"a\\\"b\\\"c\""), std::string::npos) << out;
}

// Each row against brute force: the rows run from the shortest length to the longest, one
// after the other, whatever the limits (also when the first row would start below 0); a row
// shows "#" when it holds a kept length and "-" when it holds a cut one, however small the part.
TEST(Histogram, RowsAgreeWithBruteForce) {
  // Lengths 0 to 59 and 0, 7, …, 56.
  Lines sixty, sevens;
  for (int i = 0; i < 60; ++i) sixty.push_back(std::string(i, 'y'));
  for (int i = 0; i < 60; i += 7) sevens.push_back(std::string(i, 'z'));
  // "a", "" and 100 characters, so rows must span 0 to 102 with a gap in the middle.
  const Lines wide = {"a", "", std::string(100, 'x')};
  const struct {
    const char* what;
    Lines p, c, s;
    std::string sep;
    LengthLimits limits;
  } cases[] = {
      {"first row below 0", wide, {}, {}, ",", {0, 3}},
      {"first row below 0, lower limit", wide, {}, {}, "", {7, std::nullopt}},
      {"a third of a row cut", sixty, {}, {}, "", {31, 59}},
      {"both limits cut rows", sixty, sevens, sevens, "", {31, 59}},
      {"no limits", sixty, sevens, {}, ",", {}},
  };
  for (const auto& k : cases) {
    const Brute b = Enumerate(k.p, k.c, k.s, k.sep, k.limits);
    const HeadlineSpace space(Part(k.p), Part(k.c), Part(k.s), k.sep, k.limits);
    std::istringstream in(LengthHistogram(space.Lengths(), k.limits, "\n"));
    std::string row;
    std::getline(in, row);  // the heading
    // Rows must start at the shortest length and follow on without gaps.
    std::uint64_t next = b.histogram.begin()->first;
    int rows = 0;
    while (std::getline(in, row)) {
      ++rows;
      std::istringstream fields(row);
      std::string label, share, bar;
      // Each row is a label, a share and a bar, parted by blanks.
      fields >> label >> share >> bar;
      // A label is one length or "first-last"; the search starts after the first digit.
      const std::size_t dash = label.find('-', 1);
      const std::uint64_t first = std::stoull(label.substr(0, dash));
      const std::uint64_t last = dash == std::string::npos ? first : std::stoull(label.substr(dash + 1));
      // A row starts right after the previous row's last length.
      ASSERT_EQ(first, next) << k.what << ": " << row;
      ASSERT_LE(first, last) << k.what << ": " << row;
      next = last + 1;
      // Brute-force triples whose length falls in the row, and how many of those the limits keep.
      std::uint64_t choices = 0, kept = 0;
      for (std::uint64_t n = first; n <= last; ++n) {
        const auto it = b.histogram.find(static_cast<std::uint32_t>(n));
        if (it == b.histogram.end()) continue;
        choices += it->second;
        if (k.limits.Fits(n)) kept += it->second;
      }
      // The row's share of all choices, fitting or not.
      const double percent = 100.0 * static_cast<double>(choices) / static_cast<double>(b.choices);
      // A nonzero share under 0.05% would show as 0.0%, so it is written "<0.1%"; likewise
      // ">99.9%" for 99.95% or more that is not all.
      if (share == "<0.1%") {
        EXPECT_TRUE(percent > 0 && percent < 0.05) << k.what << ": " << row;
      } else if (share == ">99.9%") {
        EXPECT_TRUE(percent >= 99.95 && percent < 100) << k.what << ": " << row;
      } else {
        // Otherwise one decimal within 0.05, and a shown 0 only for an empty row.
        EXPECT_NEAR(std::stod(share), percent, 0.05) << k.what << ": " << row;
        EXPECT_EQ(std::stod(share) == 0, choices == 0) << k.what << ": " << row;
      }
      // "#" exactly when the row keeps some length, "-" exactly when it cuts some, however few
      // choices that is.
      EXPECT_EQ(bar.find('#') != std::string::npos, kept > 0) << k.what << ": " << row;
      EXPECT_EQ(bar.find('-') != std::string::npos, kept < choices) << k.what << ": " << row;
    }
    // The last row ends at the longest length.
    EXPECT_EQ(next, b.histogram.rbegin()->first + 1u) << k.what;
    EXPECT_LE(rows, 24) << k.what;
  }
}

// A share is never shown as none or as all when it is neither.
TEST(Batch, StatsSharesAreNeverRoundedToNoneOrAll) {
  // 3000 choices of length 1 + 1 + 1 + 2 = 5 and one of 204.
  PhraseList p{"p", Lines(3000, "p")};
  p.lines.push_back(std::string(200, 'q'));
  const std::array<PhraseList, 3> lists = {p, PhraseList{"c", {"c"}}, PhraseList{"s", {"s"}}};
  // 1 of 3001 is 0.033%, shown as "<0.1%"; 3000 of 3001 is 99.967%, shown as ">99.9%" rather than
  // 100.0%; a max of 300 keeps all.
  const std::pair<LengthLimits, std::string> table[] = {
      {{150, std::nullopt}, "choices of at least 150 characters: 1 (<0.1%)\n"},
      {{0, 150}, "choices of at most 150 characters: 3000 (>99.9%)\n"},
      {{0, 300}, "choices of at most 300 characters: 3001 (100.0%)\n"},
  };
  for (const auto& [limits, want] : table) {
    BatchOptions options;
    options.limits = limits;
    const std::string stats = Batch(lists, options).StatsText("\n");
    EXPECT_NE(stats.find(want), std::string::npos) << stats;
  }
}

// What --unique and --stats tell apart is the text the format writes: the text format writes a
// line break inside a phrase as one space, so "甲<LF>乙", "甲 乙", "甲<CR>乙" and "甲<CR><LF>乙"
// make one text there; csv and jsonl keep the line breaks, and four texts.
TEST(Batch, DistinctAsTheFormatWritesTheText) {
  // Each of the first four prefixes is 3 characters (CR LF counts as one), so with "c", "s" and
  // two separators they make 7; "0123456789" makes 14.
  const std::array<PhraseList, 3> lists = {
      PhraseList{"p", {u8"甲\n乙", u8"甲 乙", u8"甲\r乙", u8"甲\r\n乙", "0123456789"}},
      PhraseList{"c", {"c"}}, PhraseList{"s", {"s"}}};
  const std::pair<OutputFormat, std::uint64_t> table[] = {
      {OutputFormat::kText, 1}, {OutputFormat::kCsv, 4}, {OutputFormat::kJsonl, 4}};
  for (const auto& [format, short_ones] : table) {
    // The texts of 7 characters, and the one of 14 when the limit does not cut it.
    for (const LengthLimits limits : {LengthLimits{}, LengthLimits{0, 7}, LengthLimits{7, 13}}) {
      // The 14-character text counts only when no limit is set; both limits here cut it.
      const std::uint64_t want = short_ones + (limits.Limits() ? 0 : 1);
      BatchOptions options;
      options.format = format;
      options.limits = limits;
      const Batch batch(lists, options);
      // Survey() takes its default batch size here; only fitting is checked.
      EXPECT_EQ(batch.Space().Survey().fitting, want);
      Pcg32 rng = Pcg32::FromSeed(1);
      std::set<std::string> written;
      // Ten is more than exist, so every distinct fitting text is emitted.
      const auto picked = batch.PickDistinct(10, rng, [&](const LineTriple& t) {
        std::string line;
        batch.AppendHeadline(line, t);
        EXPECT_TRUE(written.insert(line).second) << line;
      });
      EXPECT_EQ(picked.emitted, want);
    }
  }
}

TEST(Histogram, FitsEightyColumnsAndMarksTheLimits) {
  // Lengths run from 1 + 1 + 1 + 2 = 5 to 60 + 7 + 25 + 2 = 94, far more lengths than rows, so
  // rows group several lengths.
  Lines p, c, s;
  for (int i = 0; i < 60; ++i) p.push_back(std::string(1 + i, 'p'));
  for (int i = 0; i < 7; ++i) c.push_back(std::string(1 + i, 'c'));
  for (int i = 0; i < 9; ++i) s.push_back(std::string(1 + 3 * i, 's'));
  for (const LengthLimits limits : {LengthLimits{}, LengthLimits{20, 40}}) {
    const HeadlineSpace space(p, c, s, ",", limits);
    const std::string text = LengthHistogram(space.Lengths(), limits, "\n");
    std::istringstream in(text);
    std::string row;
    std::getline(in, row);  // the heading
    double shares = 0;
    int rows = 0, cut_rows = 0;
    while (std::getline(in, row)) {
      ++rows;
      // 79 characters, plus the line break, fit 80 columns.
      EXPECT_LE(row.size(), 79u) << row;
      std::istringstream fields(row);
      std::string label, share;
      fields >> label >> share;
      // Shares shown as "<0.1%" add nothing; the others parse as numbers up to the '%'.
      if (share[0] != '<') shares += std::stod(share);
      // Counts rows with a '-' after the label that do not end at their share.
      if (row.find('-', label.size() + 1) != std::string::npos && row.back() != '%') ++cut_rows;
      if (limits.Limits()) continue;
      EXPECT_EQ(row.find(" -"), std::string::npos) << "nothing is cut without limits: " << row;
    }
    EXPECT_LE(rows, 24);
    EXPECT_GE(rows, 20);
    // Each shown share is rounded, so the sum may stray 0.05 per row from 100.
    EXPECT_NEAR(shares, 100, 0.05 * rows);
    // Limits of 20 to 40 within 5 to 94 cut lengths on both sides, so some row must show a cut.
    if (limits.Limits()) {
      EXPECT_GT(cut_rows, 0);
    }
  }
}

}  // namespace
}  // namespace quillora

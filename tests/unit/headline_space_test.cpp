// The distinct headlines of three lists, checked against brute force, and picking them without
// repeats: every text once, each equally likely in each place, on every path the picking takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "batch/headline_space.h"
#include "batch/pcg32.h"
#include "tests/unit/sampling.h"

namespace quillora {
namespace {

using testing::ChiSquareCritical;
using testing::Part;

using Lines = std::vector<std::string>;

std::string Join(const Lines& p, const Lines& c, const Lines& s, const LineTriple& t) {
  return Part(p)[t.prefix] + "," + Part(c)[t.connector] + "," + Part(s)[t.suffix];
}

// Brute force: each text and its chance when every line is picked uniformly.
std::map<std::string, double> Chances(const Lines& p, const Lines& c, const Lines& s) {
  std::map<std::string, double> chance;
  const double all = static_cast<double>(Part(p).size() * Part(c).size() * Part(s).size());
  for (const auto& a : Part(p))
    for (const auto& b : Part(c))
      for (const auto& d : Part(s)) chance[a + "," + b + "," + d] += 1 / all;
  return chance;
}

double BruteRepeats(const std::map<std::string, double>& chance, double n) {
  double distinct = 0;
  for (const auto& [text, q] : chance) distinct += 1 - std::pow(1 - q, n);
  return n - distinct;
}

struct SpaceCase {
  const char* what;
  Lines p, c, s;
};

Lines Numbered(const char* pattern, int n) {
  Lines lines;
  char buffer[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buffer, sizeof buffer, pattern, i, i);
    lines.push_back(buffer);
  }
  return lines;
}

Lines Commas(int n) {  // "a", "a,a", "a,a,a", ...
  Lines lines = {"a"};
  while (static_cast<int>(lines.size()) < n) lines.push_back(lines.back() + ",a");
  return lines;
}

const std::vector<SpaceCase>& Cases() {
  static const std::vector<SpaceCase> cases = {
      {"plain phrases", {"a", "b", "c"}, {"x", "y"}, {"1", "2", "3", "4"}},
      {"repeated and empty lines", {"a", "a", "", "b", ""}, {"x", "x"}, {"1", ""}},
      {"commas make one text from several triples", {"a", "a,b", ""}, {"b", "", "b,c"}, {"c", "b,c", ""}},
      {"only commas", {"", ",", ",,"}, {"", ",", ",,"}, {"", ",", ",,"}},
      {"one list of commas", {"p", "q"}, {"x", "x,y"}, {"y", "z"}},
      {"an empty list is one empty phrase", {}, {"a", "a,"}, {"b"}},
      {"commas that cannot move a cut", Numbered("p%d,q%d", 12), Numbered("c%d,d%d", 5), Numbered("s%d,t%d", 7)},
      {"every cut can move", Commas(9), Commas(8), Commas(7)},
      {"suffix commas only", {"a", "b"}, {"x"}, {"1,2", "1", "2"}},
      {"connector and suffix make one text", {"p", "q"}, {"x", "x,y"}, {"y,z", "z", "y"}},
      {"a longer prefix listed first", {"a,b", "a"}, {"c", "b"}, {"d", "c,d"}},
  };
  return cases;
}

// The two ways to walk the texts that could coincide: hashing them, and cutting them (where
// hashing would keep too many).
constexpr std::size_t kWalks[] = {HeadlineSpace::kMostHashed, 0};

TEST(HeadlineSpace, CountsAndRepeatsMatchBruteForce) {
  for (const auto& c : Cases()) {
    const auto chance = Chances(c.p, c.c, c.s);
    for (const std::size_t most_hashed : kWalks) {
      const HeadlineSpace space(c.p, c.c, c.s, ",", {}, HeadlineSpace::kWorkLimit, most_hashed);
      for (const std::uint64_t n : {1, 10, 1000}) {
        const SpaceSurvey survey = space.Survey(n);
        ASSERT_EQ(survey.distinct, chance.size()) << c.what << " most_hashed " << most_hashed;
        EXPECT_EQ(survey.at_least, chance.size());
        ASSERT_TRUE(survey.expected_repeats.has_value()) << c.what;
        EXPECT_NEAR(*survey.expected_repeats, BruteRepeats(chance, static_cast<double>(n)),
                    1e-6 * static_cast<double>(n))
            << c.what << " n=" << n << " most_hashed " << most_hashed;
      }
    }
    // Without room to walk, the bounds still hold.
    const SpaceSurvey bounded = HeadlineSpace(c.p, c.c, c.s, ",", {}, /*work_limit=*/0).Survey(10);
    EXPECT_LE(bounded.at_least, chance.size()) << c.what;
    EXPECT_GE(bounded.at_most, chance.size()) << c.what;
    if (!bounded.distinct) {
      EXPECT_FALSE(bounded.expected_repeats.has_value());
    }
  }
}

TEST(HeadlineSpace, RandomSmallListsMatchBruteForce) {
  // Phrases of one to three tokens from a two-letter alphabet: commas everywhere, cuts that
  // move in every way.
  Pcg32 rng = Pcg32::FromSeed(5);
  auto phrase = [&] {
    std::string text;
    const std::uint32_t tokens = 1 + rng.Below(3);
    for (std::uint32_t t = 0; t < tokens; ++t) {
      if (t) text += ',';
      text += "ab"[rng.Below(2)];
      if (rng.Below(3) == 0) text.pop_back();
    }
    return text;
  };
  auto list = [&] {
    Lines lines(1 + rng.Below(5));
    for (auto& l : lines) l = phrase();
    return lines;
  };
  for (int round = 0; round < 400; ++round) {
    const Lines p = list(), c = list(), s = list();
    const auto chance = Chances(p, c, s);
    for (const std::size_t most_hashed : kWalks) {
      const SpaceSurvey survey =
          HeadlineSpace(p, c, s, ",", {}, HeadlineSpace::kWorkLimit, most_hashed).Survey(20);
      ASSERT_EQ(survey.distinct, chance.size()) << "round " << round << " " << most_hashed;
      ASSERT_NEAR(*survey.expected_repeats, BruteRepeats(chance, 20), 1e-9) << "round " << round;
    }
  }
}

TEST(HeadlineSpace, ManyCommaPhrasesStayWithinTheWorkBound) {
  // 650 lines "a", "a,a", ... in each list: every cut can move everywhere, and 650^3 triples
  // make the texts "a" repeated 3 to 1950 times. Hashed, the 1299 joins of prefix and
  // connector meet the suffixes: counted exactly, and a few of them picked at once.
  const Lines a = Commas(650);
  const HeadlineSpace hashed(a, a, a);
  const SpaceSurvey counted = hashed.Survey(10);
  EXPECT_EQ(counted.distinct, 1948u);
  ASSERT_TRUE(counted.expected_repeats.has_value());
  Pcg32 rng = Pcg32::FromSeed(1);
  std::set<std::uint64_t> lengths;
  const auto picked = hashed.PickDistinct(5, rng, [&](const LineTriple& t) {
    lengths.insert(a[t.prefix].size() + a[t.connector].size() + a[t.suffix].size());
  });
  EXPECT_EQ(picked.emitted, 5u);
  EXPECT_EQ(lengths.size(), 5u);  // texts of one letter differ by their length alone
  // Cut instead, the walk stops at its bound and says what it knows instead of taking hours:
  // at least a text for each length.
  const SpaceSurvey survey = HeadlineSpace(a, a, a, ",", {}, HeadlineSpace::kWorkLimit, 0).Survey(10);
  EXPECT_FALSE(survey.distinct.has_value());
  EXPECT_FALSE(survey.expected_repeats.has_value());
  EXPECT_EQ(survey.at_least, 1948u);
  EXPECT_GE(survey.at_most, 1948u);
  // With room for the walk, a smaller list of the same kind is counted exactly.
  const Lines b = Commas(40);
  EXPECT_EQ(HeadlineSpace(b, b, b, ",", {}, HeadlineSpace::kWorkLimit, 0).Survey().distinct, 118u);
}

// Texts are found by a hash of their bytes, and two different texts can share one: a
// Thue-Morse text of 2048 letters and its complement do for every odd base mod 2^64. Such
// texts stay two, whichever way the walk goes.
TEST(HeadlineSpace, TextsThatShareAHashStayApart) {
  std::string morse, complement;
  for (int i = 0; i < 2048; ++i) {
    const bool odd = std::bitset<16>(static_cast<unsigned>(i)).count() % 2;
    morse += odd ? 'b' : 'a';
    complement += odd ? 'a' : 'b';
  }
  const Lines p = {"x", "x," + morse, "x," + complement}, c = {"y", "y," + morse}, s = {"z"};
  const auto chance = Chances(p, c, s);
  ASSERT_EQ(chance.size(), 6u);
  for (const std::size_t most_hashed : kWalks) {
    const HeadlineSpace space(p, c, s, ",", {}, HeadlineSpace::kWorkLimit, most_hashed);
    EXPECT_EQ(space.Survey().distinct, 6u) << most_hashed;
    Pcg32 rng = Pcg32::FromSeed(3);
    std::set<std::string> got;
    space.PickDistinct(10, rng, [&](const LineTriple& t) { got.insert(Join(p, c, s, t)); });
    EXPECT_EQ(got.size(), 6u) << most_hashed;
  }
}

// Hashed or cut, the walk lists the texts in the same order, each by the same choice of
// phrases: a batch that asks for every text gives the same headlines either way.
TEST(HeadlineSpace, BothWalksGiveTheSameShuffle) {
  for (const auto& c : Cases()) {
    std::vector<std::string> got[2];
    for (int walk = 0; walk < 2; ++walk) {
      const HeadlineSpace space(c.p, c.c, c.s, ",", {}, HeadlineSpace::kWorkLimit, kWalks[walk]);
      Pcg32 rng = Pcg32::FromSeed(21);
      space.PickDistinct(*space.Survey().distinct, rng, [&](const LineTriple& t) {
        got[walk].push_back(std::to_string(t.prefix) + "/" + std::to_string(t.connector) + "/" +
                            std::to_string(t.suffix));
      });
    }
    EXPECT_EQ(got[0], got[1]) << c.what;
  }
}

struct PickCase {
  const char* what;
  Lines p, c, s;
  std::uint64_t count;
  std::uint64_t work_limit;
  std::size_t most_hashed = HeadlineSpace::kMostHashed;
};

TEST(HeadlineSpace, PicksEveryDistinctTextOnceAndNoMore) {
  for (const auto& c : Cases()) {
    const auto all = Chances(c.p, c.c, c.s);
    for (const auto& [limit, most_hashed] :
         {std::pair(HeadlineSpace::kWorkLimit, HeadlineSpace::kMostHashed),
          std::pair(HeadlineSpace::kWorkLimit, std::size_t{0}),
          std::pair(std::uint64_t{0}, std::size_t{0})}) {
      const HeadlineSpace space(c.p, c.c, c.s, ",", {}, limit, most_hashed);
      for (const std::uint64_t count : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{all.size()},
                                        std::uint64_t{all.size() + 5}}) {
        Pcg32 rng = Pcg32::FromSeed(7);
        std::vector<std::string> got;
        const auto picked = space.PickDistinct(
            count, rng, [&](const LineTriple& t) { got.push_back(Join(c.p, c.c, c.s, t)); });
        const std::set<std::string> unique(got.begin(), got.end());
        EXPECT_EQ(unique.size(), got.size()) << c.what << ": a text came twice";
        for (const auto& text : got) EXPECT_TRUE(all.count(text)) << text;
        EXPECT_EQ(picked.emitted, got.size());
        if (picked.distinct) {
          EXPECT_EQ(*picked.distinct, all.size()) << c.what;
          EXPECT_EQ(got.size(), std::min<std::uint64_t>(count, all.size())) << c.what;
          EXPECT_EQ(picked.end, count > all.size() ? HeadlineSpace::PickEnd::kAllThereAre
                                                   : HeadlineSpace::PickEnd::kCount);
        } else if (picked.end != HeadlineSpace::PickEnd::kGaveUp) {
          EXPECT_EQ(got.size(), count) << c.what << " (drawing)";
        } else {
          // Drawing without a count gives up at its bound, never with all of them found.
          EXPECT_LT(got.size(), count) << c.what;
        }
      }
    }
  }
}

TEST(HeadlineSpace, EachDistinctTextIsEquallyLikelyInEachPlace) {
  // Every way the picking goes: most texts asked for (a shuffle), a few of many (drawing with
  // the count known), and drawing without a count; with and without texts that several
  // triples make ("a" + "b,c" and "a,b" + "c" must not be twice as likely).
  const Lines abcd = {"a", "b", "c", "d"}, one = {"x"};
  const Lines p = {"a", "a,b"}, c = {"b,c", "c", "d"}, s = {"e"};
  const PickCase cases[] = {
      {"shuffle, 2 of 4", abcd, one, one, 2, HeadlineSpace::kWorkLimit},
      {"shuffle, 4 of 4", abcd, one, one, 4, HeadlineSpace::kWorkLimit},
      {"drawing, 1 of 4", abcd, one, one, 1, HeadlineSpace::kWorkLimit},
      {"drawing, 2 of 12", {"a", "b", "c", "d"}, {"x", "y", "z"}, one, 2, HeadlineSpace::kWorkLimit},
      {"commas, shuffle", p, c, s, 3, HeadlineSpace::kWorkLimit},
      {"commas, drawing", p, c, s, 2, HeadlineSpace::kWorkLimit},
      {"commas, drawing, cut", p, c, s, 2, HeadlineSpace::kWorkLimit, 0},
      {"connector commas, drawing", {"p", "q"}, {"x", "x,y"}, {"y,z", "z", "y"}, 2,
       HeadlineSpace::kWorkLimit},
      {"commas, not counted", p, c, s, 2, 0, 0},
  };
  for (const auto& pc : cases) {
    const auto all = Chances(pc.p, pc.c, pc.s);
    const HeadlineSpace space(pc.p, pc.c, pc.s, ",", {}, pc.work_limit, pc.most_hashed);
    std::vector<std::map<std::string, double>> at(pc.count);
    const int runs = 20000;
    Pcg32 rng = Pcg32::FromSeed(99);
    for (int i = 0; i < runs; ++i) {
      std::size_t place = 0;
      space.PickDistinct(pc.count, rng, [&](const LineTriple& t) {
        at[place++][Join(pc.p, pc.c, pc.s, t)] += 1;
      });
      ASSERT_EQ(place, pc.count) << pc.what;
    }
    for (std::size_t place = 0; place < pc.count; ++place) {
      double chi = 0;
      const double expected = static_cast<double>(runs) / all.size();
      for (const auto& [text, q] : all) {
        const double o = at[place].count(text) ? at[place][text] : 0;
        chi += (o - expected) * (o - expected) / expected;
      }
      EXPECT_LT(chi, ChiSquareCritical(static_cast<double>(all.size() - 1)))
          << pc.what << ", place " << place;
    }
  }
}

TEST(Pcg32, BoundedDrawHasNoMultiplyBias) {
  // Multiply-and-shift without the rejection step maps two 32-bit values onto every value that
  // is a multiple of 3 below 3 * 2^30, and one onto the others: they would come half the time.
  Pcg32 rng = Pcg32::FromSeed(11);
  const int draws = 30000;
  int multiples = 0;
  for (int i = 0; i < draws; ++i) multiples += rng.Below(3u << 30) % 3 == 0;
  const double want = draws / 3.0, sd = std::sqrt(draws * (1 / 3.0) * (2 / 3.0));
  EXPECT_NEAR(multiples, want, 5 * sd);
}

}  // namespace
}  // namespace quillora

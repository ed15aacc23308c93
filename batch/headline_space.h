// What three phrase lists can make: their distinct phrases, the distinct headline texts, the
// lengths of the headlines, the repeats to expect, and picking headlines, within length limits,
// with or without repeats.
//
// A headline is prefix, separator, connector, separator, suffix. Lines that repeat in a list
// count once. A text can come from several triples of phrases only when the separator occurs
// where the cut between two parts could move: inside a prefix whose part before it is a prefix
// too, or a prefix that begins another prefix followed by the separator, and the same for
// connectors (an empty separator occurs everywhere). Triples whose prefix and connector are
// free of both ("fixed" below) each make their own text and are counted in closed form,
// whatever their suffix holds. Only the triples with a prefix or a connector that could move
// ("moving") are walked, within a bound on the work; of the triples that make one text, the
// canonical one (the shortest prefix, then the shortest connector) counts.
//
// Limits never draw and throw away: the choices are grouped by the lengths of their phrases,
// which makes the fitting ones countable and numbered, so one uniform number picks one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/fitting.h"
#include "batch/lengths.h"
#include "batch/pcg32.h"

namespace quillora {

// Three line numbers (0-based) into the prefix, connector and suffix lists.
struct LineTriple {
  std::uint32_t prefix, connector, suffix;
};

// What --stats reports of one list.
struct ListFigures {
  std::size_t lines = 0;
  std::size_t distinct = 0;
  std::size_t empty_lines = 0;
  std::size_t repeated_lines = 0;  // lines equal to an earlier line
};

// The distinct headlines, counted or bounded.
struct SpaceSurvey {
  // Exact, when the walk fitted in its bound and the count is below 2^63.
  std::optional<std::uint64_t> distinct;
  // Bounds that always hold (equal to `distinct` when it is known); at_most saturates at 2^63.
  std::uint64_t at_least = 0, at_most = 0;
  // The same for the distinct headlines that fit the limits (all of them without limits).
  std::optional<std::uint64_t> fitting;
  std::uint64_t fitting_at_least = 0, fitting_at_most = 0;
  // Expected repeated headlines in a batch picked choice by choice within the limits (the
  // batch size asked for); nothing when the walk did not fit in its bound.
  std::optional<double> expected_repeats;
};

// The lengths of the headlines over all choices of lines (what a batch without --unique
// draws from when there are no limits).
struct LengthFigures {
  std::uint64_t choices = 0;          // all choices of lines
  std::uint64_t fitting_choices = 0;  // the ones within the limits
  bool too_many = false;              // 2^64 choices or more: the counts above are not exact
  std::uint32_t shortest = 0, median = 0, longest = 0;
  // (length, choices of that length) for every length that occurs, shortest first.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> histogram;
};

class HeadlineSpace {
 public:
  // The lists must outlive the space. An empty list takes part as one empty phrase (line 0),
  // as in the window. `work_limit` bounds the walk over triples that could coincide, in units
  // of about one byte hashed or one table look-up; `most_hashed` the texts the hashed walk may
  // keep (0: the texts are cut, never hashed).
  HeadlineSpace(const std::vector<std::string>& prefixes,
                const std::vector<std::string>& connectors,
                const std::vector<std::string>& suffixes, std::string_view separator = ",",
                LengthLimits limits = {}, std::uint64_t work_limit = kWorkLimit,
                std::size_t most_hashed = kMostHashed);
  ~HeadlineSpace();
  HeadlineSpace(const HeadlineSpace&) = delete;
  HeadlineSpace& operator=(const HeadlineSpace&) = delete;

  const LengthFigures& Lengths() const { return lengths_; }

  // One choice of lines whose headline fits, each equally likely: one draw below the number of
  // fitting choices. Without limits, or when every choice fits, the three draws of a plain
  // batch (prefix, connector, suffix; none for a list of one line). Needs Lengths().too_many
  // to be false when limits cut.
  LineTriple PickChoice(Pcg32& rng) const {
    if (limits_cut_) return PickFittingChoice(rng);
    LineTriple t{0, 0, 0};
    if (p_lines_ > 1) t.prefix = rng.Below(p_lines_);
    if (c_lines_ > 1) t.connector = rng.Below(c_lines_);
    if (s_lines_ > 1) t.suffix = rng.Below(s_lines_);
    return t;
  }
  bool LimitsCut() const { return limits_cut_; }

  static ListFigures Figures(const std::vector<std::string>& lines);

  // The distinct headlines; the expected repeats in a batch of `batch` (picked line by line
  // uniformly) when `batch` is given. One walk over the triples that could coincide; without
  // `batch` the walk is done once and kept.
  SpaceSurvey Survey(std::optional<std::uint64_t> batch = std::nullopt) const;
  std::optional<std::uint64_t> DistinctHeadlines() const { return Survey().distinct; }
  std::optional<double> ExpectedRepeats(std::uint64_t batch) const {
    return Survey(batch).expected_repeats;
  }

  enum class PickEnd {
    kCount,         // `count` headlines were handed over
    kAllThereAre,   // fewer exist: every one of them was handed over
    kGaveUp,        // the texts coincide too often to find more within the work bound
  };
  struct PickResult {
    PickEnd end = PickEnd::kCount;
    std::uint64_t emitted = 0;
    std::optional<std::uint64_t> distinct;  // when counted
  };
  // Picks min(count, distinct) distinct headline texts, each ordered set equally likely, and
  // hands each to `emit` as soon as it is drawn. Memory: at most kBytesPerPick for each
  // headline handed over (a table of the ones drawn, or of all texts when most are asked for),
  // beside what the lists take.
  PickResult PickDistinct(std::uint64_t count, Pcg32& rng,
                          const std::function<void(const LineTriple&)>& emit) const;

  static constexpr std::uint64_t kWorkLimit = std::uint64_t{1} << 28;
  static constexpr std::size_t kMostHashed = std::size_t{1} << 20;
  static constexpr int kBytesPerPick = 48;

 private:
  struct Key {
    std::string_view text;
    std::uint64_t hash;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct KeyEqual {
    bool operator()(const Key& a, const Key& b) const {
      return a.hash == b.hash && a.text == b.text;
    }
  };
  struct Distinct {
    std::vector<std::string_view> text;        // distinct phrase -> its text
    std::vector<std::uint64_t> hash;           // distinct phrase -> the hash of its text
    std::vector<std::uint32_t> length;         // distinct phrase -> its characters
    std::vector<std::uint32_t> line_length;    // line -> its characters
    std::vector<std::uint32_t> first_line;     // distinct phrase -> its first line
    std::vector<std::uint32_t> multiplicity;   // distinct phrase -> lines that hold it
    std::vector<bool> movable;                 // a cut could move through a separator in it
    std::vector<std::uint32_t> fixed, moving;  // distinct phrases by `movable`
    std::unordered_map<Key, std::uint32_t, KeyHash, KeyEqual> index;
    std::unordered_map<std::uint64_t, std::uint32_t> by_hash;  // hash -> distinct phrase
    bool hash_clash = false;  // two phrases share a hash: look up by text
    std::size_t line_count = 0;  // lines (at least 1: an empty list is one empty phrase)
    std::size_t longest = 0;
    std::uint32_t Size() const { return static_cast<std::uint32_t>(text.size()); }
  };
  class Cutter;

  static Distinct MakeDistinct(const std::vector<std::string>& lines);
  void MarkMovable(Distinct& d) const;
  void MeasureLengths();
  // The fitting choices of distinct phrases from three groups of them.
  FittingChoices Choices(const std::vector<std::uint32_t>& p, const std::vector<std::uint32_t>& c,
                         const std::vector<std::uint32_t>& s) const;
  std::uint64_t Extra() const { return 2 * std::uint64_t{separator_length_}; }
  bool Fits(std::uint32_t p, std::uint32_t c, std::uint32_t s) const {
    return limits_.Fits(std::uint64_t{p_.length[p]} + c_.length[c] + s_.length[s] + Extra());
  }
  // A survey, and how many fitting texts have a fixed prefix and a moving connector: where
  // the closed-form part ends and the moving prefixes begin when one text is drawn.
  struct Walked {
    SpaceSurvey survey;
    std::uint64_t pairs = 0;
  };
  Walked Walk(std::optional<std::uint64_t> batch) const;
  LineTriple PickFittingChoice(Pcg32& rng) const {
    std::uint32_t item[3];
    line_choices_.Draw(rng, item);
    return {item[0], item[1], item[2]};
  }
  // The fixed prefixes that fit beside connector c and suffix s: a run of fixed_by_length_.
  std::pair<const std::uint32_t*, const std::uint32_t*> FittingFixedPrefixes(std::uint32_t c,
                                                                             std::uint32_t s) const;
  PickResult PickDistinctWithinLimits(std::uint64_t count, Pcg32& rng,
                                      const std::function<void(const LineTriple&)>& emit) const;

  // Calls pair(c, s, weight) for each canonical (connector, suffix) with a moving connector
  // (the texts with any fixed prefix), and triple(p, c, s, weight) for each canonical triple
  // with a moving prefix. The weight is the line triples that make the text, per prefix line
  // for pairs; worked out only when `weights`. False when the work bound was reached first.
  bool WalkMoving(bool weights,
                  const std::function<void(std::uint32_t, std::uint32_t, double)>& pair,
                  const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t, double)>&
                      triple) const;
  bool IsCanonical(std::uint32_t p, std::uint32_t c, std::uint32_t s, Cutter& cutter,
                   std::uint64_t& work) const;

  // The canonical pairs and triples that WalkMoving visits, with their weights, found by
  // hashing the texts instead of cutting them: first each moving prefix joined with each
  // connector, then each distinct join with each suffix. Where texts coincide massively the
  // joins are few, and this takes a small part of the walk's work. In the order WalkMoving
  // visits them (pairs by connector and suffix, triples by rank). Found once and kept;
  // nothing when the work bound or the most texts it may keep would be passed.
  struct Hashed {
    std::vector<std::array<std::uint32_t, 2>> pairs;  // connector, suffix
    std::vector<double> pair_weights;
    std::vector<std::array<std::uint32_t, 3>> triples;
    std::vector<double> triple_weights;
  };
  const Hashed* HashedMoving() const;
  std::optional<Hashed> HashMoving() const;
  // Triple of distinct phrases -> its number in the whole space, and back.
  std::uint64_t Rank(std::uint32_t p, std::uint32_t c, std::uint32_t s) const;
  static void Unrank(std::uint64_t rank, std::uint64_t n_c, std::uint64_t n_s,
                     std::uint64_t& p, std::uint64_t& c, std::uint64_t& s);
  LineTriple Lines(std::uint32_t p, std::uint32_t c, std::uint32_t s) const;

  Distinct p_, c_, s_;
  std::string separator_;
  std::uint32_t separator_length_ = 0;  // characters
  LengthLimits limits_;
  LengthFigures lengths_;
  bool limits_cut_ = false;   // some choices do not fit
  std::uint32_t p_lines_ = 1, c_lines_ = 1, s_lines_ = 1;
  FittingChoices line_choices_;  // of lines, when the limits cut
  std::vector<std::uint32_t> fixed_by_length_;  // the fixed prefixes, when the limits cut
  std::uint64_t work_limit_;
  std::size_t most_hashed_;
  mutable std::optional<Walked> walked_;  // Walk(nullopt), once asked for
  mutable bool hashed_tried_ = false;
  mutable std::optional<Hashed> hashed_;
  bool triples_fit_ = false;  // every triple has a Rank below 2^63
  std::uint64_t triples_ = 0;
};

}  // namespace quillora

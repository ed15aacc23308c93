#include "batch/headline_space.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_set>
#include <utility>

#include "batch/counting.h"
#include "batch/text_hash.h"

namespace quillora {

namespace {

constexpr std::uint64_t kMaxCount = std::uint64_t{1} << 63;

// a * b, saturating at kMaxCount; `overflow` is set when it does.
std::uint64_t Times(std::uint64_t a, std::uint64_t b, bool& overflow) {
  if (a != 0 && b > kMaxCount / a) {
    overflow = true;
    return kMaxCount;
  }
  const std::uint64_t product = a * b;
  if (product >= kMaxCount) overflow = true;
  return std::min(product, kMaxCount);
}

std::uint64_t Plus(std::uint64_t a, std::uint64_t b, bool& overflow) {
  if (b >= kMaxCount - a) {
    overflow = true;
    return kMaxCount;
  }
  return a + b;
}

// 1 - (1 - q)^n without losing the small q.
double ChanceAtLeastOnce(double q, double n) {
  if (q >= 1) return n > 0 ? 1 : 0;
  return -std::expm1(n * std::log1p(-q));
}

// The most groups of phrases (three lists multiplied) the expected repeats are worked out over.
constexpr double kClassWork = 1 << 26;

// Distinct phrases grouped by (lines that hold them, length) -> phrases in the group.
std::map<std::pair<std::uint32_t, std::uint32_t>, double> ByClass(
    const std::vector<std::uint32_t>& phrases, const std::vector<std::uint32_t>& multiplicity,
    const std::vector<std::uint32_t>& length) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, double> classes;
  for (const std::uint32_t d : phrases) classes[{multiplicity[d], length[d]}] += 1;
  return classes;
}

std::vector<std::uint32_t> Numbers(std::uint32_t n) {
  std::vector<std::uint32_t> all(n);
  for (std::uint32_t i = 0; i < n; ++i) all[i] = i;
  return all;
}

// A set of ranks (below 2^63) with open addressing: 8 bytes a slot, at most half of the slots
// used, so 16 to 32 bytes a rank, and 48 for a moment while it grows.
class RankSet {
 public:
  bool Insert(std::uint64_t rank) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    if (!Place(slots_, rank)) return false;
    ++size_;
    return true;
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ULL;
    x ^= x >> 27;
    x *= 0x81DADEF4BC2DD44DULL;
    return x ^ (x >> 33);
  }
  static bool Place(std::vector<std::uint64_t>& slots, std::uint64_t rank) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(Mix(rank)) & mask;; i = (i + 1) & mask) {
      if (slots[i] == rank) return false;
      if (slots[i] == kEmpty) {
        slots[i] = rank;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<std::uint64_t> bigger(std::max<std::size_t>(1024, slots_.size() * 2), kEmpty);
    for (const std::uint64_t r : slots_) {
      if (r != kEmpty) Place(bigger, r);
    }
    slots_.swap(bigger);
  }
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

}  // namespace

std::size_t HeadlineSpace::KeyHash::operator()(const Key& k) const {
  std::uint64_t x = k.hash;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  return static_cast<std::size_t>(x);
}

// A headline text, the places where the separator occurs in it and the hashes of every start
// of it; with them, every cut of the text is a constant-time look-up. The parts that did not
// change since the last text are kept, so a walk that changes the suffix alone hashes the
// suffix alone.
class HeadlineSpace::Cutter {
 public:
  explicit Cutter(std::string_view separator) : sep_(separator) {}

  // The text a sep b sep c; `a` may be null for an empty first part.
  void Set(const Distinct* a, std::uint32_t ia, const Distinct& b, std::uint32_t ib,
           const Distinct& c, std::uint32_t ic, std::uint64_t& work) {
    const std::string_view pa = a ? a->text[ia] : std::string_view();
    const std::string_view pb = b.text[ib];
    const std::string_view pc = c.text[ic];
    std::size_t keep = 0;
    if (valid_ && a == a_ && ia == ia_) {
      keep = pa.size() + sep_.size();
      if (&b == b_ && ib == ib_) keep += pb.size() + sep_.size();
    }
    valid_ = true;
    a_ = a;
    ia_ = ia;
    b_ = &b;
    ib_ = ib;
    text_.resize(keep);
    if (keep < pa.size() + sep_.size()) {
      text_.assign(pa);
      text_ += sep_;
    }
    if (keep < pa.size() + pb.size() + 2 * sep_.size()) {
      text_ += pb;
      text_ += sep_;
    }
    text_ += pc;
    const std::size_t length = text_.size();
    while (power_.size() <= length) {
      power_.push_back(power_.empty() ? 1 : power_.back() * kHashBase);
    }
    prefix_hash_.resize(length + 1);
    prefix_hash_[0] = 0;
    for (std::size_t i = keep; i < length; ++i) {
      prefix_hash_[i + 1] = prefix_hash_[i] * kHashBase + static_cast<unsigned char>(text_[i]) + 1;
    }
    // Occurrences that end after `keep` may have changed.
    const std::size_t m = sep_.size();
    while (!at_.empty() && at_.back() + m > keep) at_.pop_back();
    const std::size_t kept_at = at_.size();
    std::size_t from = keep + 1 > m ? keep + 1 - m : 0;
    if (m == 0) {
      for (std::size_t q = at_.empty() ? 0 : at_.back() + 1; q <= length; ++q) at_.push_back(q);
    } else {
      // A plain scan: separators are short, and a phrase may hold thousands of them.
      const char first = sep_[0];
      const char* text = text_.data();
      for (std::size_t q = from; q + m <= length; ++q) {
        if (text[q] == first &&
            (m == 1 || std::memcmp(text + q + 1, sep_.data() + 1, m - 1) == 0)) {
          at_.push_back(q);
        }
      }
    }
    // A unit of work is about one table look-up: hashing a few bytes, or finding one more
    // separator.
    work += 1 + (length - keep) / 2 + (at_.size() - kept_at);
  }

  // The first occurrence at or after `pos`.
  std::size_t FirstAt(std::size_t pos) const {
    return static_cast<std::size_t>(std::lower_bound(at_.begin(), at_.end(), pos) - at_.begin());
  }

  // Calls visit() with found[0..n) set to the phrases of `lists` that make the text from
  // `from` on (`next`: the first occurrence of the separator at or after `from`), for every way
  // to cut it, earliest cuts first, until visit returns false.
  template <class Visit>
  bool Cuts(const Distinct* const* lists, int n, std::size_t from, std::size_t next,
            std::uint32_t* found, std::uint64_t& work, Visit& visit, int depth = 0) {
    const std::size_t m = sep_.size();
    const std::size_t end = text_.size();
    if (n == 1) {
      ++work;
      if (end - from > lists[0]->longest) return true;
      if (!Find(*lists[0], from, end, found[0])) return true;
      // The look-ups went by hash alone: the texts are compared once a whole cut is found.
      work += end / 16;
      for (int i = 0; i < depth; ++i) {
        const std::size_t part_end = i + 1 < depth ? starts_[i + 1] - m : from - m;
        const std::string_view part = cut_lists_[i]->text[found[i - depth]];
        if (text_.compare(starts_[i], part_end - starts_[i], part) != 0) return true;
      }
      if (text_.compare(from, std::string_view::npos, lists[0]->text[found[0]]) != 0) return true;
      return visit();
    }
    // The rest after a cut must fit the longest phrases of the lists that remain: cuts that
    // leave more are skipped without a look-up.
    std::size_t rest = static_cast<std::size_t>(n - 2) * m;
    for (int i = 1; i < n; ++i) rest += lists[i]->longest;
    const std::size_t earliest = end > rest + m ? end - rest - m : 0;
    for (std::size_t k = std::max(next, FirstAt(earliest)); k < at_.size(); ++k) {
      const std::size_t at = at_[k];
      if (at - from > lists[0]->longest) break;
      ++work;
      if (!Find(*lists[0], from, at, found[0])) continue;
      starts_[depth] = from;
      cut_lists_[depth] = lists[0];
      std::size_t after = k;
      while (after < at_.size() && at_[after] < at + m) ++after;
      if (!Cuts(lists + 1, n - 1, at + m, after, found + 1, work, visit, depth + 1)) {
        return false;
      }
    }
    return true;
  }

 private:
  // A phrase whose hash is the one of text[i, j), when the list has one (two phrases of one
  // list with one hash: then by comparing texts).
  bool Find(const Distinct& d, std::size_t i, std::size_t j, std::uint32_t& phrase) const {
    const std::uint64_t hash = prefix_hash_[j] - prefix_hash_[i] * power_[j - i];
    if (d.hash_clash) {
      const auto it = d.index.find(Key{std::string_view(text_).substr(i, j - i), hash});
      if (it == d.index.end()) return false;
      phrase = it->second;
      return true;
    }
    const auto it = d.by_hash.find(hash);
    if (it == d.by_hash.end()) return false;
    phrase = it->second;
    return true;
  }

  std::string sep_;
  std::string text_;
  std::vector<std::uint64_t> power_, prefix_hash_;
  std::vector<std::size_t> at_;  // where the separator occurs, ascending
  bool valid_ = false;
  const Distinct* a_ = nullptr;
  const Distinct* b_ = nullptr;
  std::uint32_t ia_ = 0, ib_ = 0;
  std::size_t starts_[3] = {};
  const Distinct* cut_lists_[3] = {};
};

HeadlineSpace::Distinct HeadlineSpace::MakeDistinct(const std::vector<std::string>& lines) {
  static const std::string kEmpty;
  Distinct d;
  d.line_count = std::max<std::size_t>(1, lines.size());
  d.index.reserve(lines.size());
  d.line_length.reserve(d.line_count);
  for (std::size_t i = 0; i < d.line_count; ++i) {
    const std::string_view text = lines.empty() ? std::string_view(kEmpty) : lines[i];
    const auto next = static_cast<std::uint32_t>(d.text.size());
    const auto [it, added] = d.index.emplace(Key{text, HashOf(text)}, next);
    if (added) {
      d.text.push_back(text);
      d.hash.push_back(it->first.hash);
      d.length.push_back(CharacterCount(text));
      if (!d.by_hash.emplace(it->first.hash, next).second) d.hash_clash = true;
      d.first_line.push_back(static_cast<std::uint32_t>(i));
      d.multiplicity.push_back(1);
      d.longest = std::max(d.longest, text.size());
    } else {
      ++d.multiplicity[it->second];
    }
    d.line_length.push_back(d.length[it->second]);
  }
  return d;
}

// A phrase is movable when the cut after it could move back to a separator inside it (the part
// before that separator is a phrase of the list) or forward past its end (it is the part before
// a separator of another phrase). The separator may also begin inside the phrase and end in the
// separator that follows it.
void HeadlineSpace::MarkMovable(Distinct& d) const {
  d.movable.assign(d.Size(), false);
  const std::size_t m = separator_.size();
  std::string joined;
  std::vector<std::uint64_t> hashes;
  for (std::uint32_t w = 0; w < d.Size(); ++w) {
    const std::string_view text = d.text[w];
    hashes.assign(1, 0);
    for (const char ch : text) {
      hashes.push_back(hashes.back() * kHashBase + static_cast<unsigned char>(ch) + 1);
    }
    joined.assign(text);
    joined += separator_;
    for (std::size_t q = 0; q < text.size(); ++q) {
      if (m > 0 && joined.compare(q, m, separator_) != 0) continue;
      const auto it = d.index.find(Key{text.substr(0, q), hashes[q]});
      if (it != d.index.end()) d.movable[w] = d.movable[it->second] = true;
    }
  }
  for (std::uint32_t w = 0; w < d.Size(); ++w) (d.movable[w] ? d.moving : d.fixed).push_back(w);
}

HeadlineSpace::HeadlineSpace(const std::vector<std::string>& prefixes,
                             const std::vector<std::string>& connectors,
                             const std::vector<std::string>& suffixes,
                             std::string_view separator, LengthLimits limits,
                             std::uint64_t work_limit, std::size_t most_hashed)
    : p_(MakeDistinct(prefixes)),
      c_(MakeDistinct(connectors)),
      s_(MakeDistinct(suffixes)),
      separator_(separator),
      separator_length_(CharacterCount(separator)),
      limits_(limits),
      work_limit_(work_limit),
      most_hashed_(most_hashed) {
  MarkMovable(p_);
  MarkMovable(c_);
  bool overflow = false;
  triples_ = Times(Times(p_.Size(), c_.Size(), overflow), s_.Size(), overflow);
  triples_fit_ = !overflow;
  p_lines_ = static_cast<std::uint32_t>(p_.line_count);
  c_lines_ = static_cast<std::uint32_t>(c_.line_count);
  s_lines_ = static_cast<std::uint32_t>(s_.line_count);
  MeasureLengths();
}

// Sorted (length, count) pairs of a sum of two independent lengths.
static std::vector<std::pair<std::uint32_t, std::uint64_t>> AddLengths(
    const std::vector<std::pair<std::uint32_t, std::uint64_t>>& x,
    const std::vector<std::pair<std::uint32_t, std::uint64_t>>& y, bool& overflow) {
  std::vector<std::pair<std::uint32_t, std::uint64_t>> sums;
  if (x.empty() || y.empty()) return sums;
  const std::uint64_t low = std::uint64_t{x.front().first} + y.front().first;
  const std::uint64_t high = std::uint64_t{x.back().first} + y.back().first;
  auto times = [&](std::uint64_t a, std::uint64_t b) { return CheckedTimes(a, b, overflow); };
  auto plus = [&](std::uint64_t& to, std::uint64_t v) { to = CheckedPlus(to, v, overflow); };
  if (high > 0xFFFFFFFFu) overflow = true;
  if (high - low < (std::uint64_t{1} << 22) || high - low < 4 * x.size() * y.size()) {
    std::vector<std::uint64_t> dense(high - low + 1, 0);
    for (const auto& [a, na] : x) {
      for (const auto& [b, nb] : y) plus(dense[a + b - low], times(na, nb));
    }
    for (std::size_t i = 0; i < dense.size(); ++i) {
      if (dense[i] != 0) sums.emplace_back(static_cast<std::uint32_t>(low + i), dense[i]);
    }
    return sums;
  }
  for (const auto& [a, na] : x) {
    for (const auto& [b, nb] : y) sums.emplace_back(a + b, times(na, nb));
  }
  std::sort(sums.begin(), sums.end());
  std::size_t out = 0;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    if (out > 0 && sums[out - 1].first == sums[i].first) {
      plus(sums[out - 1].second, sums[i].second);
    } else {
      sums[out++] = sums[i];
    }
  }
  sums.resize(out);
  return sums;
}

void HeadlineSpace::MeasureLengths() {
  std::vector<std::pair<std::uint32_t, std::uint64_t>> by_list[3];
  const Distinct* lists[3] = {&p_, &c_, &s_};
  for (int k = 0; k < 3; ++k) {
    std::map<std::uint32_t, std::uint64_t> counts;
    for (const std::uint32_t length : lists[k]->line_length) ++counts[length];
    by_list[k].assign(counts.begin(), counts.end());
  }
  bool overflow = false;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> sums =
      AddLengths(AddLengths(by_list[0], by_list[1], overflow), by_list[2], overflow);
  LengthFigures& f = lengths_;
  const std::uint64_t extra = Extra();
  for (auto& [length, n] : sums) {
    if (length + extra > 0xFFFFFFFFu) overflow = true;
    length = static_cast<std::uint32_t>(length + extra);
    f.choices = CheckedPlus(f.choices, n, overflow);
    if (limits_.Fits(length)) f.fitting_choices += n;
  }
  f.histogram = std::move(sums);
  f.too_many = overflow;
  f.shortest = f.histogram.front().first;
  f.longest = f.histogram.back().first;
  // The median: the shortest length that half of the choices reach (the lower median).
  std::uint64_t seen = 0;
  for (const auto& [length, n] : f.histogram) {
    seen += n;
    if (seen >= f.choices - f.choices / 2) {
      f.median = length;
      break;
    }
  }
  limits_cut_ = f.fitting_choices != f.choices;
  if (limits_cut_) {
    const std::vector<std::uint32_t>* lengths[3] = {&p_.line_length, &c_.line_length,
                                                    &s_.line_length};
    line_choices_ = FittingChoices(lengths, extra, limits_);
    fixed_by_length_ = p_.fixed;
    std::stable_sort(fixed_by_length_.begin(), fixed_by_length_.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return p_.length[x] < p_.length[y]; });
  }
}

std::pair<const std::uint32_t*, const std::uint32_t*> HeadlineSpace::FittingFixedPrefixes(
    std::uint32_t c, std::uint32_t s) const {
  const std::int64_t used =
      std::int64_t{c_.length[c]} + s_.length[s] + static_cast<std::int64_t>(Extra());
  const std::int64_t low = std::int64_t{limits_.min} - used;
  const std::int64_t high =
      limits_.max ? std::int64_t{*limits_.max} - used : std::numeric_limits<std::int64_t>::max();
  const std::uint32_t* const first = fixed_by_length_.data();
  const std::uint32_t* const last = first + fixed_by_length_.size();
  const auto begin = std::lower_bound(first, last, low, [&](std::uint32_t x, std::int64_t v) {
    return p_.length[x] < v;
  });
  const auto end = std::upper_bound(begin, last, high, [&](std::int64_t v, std::uint32_t x) {
    return v < p_.length[x];
  });
  return {begin, end};
}

FittingChoices HeadlineSpace::Choices(const std::vector<std::uint32_t>& p,
                                      const std::vector<std::uint32_t>& c,
                                      const std::vector<std::uint32_t>& s) const {
  std::vector<std::uint32_t> lengths[3];
  const std::vector<std::uint32_t>* groups[3] = {&p, &c, &s};
  const Distinct* lists[3] = {&p_, &c_, &s_};
  for (int k = 0; k < 3; ++k) {
    for (const std::uint32_t d : *groups[k]) lengths[k].push_back(lists[k]->length[d]);
  }
  const std::vector<std::uint32_t>* pointers[3] = {&lengths[0], &lengths[1], &lengths[2]};
  return FittingChoices(pointers, Extra(), limits_);
}

HeadlineSpace::~HeadlineSpace() = default;

ListFigures HeadlineSpace::Figures(const std::vector<std::string>& lines) {
  ListFigures f;
  f.lines = lines.size();
  std::unordered_set<std::string_view> seen;
  for (const std::string& line : lines) {
    if (line.empty()) ++f.empty_lines;
    if (!seen.insert(line).second) ++f.repeated_lines;
  }
  f.distinct = seen.size();
  return f;
}

bool HeadlineSpace::WalkMoving(
    bool weights, const std::function<void(std::uint32_t, std::uint32_t, double)>& pair,
    const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t, double)>& triple)
    const {
  if (const Hashed* hashed = HashedMoving()) {
    for (std::size_t i = 0; i < hashed->pairs.size(); ++i) {
      pair(hashed->pairs[i][0], hashed->pairs[i][1], hashed->pair_weights[i]);
    }
    for (std::size_t i = 0; i < hashed->triples.size(); ++i) {
      const auto& t = hashed->triples[i];
      triple(t[0], t[1], t[2], hashed->triple_weights[i]);
    }
    return true;
  }
  // Each pair and triple walked costs at least one unit: give up at once when they are more.
  bool overflow = false;
  const std::uint64_t pairs = Times(c_.moving.size(), s_.Size(), overflow);
  const std::uint64_t triples =
      Times(Times(p_.moving.size(), c_.Size(), overflow), s_.Size(), overflow);
  if (overflow || Plus(pairs, triples, overflow) > work_limit_ || overflow) return false;

  std::uint64_t work = 0;
  Cutter cutter(separator_);
  std::uint32_t found[3];
  std::uint32_t own[3];
  bool first = true, canonical = false;
  double weight = 0;
  const Distinct* lists[3] = {&p_, &c_, &s_};
  int parts = 2;
  // The first cut found is the canonical one; the others only add to the weight.
  auto visit = [&]() {
    if (first) {
      first = false;
      canonical = std::equal(found, found + parts, own + 3 - parts);
      if (!canonical || !weights) return false;
    }
    double w = 1;
    for (int i = 0; i < parts; ++i) w *= lists[3 - parts + i]->multiplicity[found[i]];
    weight += w;
    return true;
  };
  // Any fixed prefix: the cut after it cannot move, so the connector and suffix decide.
  for (const std::uint32_t c : c_.moving) {
    for (std::uint32_t s = 0; s < s_.Size(); ++s) {
      cutter.Set(nullptr, 0, c_, c, s_, s, work);
      own[1] = c;
      own[2] = s;
      first = true;
      weight = 0;
      cutter.Cuts(lists + 1, 2, separator_.size(), cutter.FirstAt(separator_.size()), found, work,
                  visit);
      if (canonical) pair(c, s, weight);
      if (work > work_limit_) return false;
    }
  }
  parts = 3;
  for (const std::uint32_t p : p_.moving) {
    for (std::uint32_t c = 0; c < c_.Size(); ++c) {
      for (std::uint32_t s = 0; s < s_.Size(); ++s) {
        cutter.Set(&p_, p, c_, c, s_, s, work);
        own[0] = p;
        own[1] = c;
        own[2] = s;
        first = true;
        weight = 0;
        cutter.Cuts(lists, 3, 0, 0, found, work, visit);
        if (canonical) triple(p, c, s, weight);
        if (work > work_limit_) return false;
      }
    }
  }
  return true;
}

bool HeadlineSpace::IsCanonical(std::uint32_t p, std::uint32_t c, std::uint32_t s,
                                Cutter& cutter, std::uint64_t& work) const {
  // Only a movable prefix or connector lets a cut move.
  if (!p_.movable[p] && !c_.movable[c]) return true;
  cutter.Set(&p_, p, c_, c, s_, s, work);
  const Distinct* lists[3] = {&p_, &c_, &s_};
  std::uint32_t found[3];
  bool canonical = false;
  auto first = [&]() {
    canonical = found[0] == p && found[1] == c && found[2] == s;
    return false;
  };
  cutter.Cuts(lists, 3, 0, 0, found, work, first);
  return canonical;
}

SpaceSurvey HeadlineSpace::Survey(std::optional<std::uint64_t> batch) const {
  if (batch) return Walk(batch).survey;
  if (!walked_) walked_ = Walk(std::nullopt);
  return walked_->survey;
}

HeadlineSpace::Walked HeadlineSpace::Walk(std::optional<std::uint64_t> batch) const {
  Walked walked;
  SpaceSurvey& out = walked.survey;
  bool overflow = false, fit_overflow = false;
  const std::uint64_t fixed = Times(Times(p_.fixed.size(), c_.fixed.size(), overflow),
                                    s_.Size(), overflow);
  std::uint64_t fixed_fit = fixed;
  if (limits_cut_) {
    const FittingChoices choices = Choices(p_.fixed, c_.fixed, Numbers(s_.Size()));
    fixed_fit = choices.TooMany() ? kMaxCount : std::min(choices.Count(), kMaxCount);
    if (choices.TooMany() || choices.Count() >= kMaxCount) fit_overflow = true;
  }
  auto fixed_prefixes_fitting = [&](std::uint32_t c, std::uint32_t s) -> std::uint64_t {
    if (!limits_cut_) return p_.fixed.size();
    const auto [begin, end] = FittingFixedPrefixes(c, s);
    return static_cast<std::uint64_t>(end - begin);
  };

  std::uint64_t pairs = 0, pairs_fit = 0, triples = 0, triples_fit = 0;
  const double n = batch ? static_cast<double>(*batch) : 0;
  // A batch draws from the fitting choices of lines.
  const double all_lines = limits_cut_ ? static_cast<double>(lengths_.fitting_choices)
                                       : static_cast<double>(p_.line_count) *
                                             static_cast<double>(c_.line_count) *
                                             static_cast<double>(s_.line_count);
  double expected_distinct = 0;
  bool expected_known = batch.has_value();
  // Phrases grouped by (lines that hold them, length): texts of one group are equally likely.
  const auto p_classes = ByClass(p_.fixed, p_.multiplicity, p_.length);
  if (batch) {
    const std::vector<std::uint32_t> all_s = Numbers(s_.Size());
    const auto c_classes = ByClass(c_.fixed, c_.multiplicity, c_.length);
    const auto s_classes = ByClass(all_s, s_.multiplicity, s_.length);
    const double work = static_cast<double>(p_classes.size()) *
                        static_cast<double>(c_classes.size()) *
                        static_cast<double>(s_classes.size());
    if (work > kClassWork) {
      expected_known = false;
    } else {
      for (const auto& [a, na] : p_classes) {
        for (const auto& [b, nb] : c_classes) {
          for (const auto& [d, nd] : s_classes) {
            if (!limits_.Fits(std::uint64_t{a.second} + b.second + d.second + Extra())) continue;
            const double q = static_cast<double>(a.first) * b.first * d.first / all_lines;
            expected_distinct += na * nb * nd * ChanceAtLeastOnce(q, n);
          }
        }
      }
    }
  }
  const bool counted =
      (p_.moving.empty() && c_.moving.empty()) ||
      WalkMoving(
          expected_known,
          [&](std::uint32_t c, std::uint32_t s, double weight) {
            ++pairs;
            pairs_fit += fixed_prefixes_fitting(c, s);
            if (!expected_known) return;
            for (const auto& [a, na] : p_classes) {
              if (!limits_.Fits(std::uint64_t{a.second} + c_.length[c] + s_.length[s] + Extra())) {
                continue;
              }
              expected_distinct += na * ChanceAtLeastOnce(a.first * weight / all_lines, n);
            }
          },
          [&](std::uint32_t p, std::uint32_t c, std::uint32_t s, double weight) {
            ++triples;
            if (!Fits(p, c, s)) return;
            ++triples_fit;
            if (expected_known) expected_distinct += ChanceAtLeastOnce(weight / all_lines, n);
          });
  if (counted) {
    const std::uint64_t d =
        Plus(Plus(fixed, Times(p_.fixed.size(), pairs, overflow), overflow), triples, overflow);
    out.at_least = out.at_most = d;
    if (!overflow) out.distinct = d;
    const std::uint64_t f =
        Plus(Plus(fixed_fit, pairs_fit, fit_overflow), triples_fit, fit_overflow);
    out.fitting_at_least = out.fitting_at_most = f;
    if (!fit_overflow) out.fitting = f;
    if (expected_known && lengths_.fitting_choices > 0) {
      out.expected_repeats = std::max(0.0, n - expected_distinct);
    }
    walked.pairs = pairs_fit;
  } else {
    // Texts of different lengths differ, and so do the texts that share two phrases and differ
    // in the third: bounds that hold however the separators fall.
    std::uint64_t lengths = 0, fitting_lengths = 0;
    for (const auto& [length, n] : lengths_.histogram) {
      ++lengths;
      fitting_lengths += limits_.Fits(length);
    }
    out.at_least = std::max({fixed, lengths, std::uint64_t{p_.Size()}, std::uint64_t{c_.Size()},
                             std::uint64_t{s_.Size()}});
    out.at_most = triples_;
    out.fitting_at_least = std::max(fixed_fit, fitting_lengths);
    out.fitting_at_most = triples_;
    if (limits_cut_) {
      // At most every fitting choice of distinct phrases.
      const FittingChoices all =
          Choices(Numbers(p_.Size()), Numbers(c_.Size()), Numbers(s_.Size()));
      if (!all.TooMany()) out.fitting_at_most = std::min(all.Count(), kMaxCount);
    }
  }
  return walked;
}

std::uint64_t HeadlineSpace::Rank(std::uint32_t p, std::uint32_t c, std::uint32_t s) const {
  return (std::uint64_t{p} * c_.Size() + c) * s_.Size() + s;
}

void HeadlineSpace::Unrank(std::uint64_t rank, std::uint64_t n_c, std::uint64_t n_s,
                           std::uint64_t& p, std::uint64_t& c, std::uint64_t& s) {
  s = rank % n_s;
  c = (rank / n_s) % n_c;
  p = rank / n_s / n_c;
}

LineTriple HeadlineSpace::Lines(std::uint32_t p, std::uint32_t c, std::uint32_t s) const {
  return {p_.first_line[p], c_.first_line[c], s_.first_line[s]};
}

HeadlineSpace::PickResult HeadlineSpace::PickDistinct(
    std::uint64_t count, Pcg32& rng, const std::function<void(const LineTriple&)>& emit) const {
  if (limits_cut_) return PickDistinctWithinLimits(count, rng, emit);
  PickResult result;
  if (count == 0) return result;
  const SpaceSurvey survey = Survey();
  result.distinct = survey.distinct;
  if (!triples_fit_) {
    result.end = PickEnd::kGaveUp;
    return result;
  }
  auto emit_rank = [&](std::uint64_t rank) {
    std::uint64_t p = 0, c = 0, s = 0;
    Unrank(rank, c_.Size(), s_.Size(), p, c, s);
    emit(Lines(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(c),
               static_cast<std::uint32_t>(s)));
    ++result.emitted;
  };
  Cutter cutter(separator_);
  std::uint64_t work = 0;
  RankSet seen;

  if (!survey.distinct) {
    // Not counted: draw triples, skipping the texts another triple makes and the repeats,
    // within a bound on the work.
    const std::uint64_t limit = 4 * work_limit_ + 1024 * count;
    while (result.emitted < count) {
      if (work > limit) {
        result.end = PickEnd::kGaveUp;
        return result;
      }
      ++work;
      const auto p = rng.Below(p_.Size());
      const auto c = rng.Below(c_.Size());
      const auto s = rng.Below(s_.Size());
      if (!IsCanonical(p, c, s, cutter, work)) continue;
      const std::uint64_t rank = Rank(p, c, s);
      if (seen.Insert(rank)) emit_rank(rank);
    }
    return result;
  }

  const std::uint64_t total = *survey.distinct;
  const std::uint64_t k = std::min(count, total);
  result.end = count > total ? PickEnd::kAllThereAre : PickEnd::kCount;
  // The texts fall in three parts: fixed prefix and connector (closed form), fixed prefix and
  // moving connector, moving prefix.
  const std::uint64_t n_fixed = std::uint64_t{p_.fixed.size()} * c_.fixed.size() * s_.Size();
  // The survey's walk counted the walked parts.
  const std::uint64_t n_pairs = walked_->pairs;
  if (2 * k >= total) {
    // Most texts are asked for: the first k steps of a Fisher-Yates shuffle over all of them.
    std::vector<std::uint64_t> all;
    all.reserve(total);
    for (const std::uint32_t p : p_.fixed) {
      for (const std::uint32_t c : c_.fixed) {
        for (std::uint32_t s = 0; s < s_.Size(); ++s) all.push_back(Rank(p, c, s));
      }
    }
    WalkMoving(
        false,
        [&](std::uint32_t c, std::uint32_t s, double) {
          for (const std::uint32_t p : p_.fixed) all.push_back(Rank(p, c, s));
        },
        [&](std::uint32_t p, std::uint32_t c, std::uint32_t s, double) {
          all.push_back(Rank(p, c, s));
        });
    for (std::uint64_t i = 0; i < k; ++i) {
      std::swap(all[i], all[i + rng.Below64(total - i)]);
      emit_rank(all[i]);
    }
    return result;
  }
  // A few of many: draw a text, each equally likely, and skip the ones drawn before. Inside the
  // walked parts, the texts the hashed walk listed are taken by their number; else a triple is
  // drawn until it is a canonical one, which keeps them uniform.
  const Hashed* hashed = HashedMoving();
  while (result.emitted < k) {
    const std::uint64_t i = rng.Below64(total);
    std::uint32_t p = 0, c = 0, s = 0;
    if (i < n_fixed) {
      std::uint64_t a = 0, b = 0, d = 0;
      Unrank(i, c_.fixed.size(), s_.Size(), a, b, d);
      p = p_.fixed[a];
      c = c_.fixed[b];
      s = static_cast<std::uint32_t>(d);
    } else if (hashed && i < n_fixed + n_pairs) {
      // Each listed pair with each fixed prefix.
      const std::uint64_t j = i - n_fixed;
      p = p_.fixed[j % p_.fixed.size()];
      c = hashed->pairs[j / p_.fixed.size()][0];
      s = hashed->pairs[j / p_.fixed.size()][1];
    } else if (hashed) {
      const auto& t = hashed->triples[i - n_fixed - n_pairs];
      p = t[0];
      c = t[1];
      s = t[2];
    } else if (i < n_fixed + n_pairs) {
      p = p_.fixed[rng.Below(static_cast<std::uint32_t>(p_.fixed.size()))];
      do {
        c = c_.moving[rng.Below(static_cast<std::uint32_t>(c_.moving.size()))];
        s = rng.Below(s_.Size());
      } while (!IsCanonical(p, c, s, cutter, work));
    } else {
      do {
        p = p_.moving[rng.Below(static_cast<std::uint32_t>(p_.moving.size()))];
        c = rng.Below(c_.Size());
        s = rng.Below(s_.Size());
      } while (!IsCanonical(p, c, s, cutter, work));
    }
    const std::uint64_t rank = Rank(p, c, s);
    if (seen.Insert(rank)) emit_rank(rank);
  }
  return result;
}

// As PickDistinct, among the texts that fit the limits. The three parts of the texts are the
// same; within each, the fitting choices are numbered by length (FittingChoices), so a draw
// never lands outside the limits, and the walked parts skip only the texts another triple
// makes, as without limits.
HeadlineSpace::PickResult HeadlineSpace::PickDistinctWithinLimits(
    std::uint64_t count, Pcg32& rng, const std::function<void(const LineTriple&)>& emit) const {
  PickResult result;
  if (count == 0) return result;
  const SpaceSurvey survey = Survey();
  result.distinct = survey.fitting;
  if (!triples_fit_) {
    result.end = PickEnd::kGaveUp;
    return result;
  }
  Cutter cutter(separator_);
  std::uint64_t work = 0;
  const std::uint64_t limit = 4 * work_limit_ + 1024 * count;
  RankSet seen;
  auto emit_new = [&](std::uint32_t p, std::uint32_t c, std::uint32_t s) {
    if (!seen.Insert(Rank(p, c, s))) return;
    emit(Lines(p, c, s));
    ++result.emitted;
  };
  const std::vector<std::uint32_t> all_p = Numbers(p_.Size());
  const std::vector<std::uint32_t> all_c = Numbers(c_.Size());
  const std::vector<std::uint32_t> all_s = Numbers(s_.Size());
  // A fitting choice of the phrases in `ps`, `cs` and all suffixes, drawn until its text is
  // the canonical one (each text has exactly one); false when the work bound was reached.
  auto draw_canonical = [&](const FittingChoices& choices, const std::vector<std::uint32_t>& ps,
                            const std::vector<std::uint32_t>& cs, std::uint32_t out[3]) {
    do {
      if (work > limit) return false;
      ++work;
      std::uint32_t item[3];
      choices.Choice(rng.Below64(choices.Count()), item);
      out[0] = ps[item[0]];
      out[1] = cs[item[1]];
      out[2] = item[2];
    } while (!IsCanonical(out[0], out[1], out[2], cutter, work));
    return true;
  };

  if (!survey.fitting) {
    // Not counted: draw fitting triples, skipping the texts another triple makes and the
    // repeats, within a bound on the work.
    const FittingChoices all = Choices(all_p, all_c, all_s);
    if (!all.TooMany() && all.Count() == 0) {
      result.distinct = 0;
      result.end = PickEnd::kAllThereAre;
      return result;
    }
    std::uint32_t t[3];
    while (result.emitted < count) {
      if (all.TooMany() || !draw_canonical(all, all_p, all_c, t)) {
        result.end = PickEnd::kGaveUp;
        return result;
      }
      emit_new(t[0], t[1], t[2]);
    }
    return result;
  }

  const std::uint64_t total = *survey.fitting;
  const std::uint64_t k = std::min(count, total);
  result.end = count > total ? PickEnd::kAllThereAre : PickEnd::kCount;
  if (k == 0) return result;
  const FittingChoices fixed = Choices(p_.fixed, c_.fixed, all_s);
  const FittingChoices pairs = Choices(p_.fixed, c_.moving, all_s);
  const FittingChoices moving = Choices(p_.moving, all_c, all_s);
  if (2 * k >= total) {
    // Most texts are asked for: the first k steps of a Fisher-Yates shuffle over all of them.
    std::vector<std::uint64_t> all;
    all.reserve(total);
    fixed.ForEach([&](std::uint32_t a, std::uint32_t b, std::uint32_t d) {
      all.push_back(Rank(p_.fixed[a], c_.fixed[b], d));
    });
    WalkMoving(
        false,
        [&](std::uint32_t c, std::uint32_t s, double) {
          const auto [begin, end] = FittingFixedPrefixes(c, s);
          for (auto p = begin; p != end; ++p) all.push_back(Rank(*p, c, s));
        },
        [&](std::uint32_t p, std::uint32_t c, std::uint32_t s, double) {
          if (Fits(p, c, s)) all.push_back(Rank(p, c, s));
        });
    for (std::uint64_t i = 0; i < k; ++i) {
      std::swap(all[i], all[i + rng.Below64(total - i)]);
      std::uint64_t p = 0, c = 0, s = 0;
      Unrank(all[i], c_.Size(), s_.Size(), p, c, s);
      emit(Lines(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(c),
                 static_cast<std::uint32_t>(s)));
      ++result.emitted;
    }
    return result;
  }
  // A few of many: draw a text, each equally likely, and skip the ones drawn before. The
  // survey's walk counted the walked parts. The texts the hashed walk listed are taken by their
  // number: a listed pair with each fixed prefix that fits beside it, and the listed triples
  // that fit.
  const std::uint64_t n_fixed = fixed.Count();
  const std::uint64_t n_pairs = walked_->pairs;
  const Hashed* hashed = HashedMoving();
  std::vector<std::uint64_t> pair_ends;  // listed pair -> fitting texts up to and with it
  std::vector<std::uint32_t> fitting;    // the listed triples that fit
  if (hashed) {
    std::uint64_t running = 0;
    for (const auto& [c, s] : hashed->pairs) {
      const auto [begin, end] = FittingFixedPrefixes(c, s);
      running += static_cast<std::uint64_t>(end - begin);
      pair_ends.push_back(running);
    }
    for (std::uint32_t j = 0; j < hashed->triples.size(); ++j) {
      const auto& t = hashed->triples[j];
      if (Fits(t[0], t[1], t[2])) fitting.push_back(j);
    }
  }
  while (result.emitted < k) {
    const std::uint64_t i = rng.Below64(total);
    std::uint32_t t[3];
    if (i < n_fixed) {
      fixed.Choice(i, t);
      t[0] = p_.fixed[t[0]];
      t[1] = c_.fixed[t[1]];
    } else if (hashed && i < n_fixed + n_pairs) {
      const std::uint64_t j = i - n_fixed;
      const auto pair = static_cast<std::size_t>(
          std::upper_bound(pair_ends.begin(), pair_ends.end(), j) - pair_ends.begin());
      t[1] = hashed->pairs[pair][0];
      t[2] = hashed->pairs[pair][1];
      t[0] = FittingFixedPrefixes(t[1], t[2]).first[j - (pair > 0 ? pair_ends[pair - 1] : 0)];
    } else if (hashed) {
      const auto& triple = hashed->triples[fitting[i - n_fixed - n_pairs]];
      std::copy(triple.begin(), triple.end(), t);
    } else if (!(i < n_fixed + n_pairs ? draw_canonical(pairs, p_.fixed, c_.moving, t)
                                        : draw_canonical(moving, p_.moving, all_c, t))) {
      result.end = PickEnd::kGaveUp;
      return result;
    }
    emit_new(t[0], t[1], t[2]);
  }
  return result;
}

}  // namespace quillora

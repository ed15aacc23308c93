#include "batch/headline_space.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>
#include <utility>

namespace quillora {

namespace {

constexpr std::uint64_t kMaxCount = std::uint64_t{1} << 63;
constexpr std::uint64_t kHashBase = 0x100000001B3ULL;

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

// The polynomial hash of a text (mod 2^64); HashOf(t[i, j)) also comes out of the prefix hashes
// of t, which makes every cut of a text a constant-time look-up.
std::uint64_t HashOf(std::string_view text) {
  std::uint64_t h = 0;
  for (const char ch : text) h = h * kHashBase + static_cast<unsigned char>(ch) + 1;
  return h;
}

// 1 - (1 - q)^n without losing the small q.
double ChanceAtLeastOnce(double q, double n) {
  if (q >= 1) return n > 0 ? 1 : 0;
  return -std::expm1(n * std::log1p(-q));
}

// Distinct phrases grouped by how many lines hold them: multiplicity -> phrases.
std::map<std::uint32_t, double> ByMultiplicity(const std::vector<std::uint32_t>& phrases,
                                               const std::vector<std::uint32_t>& multiplicity) {
  std::map<std::uint32_t, double> classes;
  for (const std::uint32_t d : phrases) classes[multiplicity[d]] += 1;
  return classes;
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

// A headline text, its commas and the hash of the text before each comma, put together from
// what each phrase keeps of its own commas (no byte is hashed again); with them, every cut of
// the text is a constant-time look-up.
class HeadlineSpace::Cutter {
 public:
  // The text a "," b "," c; `a` may be null for an empty first part.
  void Set(const Distinct* a, std::uint32_t ia, const Distinct& b, std::uint32_t ib,
           const Distinct& c, std::uint32_t ic, std::uint64_t& work) {
    const std::size_t length =
        (a ? a->text[ia].size() : 0) + b.text[ib].size() + c.text[ic].size() + 2;
    while (power_.size() <= length) {
      power_.push_back(power_.empty() ? 1 : power_.back() * kHashBase);
    }
    text_.clear();
    commas_.clear();
    comma_hash_.clear();
    base_ = 0;
    Add(a, ia, false);
    Add(&b, ib, false);
    Add(&c, ic, true);
    work += 1 + commas_.size() + length / 64;
  }

  // Calls visit() with found[0..n) set to the phrases of `lists` that make the text from
  // `from` on (the hash of the text before it: `from_hash`; the first comma after it: `comma`),
  // for every way to cut it, earliest cuts first, until visit returns false.
  template <class Visit>
  bool Cuts(const Distinct* const* lists, int n, std::size_t from, std::uint64_t from_hash,
            std::size_t comma, std::uint32_t* found, std::uint64_t& work, Visit& visit,
            int depth = 0) {
    if (n == 1) {
      ++work;
      if (text_.size() - from > lists[0]->longest) return true;
      if (!Find(*lists[0], from, from_hash, text_.size(), end_hash_, found[0])) return true;
      // The look-ups went by hash alone: the texts are compared once a whole cut is found.
      work += text_.size() / 16;
      for (int i = 0; i < depth; ++i) {
        const std::size_t end = i + 1 < depth ? starts_[i + 1] - 1 : from - 1;
        const std::string_view part = cut_lists_[i]->text[found[i - depth]];
        if (text_.compare(starts_[i], end - starts_[i], part) != 0) return true;
      }
      if (text_.compare(from, std::string_view::npos, lists[0]->text[found[0]]) != 0) return true;
      return visit();
    }
    // The rest after a cut must fit the longest phrases of the lists that remain: cuts that
    // leave more are skipped without a look-up.
    std::size_t rest = static_cast<std::size_t>(n - 2);
    for (int i = 1; i < n; ++i) rest += lists[i]->longest;
    const std::size_t earliest = text_.size() > rest + 1 ? text_.size() - rest - 1 : 0;
    const std::size_t start =
        std::max(comma, static_cast<std::size_t>(
                            std::lower_bound(commas_.begin(), commas_.end(), earliest) -
                            commas_.begin()));
    for (std::size_t k = start; k < commas_.size(); ++k) {
      const std::size_t at = commas_[k];
      if (at - from > lists[0]->longest) break;
      ++work;
      if (!Find(*lists[0], from, from_hash, at, comma_hash_[k], found[0])) continue;
      starts_[depth] = from;
      cut_lists_[depth] = lists[0];
      if (!Cuts(lists + 1, n - 1, at + 1, After(k), k + 1, found + 1, work, visit, depth + 1)) {
        return false;
      }
    }
    return true;
  }

  std::uint64_t After(std::size_t k) const { return comma_hash_[k] * kHashBase + (',' + 1); }

 private:
  void Add(const Distinct* d, std::uint32_t i, bool last) {
    const std::size_t offset = text_.size();
    std::size_t length = 0;
    std::uint64_t hash = 0;
    if (d) {
      text_.append(d->text[i]);
      for (std::uint32_t k = d->comma_first[i]; k < d->comma_first[i + 1]; ++k) {
        commas_.push_back(offset + d->comma_pos[k]);
        comma_hash_.push_back(base_ * power_[d->comma_pos[k]] + d->comma_hash[k]);
      }
      length = d->text[i].size();
      hash = d->hash[i];
    }
    const std::uint64_t end = base_ * power_[length] + hash;
    if (last) {
      end_hash_ = end;
      return;
    }
    commas_.push_back(text_.size());
    comma_hash_.push_back(end);
    text_ += ',';
    base_ = end * kHashBase + (',' + 1);
  }

  // A phrase whose hash is the one of text[i, j), when the list has one (two phrases of one
  // list with one hash: then by comparing texts).
  bool Find(const Distinct& d, std::size_t i, std::uint64_t hash_i, std::size_t j,
            std::uint64_t hash_j, std::uint32_t& phrase) const {
    const std::uint64_t hash = hash_j - hash_i * power_[j - i];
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

  std::string text_;
  std::vector<std::uint64_t> power_, comma_hash_;
  std::vector<std::size_t> commas_;
  std::uint64_t base_ = 0, end_hash_ = 0;
  std::size_t starts_[3] = {};
  const Distinct* cut_lists_[3] = {};
};

HeadlineSpace::Distinct HeadlineSpace::MakeDistinct(const std::vector<std::string>& lines) {
  static const std::string kEmpty;
  Distinct d;
  d.line_count = std::max<std::size_t>(1, lines.size());
  d.index.reserve(lines.size());
  for (std::size_t i = 0; i < d.line_count; ++i) {
    const std::string_view text = lines.empty() ? std::string_view(kEmpty) : lines[i];
    const auto next = static_cast<std::uint32_t>(d.text.size());
    const auto [it, added] = d.index.emplace(Key{text, HashOf(text)}, next);
    if (added) {
      d.text.push_back(text);
      d.hash.push_back(it->first.hash);
      if (!d.by_hash.emplace(it->first.hash, next).second) d.hash_clash = true;
      d.first_line.push_back(static_cast<std::uint32_t>(i));
      d.multiplicity.push_back(1);
      d.longest = std::max(d.longest, text.size());
    } else {
      ++d.multiplicity[it->second];
    }
  }
  MarkMovable(d);
  return d;
}

// A phrase is movable when the cut after it could move to one of its commas (its part before
// that comma is a phrase of the list) or past its end (it is the part before a comma of
// another phrase).
void HeadlineSpace::MarkMovable(Distinct& d) {
  d.movable.assign(d.Size(), false);
  d.comma_first.assign(1, 0);
  for (std::uint32_t w = 0; w < d.Size(); ++w) {
    const std::string_view text = d.text[w];
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] == ',') {
        d.comma_pos.push_back(static_cast<std::uint32_t>(k));
        d.comma_hash.push_back(h);
        const auto it = d.index.find(Key{text.substr(0, k), h});
        if (it != d.index.end()) d.movable[w] = d.movable[it->second] = true;
      }
      h = h * kHashBase + static_cast<unsigned char>(text[k]) + 1;
    }
    d.comma_first.push_back(static_cast<std::uint32_t>(d.comma_pos.size()));
  }
  for (std::uint32_t w = 0; w < d.Size(); ++w) (d.movable[w] ? d.moving : d.fixed).push_back(w);
}

HeadlineSpace::HeadlineSpace(const std::vector<std::string>& prefixes,
                             const std::vector<std::string>& connectors,
                             const std::vector<std::string>& suffixes,
                             std::string_view separator, LengthLimits limits,
                             std::uint64_t work_limit)
    : p_(MakeDistinct(prefixes)),
      c_(MakeDistinct(connectors)),
      s_(MakeDistinct(suffixes)),
      separator_(separator),
      limits_(limits),
      work_limit_(work_limit) {
  bool overflow = false;
  triples_ = Times(Times(p_.Size(), c_.Size(), overflow), s_.Size(), overflow);
  triples_fit_ = !overflow;
}

HeadlineSpace::~HeadlineSpace() = default;

LineTriple HeadlineSpace::PickChoice(Pcg32& rng) const {
  const auto np = static_cast<std::uint32_t>(p_.line_count);
  const auto nc = static_cast<std::uint32_t>(c_.line_count);
  const auto ns = static_cast<std::uint32_t>(s_.line_count);
  LineTriple t{0, 0, 0};
  t.prefix = np > 1 ? rng.Below(np) : 0;
  t.connector = nc > 1 ? rng.Below(nc) : 0;
  t.suffix = ns > 1 ? rng.Below(ns) : 0;
  return t;
}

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
  // Each pair and triple walked costs at least one unit: give up at once when they are more.
  bool overflow = false;
  const std::uint64_t pairs = Times(c_.moving.size(), s_.Size(), overflow);
  const std::uint64_t triples =
      Times(Times(p_.moving.size(), c_.Size(), overflow), s_.Size(), overflow);
  if (overflow || Plus(pairs, triples, overflow) > work_limit_ || overflow) return false;

  std::uint64_t work = 0;
  Cutter cutter;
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
      cutter.Cuts(lists + 1, 2, 1, cutter.After(0), 1, found, work, visit);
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
        cutter.Cuts(lists, 3, 0, 0, 0, found, work, visit);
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
  cutter.Cuts(lists, 3, 0, 0, 0, found, work, first);
  return canonical;
}

SpaceSurvey HeadlineSpace::Survey(std::optional<std::uint64_t> batch) const {
  SpaceSurvey out;
  bool overflow = false;
  const std::uint64_t fixed = Times(Times(p_.fixed.size(), c_.fixed.size(), overflow),
                                    s_.Size(), overflow);
  std::uint64_t pairs = 0, triples = 0;
  const double n = batch ? static_cast<double>(*batch) : 0;
  const double all_lines = static_cast<double>(p_.line_count) *
                           static_cast<double>(c_.line_count) *
                           static_cast<double>(s_.line_count);
  double expected_distinct = 0;
  const auto p_classes = ByMultiplicity(p_.fixed, p_.multiplicity);
  if (batch) {
    // Texts of fixed prefixes and connectors come from that one triple: group them by the
    // multiplicities of their phrases, which repeat a lot.
    std::vector<std::uint32_t> all_s(s_.Size());
    for (std::uint32_t i = 0; i < s_.Size(); ++i) all_s[i] = i;
    const auto c_classes = ByMultiplicity(c_.fixed, c_.multiplicity);
    const auto s_classes = ByMultiplicity(all_s, s_.multiplicity);
    for (const auto& [a, na] : p_classes) {
      for (const auto& [b, nb] : c_classes) {
        for (const auto& [d, nd] : s_classes) {
          const double q = static_cast<double>(a) * b * d / all_lines;
          expected_distinct += na * nb * nd * ChanceAtLeastOnce(q, n);
        }
      }
    }
  }
  const bool walked =
      (p_.moving.empty() && c_.moving.empty()) ||
      WalkMoving(
          batch.has_value(),
          [&](std::uint32_t, std::uint32_t, double weight) {
            ++pairs;
            if (!batch) return;
            for (const auto& [a, na] : p_classes) {
              expected_distinct += na * ChanceAtLeastOnce(a * weight / all_lines, n);
            }
          },
          [&](std::uint32_t, std::uint32_t, std::uint32_t, double weight) {
            ++triples;
            if (batch) expected_distinct += ChanceAtLeastOnce(weight / all_lines, n);
          });
  if (walked) {
    const std::uint64_t d =
        Plus(Plus(fixed, Times(p_.fixed.size(), pairs, overflow), overflow), triples, overflow);
    out.at_least = out.at_most = d;
    if (!overflow) out.distinct = d;
    if (batch) out.expected_repeats = std::max(0.0, n - expected_distinct);
  } else {
    out.at_least = fixed;
    out.at_most = triples_;
  }
  return out;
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
  Cutter cutter;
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
  std::uint64_t n_pairs = 0;
  std::uint64_t n_moving = 0;
  const bool dense = 2 * k >= total;
  std::vector<std::uint64_t> all;
  if (dense) {
    // Most texts are asked for: the first k steps of a Fisher-Yates shuffle over all of them.
    all.reserve(total);
    for (const std::uint32_t p : p_.fixed) {
      for (const std::uint32_t c : c_.fixed) {
        for (std::uint32_t s = 0; s < s_.Size(); ++s) all.push_back(Rank(p, c, s));
      }
    }
  }
  WalkMoving(
      false,
      [&](std::uint32_t c, std::uint32_t s, double) {
        n_pairs += p_.fixed.size();
        if (dense) {
          for (const std::uint32_t p : p_.fixed) all.push_back(Rank(p, c, s));
        }
      },
      [&](std::uint32_t p, std::uint32_t c, std::uint32_t s, double) {
        ++n_moving;
        if (dense) all.push_back(Rank(p, c, s));
      });
  if (dense) {
    for (std::uint64_t i = 0; i < k; ++i) {
      std::swap(all[i], all[i + rng.Below64(total - i)]);
      emit_rank(all[i]);
    }
    return result;
  }
  // A few of many: draw a text, each equally likely, and skip the ones drawn before. Inside the
  // walked parts a triple is drawn until it is a canonical one, which keeps them uniform.
  while (result.emitted < k) {
    const std::uint64_t i = rng.Below64(total);
    std::uint32_t p = 0, c = 0, s = 0;
    if (i < n_fixed) {
      std::uint64_t a = 0, b = 0, d = 0;
      Unrank(i, c_.fixed.size(), s_.Size(), a, b, d);
      p = p_.fixed[a];
      c = c_.fixed[b];
      s = static_cast<std::uint32_t>(d);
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

}  // namespace quillora

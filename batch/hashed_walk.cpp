// The walk over the texts that phrases holding the separator make, done by hashing the texts
// rather than cutting them (see HeadlineSpace::Hashed). Lists such as "a", "a,a", "a,a,a", ...
// make millions of triples but only a few thousand texts: joined prefix and connector first,
// they are a few thousand joins, and each join meets every suffix once.
#include <algorithm>
#include <cstring>

#include "batch/headline_space.h"
#include "batch/text_hash.h"

namespace quillora {

namespace {

// Whether two texts, each the join of its parts, are the same bytes; `compared` counts the
// bytes compared.
bool SameJoin(const std::string_view* a, int na, const std::string_view* b, int nb,
              std::uint64_t& compared) {
  int i = 0, j = 0;
  std::size_t x = 0, y = 0;  // offsets in a[i] and b[j]
  for (;;) {
    while (i < na && x == a[i].size()) ++i, x = 0;
    while (j < nb && y == b[j].size()) ++j, y = 0;
    if (i == na || j == nb) return i == na && j == nb;
    const std::size_t n = std::min(a[i].size() - x, b[j].size() - y);
    compared += n;
    if (std::memcmp(a[i].data() + x, b[j].data() + y, n) != 0) return false;
    x += n;
    y += n;
  }
}

// Texts told apart: by hash and length first, then by their bytes. Each entry stands for one
// text: the choice of phrases that represents it, and the weight the walk adds up for it.
class TextTable {
 public:
  struct Entry {
    std::uint64_t hash;
    std::uint64_t bytes;
    std::uint32_t part[3];
    double weight;
  };

  // The entry of a text with this hash and length; `same(entry)` says whether an entry with
  // them is the text. A new entry (`added`) has its parts and weight still to be set.
  template <class Same>
  Entry& Find(std::uint64_t hash, std::uint64_t bytes, Same&& same, bool& added) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Slot(hash, bytes) & mask;; i = (i + 1) & mask) {
      const std::uint32_t index = slots_[i];
      if (index == 0) {
        entries_.push_back({hash, bytes, {0, 0, 0}, 0});
        slots_[i] = static_cast<std::uint32_t>(entries_.size());
        added = true;
        return entries_.back();
      }
      Entry& entry = entries_[index - 1];
      if (entry.hash == hash && entry.bytes == bytes && same(entry)) {
        added = false;
        return entry;
      }
    }
  }

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  static std::size_t Slot(std::uint64_t hash, std::uint64_t bytes) {
    std::uint64_t x = hash ^ (bytes * 0x9E3779B97F4A7C15ULL);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    return static_cast<std::size_t>(x ^ (x >> 33));
  }
  void Grow() {
    std::vector<std::uint32_t> bigger(std::max<std::size_t>(1024, slots_.size() * 2), 0);
    const std::size_t mask = bigger.size() - 1;
    for (std::uint32_t index = 1; index <= entries_.size(); ++index) {
      const Entry& entry = entries_[index - 1];
      std::size_t i = Slot(entry.hash, entry.bytes) & mask;
      while (bigger[i] != 0) i = (i + 1) & mask;
      bigger[i] = index;
    }
    slots_.swap(bigger);
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // an entry's index + 1; 0 is empty
};

// Each join hashed and looked up counts as this many units of the walk's work, and every 64
// bytes compared as one (equal runs compare at tens of bytes a cycle).
constexpr std::uint64_t kJoinWork = 4;
constexpr std::uint64_t kBytesCompared = 64;

}  // namespace

const HeadlineSpace::Hashed* HeadlineSpace::HashedMoving() const {
  if (!hashed_tried_) {
    hashed_tried_ = true;
    hashed_ = HashMoving();
  }
  return hashed_ ? &*hashed_ : nullptr;
}

std::optional<HeadlineSpace::Hashed> HeadlineSpace::HashMoving() const {
  // A walk of this size is known not to fit before it starts.
  const std::uint64_t pair_joins =
      p_.fixed.empty() ? 0 : std::uint64_t{c_.moving.size()} * s_.Size();
  const std::uint64_t prefix_joins = std::uint64_t{p_.moving.size()} * c_.Size();
  if (most_hashed_ == 0 || (pair_joins + prefix_joins) > work_limit_ / kJoinWork) {
    return std::nullopt;
  }

  const std::string_view sep = separator_;
  const std::uint64_t sep_hash = HashOf(sep), sep_shift = HashShift(sep.size());
  auto shifts = [](const Distinct& d) {
    std::vector<std::uint64_t> shift(d.Size());
    for (std::uint32_t i = 0; i < d.Size(); ++i) shift[i] = HashShift(d.text[i].size());
    return shift;
  };
  const std::vector<std::uint64_t> c_shift = shifts(c_), s_shift = shifts(s_);
  std::uint64_t work = 0, compared = 0;
  auto over = [&](const TextTable& table) {
    return work + compared / kBytesCompared > work_limit_ || table.Entries().size() > most_hashed_;
  };
  // Each of `firsts` (phrases of `a`) joined with each phrase of `b` by the separator: an entry
  // for each distinct join, represented by its canonical cut (the shortest first phrase; two
  // cuts of one text never have firsts of one length). False when the bounds were reached.
  auto join_each = [&](const Distinct& a, const std::vector<std::uint32_t>& firsts,
                       const Distinct& b, const std::vector<std::uint64_t>& b_shift,
                       TextTable& table) {
    for (const std::uint32_t x : firsts) {
      const std::uint64_t joined = HashJoin(a.hash[x], sep_hash, sep_shift);
      for (std::uint32_t y = 0; y < b.Size(); ++y) {
        work += kJoinWork;
        const std::string_view mine[3] = {a.text[x], sep, b.text[y]};
        bool added = false;
        TextTable::Entry& e = table.Find(
            HashJoin(joined, b.hash[y], b_shift[y]), mine[0].size() + sep.size() + mine[2].size(),
            [&](const TextTable::Entry& other) {
              const std::string_view theirs[3] = {a.text[other.part[0]], sep,
                                                  b.text[other.part[1]]};
              return SameJoin(mine, 3, theirs, 3, compared);
            },
            added);
        if (added || a.text[x].size() < a.text[e.part[0]].size()) {
          e.part[0] = x;
          e.part[1] = y;
        }
        e.weight += static_cast<double>(a.multiplicity[x]) * b.multiplicity[y];
        if (over(table)) return false;
      }
    }
    return true;
  };
  Hashed out;

  // Fixed prefixes: the connector and the suffix tell the texts apart.
  if (!p_.fixed.empty()) {
    TextTable table;
    if (!join_each(c_, c_.moving, s_, s_shift, table)) return std::nullopt;
    std::vector<TextTable::Entry> pairs = table.Entries();
    std::sort(pairs.begin(), pairs.end(), [](const TextTable::Entry& x, const TextTable::Entry& y) {
      return std::make_pair(x.part[0], x.part[1]) < std::make_pair(y.part[0], y.part[1]);
    });
    for (const TextTable::Entry& e : pairs) {
      out.pairs.push_back({e.part[0], e.part[1]});
      out.pair_weights.push_back(e.weight);
    }
  }

  if (p_.moving.empty()) return out;
  // Moving prefixes: first the distinct joins of prefix and connector ...
  TextTable joins;
  if (!join_each(p_, p_.moving, c_, c_shift, joins)) return std::nullopt;
  if (std::uint64_t{joins.Entries().size()} * s_.Size() > (work_limit_ - work) / kJoinWork) {
    return std::nullopt;
  }
  // ... then each join with each suffix; of the joins that make one text, the one with the
  // canonical cut represents it.
  TextTable texts;
  for (const TextTable::Entry& x : joins.Entries()) {
    const std::uint64_t joined = HashJoin(x.hash, sep_hash, sep_shift);
    const std::string_view p = p_.text[x.part[0]], c = c_.text[x.part[1]];
    for (std::uint32_t s = 0; s < s_.Size(); ++s) {
      work += kJoinWork;
      const std::string_view mine[5] = {p, sep, c, sep, s_.text[s]};
      bool added = false;
      TextTable::Entry& e = texts.Find(
          HashJoin(joined, s_.hash[s], s_shift[s]), x.bytes + sep.size() + mine[4].size(),
          [&](const TextTable::Entry& other) {
            const std::string_view theirs[5] = {p_.text[other.part[0]], sep, c_.text[other.part[1]],
                                                sep, s_.text[other.part[2]]};
            return SameJoin(mine, 5, theirs, 5, compared);
          },
          added);
      if (added || std::make_pair(p.size(), c.size()) <
                       std::make_pair(p_.text[e.part[0]].size(), c_.text[e.part[1]].size())) {
        e.part[0] = x.part[0];
        e.part[1] = x.part[1];
        e.part[2] = s;
      }
      e.weight += x.weight * s_.multiplicity[s];
      if (over(texts)) return std::nullopt;
    }
  }
  std::vector<TextTable::Entry> triples = texts.Entries();
  std::sort(triples.begin(), triples.end(),
            [](const TextTable::Entry& x, const TextTable::Entry& y) {
              return std::lexicographical_compare(x.part, x.part + 3, y.part, y.part + 3);
            });
  for (const TextTable::Entry& e : triples) {
    out.triples.push_back({e.part[0], e.part[1], e.part[2]});
    out.triple_weights.push_back(e.weight);
  }
  return out;
}

}  // namespace quillora

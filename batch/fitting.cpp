/*
 * Numbers every choice of one line from each of three lists whose summed lengths, plus `extra`,
 * meet the length limits, so that any number below the count maps back to one choice. ByLength
 * sorts each list's line numbers into groups of equal length. The constructor pairs the groups of
 * the first two lists and uses Run to find the stretch of third-list groups that completes a
 * fitting sum. Each such product becomes a block with a running end. Choice finds the block a
 * number falls in and splits the remainder into three lines, while one plain block covers every
 * choice when no limit can cut.
 */
#include "batch/fitting.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "batch/counting.h"

namespace quillora {

FittingChoices::List FittingChoices::ByLength(const std::vector<std::uint32_t>& lengths,
                                              bool grouped) {
  List list;
  list.order.resize(lengths.size());
  std::iota(list.order.begin(), list.order.end(), 0u);
  // Without grouping, `order` is the identity and one group of length 0 holds every line. When
  // grouped, the stable sort keeps lines of equal length in list order, so each group is a
  // contiguous slice of `order` starting at `first`.
  if (!grouped) {
    list.groups.push_back({0, 0, static_cast<std::uint32_t>(lengths.size())});
    return list;
  }
  std::stable_sort(list.order.begin(), list.order.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return lengths[x] < lengths[y]; });
  for (std::uint32_t i = 0; i < list.order.size(); ++i) {
    const std::uint32_t length = lengths[list.order[i]];
    if (list.groups.empty() || list.groups.back().length != length) {
      list.groups.push_back({length, i, 0});
    }
    ++list.groups.back().size;
  }
  return list;
}

std::pair<std::uint32_t, std::uint32_t> FittingChoices::Run(std::int64_t low,
                                                            std::int64_t high) const {
  // Groups are sorted by length, so those of list 2 with lengths in [low, high] form one stretch,
  // and their lines form one slice of its order. Returns that slice's start and size, or {0, 0}
  // when none fits. E.g. groups of length 2 (first 0, size 3) and 5 (first 3, size 1), low 1, high
  // 6: {0, 4}.
  const std::vector<Group>& g = lists_[2].groups;
  const auto begin = std::lower_bound(g.begin(), g.end(), low, [](const Group& x, std::int64_t v) {
    return static_cast<std::int64_t>(x.length) < v;
  });
  const auto end = std::upper_bound(begin, g.end(), high, [](std::int64_t v, const Group& x) {
    return v < static_cast<std::int64_t>(x.length);
  });
  if (begin == end) return {0, 0};
  return {begin->first, (end - 1)->first + (end - 1)->size - begin->first};
}

FittingChoices::FittingChoices(const std::vector<std::uint32_t>* const lengths[3],
                               std::uint64_t extra, LengthLimits limits, std::size_t most_blocks)
    : extra_(extra), limits_(limits) {
  // Every sum between the shortest and the longest fits when both ends do: then the choices
  // keep the plain numbering and need no groups.
  std::uint64_t shortest = extra, longest = extra;
  bool empty = false;
  for (int k = 0; k < 3; ++k) {
    if (lengths[k]->empty()) {
      empty = true;
      continue;
    }
    const auto [lo, hi] = std::minmax_element(lengths[k]->begin(), lengths[k]->end());
    shortest += *lo;
    longest += *hi;
  }
  // This relies on the limits being one interval: when both the shortest and the longest sum fit,
  // so does every sum between them.
  const bool plain = !limits.Limits() || (limits.Fits(shortest) && limits.Fits(longest));
  for (int k = 0; k < 3; ++k) lists_[k] = ByLength(*lengths[k], !plain);
  // With an empty list there is no choice: no block is built and the count is left as it stands.
  if (empty) return;
  bool overflow = false;
  if (plain) {
    count_ = CheckedTimes(CheckedTimes(lengths[0]->size(), lengths[1]->size(), overflow), lengths[2]->size(),
                   overflow);
    blocks_.push_back({count_, 0, 0, static_cast<std::uint32_t>(lengths[0]->size()), 0,
                       static_cast<std::uint32_t>(lengths[1]->size()), 0,
                       static_cast<std::uint32_t>(lengths[2]->size())});
    too_many_ = overflow;
    BuildGuide();
    return;
  }
  // Without an upper limit the top is half the int64 range, so that `top - used` cannot overflow.
  const std::int64_t top = limits.max ? static_cast<std::int64_t>(*limits.max)
                                      : std::numeric_limits<std::int64_t>::max() / 2;
  const auto& ga = lists_[0].groups;
  const auto& gb = lists_[1].groups;
  // Past `most_blocks` pairs, only one block per first-list group is kept. Choice then repeats the
  // walk over the second list's groups at each pick.
  per_first_group_ = ga.size() * gb.size() > most_blocks;
  for (std::uint32_t a = 0; a < ga.size(); ++a) {
    std::uint64_t in_group = 0;
    for (std::uint32_t b = 0; b < gb.size(); ++b) {
      const std::int64_t used =
          static_cast<std::int64_t>(ga[a].length) + gb[b].length + static_cast<std::int64_t>(extra);
      const auto [first, size] = Run(static_cast<std::int64_t>(limits.min) - used, top - used);
      if (size == 0) continue;
      // A block's end is the running total, so the block of a number is the first block whose end
      // exceeds that number.
      const std::uint64_t n = CheckedTimes(CheckedTimes(ga[a].size, gb[b].size, overflow), size, overflow);
      if (per_first_group_) {
        in_group = CheckedPlus(in_group, n, overflow);
      } else {
        count_ = CheckedPlus(count_, n, overflow);
        blocks_.push_back({count_, a, ga[a].first, ga[a].size, gb[b].first, gb[b].size, first, size});
      }
    }
    if (per_first_group_ && in_group > 0) {
      count_ = CheckedPlus(count_, in_group, overflow);
      blocks_.push_back({count_, a, ga[a].first, ga[a].size, 0, 0, 0, 0});
    }
  }
  // CheckedPlus still returns the wrapped sum; this flag marks the counts as not to be used.
  too_many_ = overflow;
  BuildGuide();
}

void FittingChoices::BuildGuide() {
  if (too_many_ || count_ == 0) return;
  // About sixteen guide entries a block (at most 2^21 in all): the number drawn then rarely
  // lies beyond the block its entry names, a step whose count the processor cannot foresee.
  const std::uint64_t entries = std::min<std::uint64_t>(16 * blocks_.size(), std::uint64_t{1} << 21);
  while ((count_ >> guide_shift_) > entries) ++guide_shift_;
  // The shift is the smallest that brings `count_ >> shift` to at most `entries`. Entry g names
  // the first block whose end passes `g << shift`.
  guide_.resize((count_ >> guide_shift_) + 1);
  std::uint32_t block = 0;
  for (std::size_t g = 0; g < guide_.size(); ++g) {
    const std::uint64_t first = std::uint64_t{g} << guide_shift_;
    while (blocks_[block].end <= first && block + 1 < blocks_.size()) ++block;
    guide_[g] = block;
  }
}

void FittingChoices::Choice(std::uint64_t index, std::uint32_t item[3]) const {
  // `index` must be below the count, with the count neither 0 nor overflowed; r becomes the offset
  // within the found block.
  const auto block = std::upper_bound(blocks_.begin(), blocks_.end(), index,
                                      [](std::uint64_t i, const Block& x) { return i < x.end; });
  std::uint64_t r = index - (block == blocks_.begin() ? 0 : (block - 1)->end);
  std::uint32_t b_first = block->b_first, b_size = block->b_size;
  std::uint32_t c_first = block->c_first, c_size = block->c_size;
  if (per_first_group_) {
    // Walk the groups of list 1 to the one the number falls in.
    const Group& a = lists_[0].groups[block->a];
    const auto& gb = lists_[1].groups;
    const std::int64_t top = limits_.max ? static_cast<std::int64_t>(*limits_.max)
                                         : std::numeric_limits<std::int64_t>::max() / 2;
    for (const Group& b : gb) {
      const std::int64_t used = static_cast<std::int64_t>(a.length) + b.length +
                                static_cast<std::int64_t>(extra_);
      const auto run = Run(static_cast<std::int64_t>(limits_.min) - used, top - used);
      // Unchecked here: each product is part of a count that did not overflow when built.
      const std::uint64_t n = std::uint64_t{a.size} * b.size * run.second;
      if (r < n) {
        b_first = b.first;
        b_size = b.size;
        c_first = run.first;
        c_size = run.second;
        break;
      }
      r -= n;
    }
  }
  // The offset is read in mixed radix, with the third list fastest. For example, b_size 2, c_size
  // 3 and r 7 give c 1, then r 2 gives slot 0 of the second list and slot 1 of the first; `order`
  // maps the slots back to line numbers.
  const auto c = static_cast<std::uint32_t>(r % c_size);
  r /= c_size;
  item[2] = lists_[2].order[c_first + c];
  item[1] = lists_[1].order[b_first + static_cast<std::uint32_t>(r % b_size)];
  item[0] = lists_[0].order[block->a_first + static_cast<std::uint32_t>(r / b_size)];
}

}  // namespace quillora

// The choices of one item from each of three lists whose lengths (with a fixed extra, the
// separators) add up to a length within the limits: counted exactly, and numbered so that one
// uniform number below the count picks one fitting choice, each equally likely, without
// drawing and throwing away.
//
// Items are grouped by length. For a pair of groups of the first two lists, the fitting items
// of the third list form one run of its items sorted by length, so a table over the pairs of
// groups, with running sums, numbers every fitting choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "batch/lengths.h"
#include "batch/pcg32.h"

namespace quillora {

class FittingChoices {
 public:
  FittingChoices() = default;
  // lengths[k][i]: the length of item i of list k. Without limits that cut, the choices are
  // numbered as (a * size_b + b) * size_c + c.
  // `most_blocks`: how many pairs of length groups get a row of the table; beyond that each
  // draw walks the groups of the second list instead.
  FittingChoices(const std::vector<std::uint32_t>* const lengths[3], std::uint64_t extra,
                 LengthLimits limits, std::size_t most_blocks = std::size_t{1} << 19);

  // The number of fitting choices; TooMany() when it is 2^64 or more (then Count() is not
  // exact and Choice must not be used).
  std::uint64_t Count() const { return count_; }
  bool TooMany() const { return too_many_; }

  // The choice numbered `index` (below Count()): item numbers in the three lists.
  void Choice(std::uint64_t index, std::uint32_t item[3]) const;

  // A fitting choice, each equally likely: the block of the table by one number below
  // Count(), then an item of each list in it by three bounded draws (cheaper than dividing
  // the number). Count() must be above 0 and TooMany() false.
  void Draw(Pcg32& rng, std::uint32_t item[3]) const {
    const std::uint64_t index = rng.Below64(count_);
    if (per_first_group_) {
      Choice(index, item);
      return;
    }
    // The block holds index with a chance of its size over the count; within it every choice
    // is then equally likely, so every fitting choice has the chance 1 / Count().
    const Block* block = &blocks_[guide_[index >> guide_shift_]];
    while (block->end <= index) ++block;
    item[0] = lists_[0].order[block->a_first + (block->a_size > 1 ? rng.Below(block->a_size) : 0)];
    item[1] = lists_[1].order[block->b_first + (block->b_size > 1 ? rng.Below(block->b_size) : 0)];
    item[2] = lists_[2].order[block->c_first + (block->c_size > 1 ? rng.Below(block->c_size) : 0)];
  }

  // Calls visit(a, b, c) for every fitting choice, in number order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    std::uint32_t item[3];
    for (std::uint64_t i = 0; i < count_; ++i) {
      Choice(i, item);
      visit(item[0], item[1], item[2]);
    }
  }

 private:
  // A group: items [first, first + size) of `order`, all of one length.
  struct Group {
    std::uint32_t length;
    std::uint32_t first, size;
  };
  struct List {
    std::vector<std::uint32_t> order;  // item numbers by length (stable)
    std::vector<Group> groups;
  };
  // A block of choices: group `a` of list 0 (its items [a_first, a_first + a_size) of the
  // order), a group of list 1 (so too) and a run of list 2's order; `end` is the running count
  // after it. Each list's part is there as it is drawn, without a look-up.
  struct Block {
    std::uint64_t end;
    std::uint32_t a, a_first, a_size, b_first, b_size, c_first, c_size;
  };
  static List ByLength(const std::vector<std::uint32_t>& lengths, bool grouped);
  // The run of list 2's order whose lengths lie in [low, high].
  std::pair<std::uint32_t, std::uint32_t> Run(std::int64_t low, std::int64_t high) const;
  void BuildGuide();

  List lists_[3];
  // Blocks of pairs of groups; when there would be too many, one block per group of list 0
  // (b and the run are then found by walking the groups of list 1).
  std::vector<Block> blocks_;
  bool per_first_group_ = false;
  // guide_[i >> guide_shift_]: the first block that may hold number i, so that finding a
  // block is a look-up and seldom a step more, rather than a binary search.
  std::vector<std::uint32_t> guide_;
  int guide_shift_ = 0;
  std::uint64_t extra_ = 0;
  LengthLimits limits_;
  std::uint64_t count_ = 0;
  bool too_many_ = false;
};

}  // namespace quillora

// Counts of choices in 64 bits, with a flag set once a count passes 2^64 - 1 (the count is
// then not to be used).
#pragma once

#include <cstdint>
#include <limits>

namespace quillora {

inline std::uint64_t CheckedTimes(std::uint64_t a, std::uint64_t b, bool& overflow) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) {
    overflow = true;
    return 0;
  }
  return a * b;
}

inline std::uint64_t CheckedPlus(std::uint64_t a, std::uint64_t b, bool& overflow) {
  if (b > std::numeric_limits<std::uint64_t>::max() - a) overflow = true;
  return a + b;
}

}  // namespace quillora

// The polynomial hash of a text (mod 2^64) that the headline space finds phrases and texts by:
// the hash of a join comes out of the hashes of its parts, so that the text of a choice of
// phrases is hashed without being built. Equal hashes are only a hint: texts are compared
// before they count as one.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillora {

inline constexpr std::uint64_t kHashBase = 0x100000001B3ULL;

inline std::uint64_t HashOf(std::string_view text) {
  std::uint64_t h = 0;
  for (const char ch : text) h = h * kHashBase + static_cast<unsigned char>(ch) + 1;
  return h;
}

// kHashBase to the power `n`: what the hash of a text is multiplied by when `n` bytes follow it.
inline std::uint64_t HashShift(std::uint64_t n) {
  std::uint64_t result = 1, base = kHashBase;
  for (; n > 0; n >>= 1, base *= base) {
    if (n & 1) result *= base;
  }
  return result;
}

// The hash of a text followed by another: HashOf(a + b) from HashOf(a), HashOf(b) and
// HashShift(b.size()).
inline std::uint64_t HashJoin(std::uint64_t a, std::uint64_t b, std::uint64_t b_shift) {
  return a * b_shift + b;
}

}  // namespace quillora

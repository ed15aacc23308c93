/*
 * Keeps one generator for the whole process, re-seeds it from the clock, and turns its 15-bit
 * draws into bounded numbers.
 */
#include "generator/random.h"

#include <algorithm>

namespace quillora {

RandomGenerator& ProcessRandomGenerator() {
  static RandomGenerator rng;
  return rng;
}

std::uint32_t ReseedGenerator(RandomGenerator& rng, Clock& clock) {
  const std::uint32_t seed = clock.TickCount() + rng.reseed_offset;  // wraps modulo 2^32
  // Tick 1000, offset 0: seed 1000, and the offset becomes 332, so a second re-seed within that
  // tick gives 1332.
  rng.reseed_offset += (seed % 256u) + 100u;
  rng.state = seed;
  return seed;
}

DrawDivisor::DrawDivisor(std::uint32_t divisor) : divisor_(divisor) {
  unsigned l = 0;
  while ((std::uint64_t{1} << l) < divisor) ++l;
  // Divisor 3: l 2, shift 17, multiplier 43691; draw 5 gives quotient 1, remainder 2.
  shift_ = 15 + l;
  const std::uint64_t power = std::uint64_t{1} << shift_;
  multiplier_ = (power + divisor - 1) / divisor;
}

std::int32_t RandomBetween(RandomGenerator& rng, std::int32_t a, std::int32_t b) {
  // Negative bounds count as 0 and the order does not matter: (5, -3) draws over 0..5.
  const auto low = static_cast<std::uint32_t>(std::max<std::int32_t>(std::min(a, b), 0));
  const auto high = static_cast<std::uint32_t>(std::max<std::int32_t>(std::max(a, b), 0));
  if (low == high) return static_cast<std::int32_t>(low);
  const std::uint32_t span = high - low + 1;  // at most 2^31, so it fits in 32 bits
  return static_cast<std::int32_t>(low + DrawCovering(rng, span) % span);
}

}  // namespace quillora

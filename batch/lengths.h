// How long a headline is, and the length limits a batch keeps to.
//
// A headline's length is the number of characters (Unicode code points) of the headline as the
// text format writes it: the three phrases and the two separators, without the line end. A
// Chinese character, a letter, a digit, a punctuation mark and an emoji each count one; a line
// break inside a phrase is written as one space and counts one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// Limits are whole numbers up to this.
inline constexpr std::uint32_t kMaxLengthLimit = 100000;

// Both ends included; no `max` is no upper limit.
struct LengthLimits {
  std::uint32_t min = 0;
  std::optional<std::uint32_t> max;

  bool Limits() const { return min > 0 || max.has_value(); }
  bool Fits(std::uint64_t length) const { return length >= min && (!max || length <= *max); }
};

// The characters of a UTF-8 phrase or separator as the text format writes it.
std::uint32_t CharacterCount(std::string_view utf8);

}  // namespace quillora

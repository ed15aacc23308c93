// How long a headline is, and the length limits a batch keeps to.
//
// A headline's length is the number of Unicode code points of the headline as the text format
// writes it: the three phrases and the two separators, without the line end. A Chinese
// character, a letter, a digit, a punctuation mark and an emoji of one code point (😀) each
// count one; an emoji made of several code points counts each of them: ❤️ (a heart and a
// variation selector) 2, 👍🏻 (a hand and a skin tone) 2, 🇨🇳 (two regional letters) 2,
// 👨‍👩‍👧 (three people joined by two zero-width joiners) 5. A line break inside a phrase is written
// as one space and counts one.
//
// Code points add up: a headline's length is the sum of its parts' lengths, which is what lets
// the limits count and number the fitting choices by the lengths of the phrases alone. What a
// reader sees as one character (a grapheme cluster) does not: a phrase that begins with a
// combining mark or a zero-width joiner would join the character before it.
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

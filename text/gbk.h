// GBK text helpers. A text is a std::string of bytes in code page 936 (GBK), with GB18030's
// four-byte form for the characters 936 lacks. Characters are one byte (ASCII, and 0x80, the
// euro sign), two bytes (a lead byte 0x81 to 0xFE and the byte after it) or four bytes (a lead
// byte, a digit 0x30 to 0x39, a lead byte, a digit). Every scanner in the program steps
// through texts with CharLength, so nothing is ever found or cut inside a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora::text {

// 0x80 is the euro sign on its own and 0xFF is no character of GBK: neither leads.
inline bool IsLeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

inline bool IsFourByteDigit(char c) { return c >= 0x30 && c <= 0x39; }

// Whether a whole four-byte character starts at `pos`.
inline bool IsFourByteCharAt(std::string_view s, std::size_t pos) {
  return pos + 3 < s.size() && IsLeadByte(s[pos]) && IsFourByteDigit(s[pos + 1]) &&
         IsLeadByte(s[pos + 2]) && IsFourByteDigit(s[pos + 3]);
}

// Length in bytes of the character that starts at `pos`: 4 for a whole four-byte character,
// 2 for any other lead byte that has a byte after it, 1 otherwise (a lone lead byte at the
// very end counts as one character).
inline std::size_t CharLength(std::string_view s, std::size_t pos) {
  if (!IsLeadByte(s[pos]) || pos + 1 >= s.size()) return 1;
  return IsFourByteCharAt(s, pos) ? 4 : 2;
}

// Position of the first occurrence of `needle` that begins at a character start at or after
// `from` (which must itself be a character start), or npos. An empty needle is never found.
std::size_t FindAtCharStart(std::string_view haystack, std::string_view needle,
                            std::size_t from = 0);

inline bool ContainsAtCharStart(std::string_view haystack, std::string_view needle) {
  return FindAtCharStart(haystack, needle) != std::string_view::npos;
}

// Position of the last `c` (an ASCII byte) that stands at a character start, or npos.
std::size_t FindLastCharAtCharStart(std::string_view s, char c);

}  // namespace quillora::text

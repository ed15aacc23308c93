// The program's texts as GB18030 has them: code page 936 for every character it has, GB18030's
// four-byte form for the characters 936 lacks, and GB18030's own reading of the few two-byte
// codes that 936 reads as private-use characters (such as A6D9, the vertical comma U+FE10, or
// FE9F, the Chinese character U+4DAE). Every Unicode code point has exactly one form, so a text
// goes to the window's form and back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::text {

// Appends the four bytes that GB18030 gives the code point; false (nothing appended) when it
// gives it none: ASCII, the characters of its two-byte area, surrogates, beyond U+10FFFF.
bool AppendFourByteForm(std::uint32_t code_point, std::string& out);

// The code point of the four bytes at the start of `bytes`, or kNoCodePoint when they are no
// four-byte character or name none.
inline constexpr std::uint32_t kNoCodePoint = 0xFFFFFFFFu;
std::uint32_t DecodeFourByteForm(std::string_view bytes);

// The character this program reads a two-byte code as where that is not code page 936's
// reading, or that the converters of the three platforms do not all give alike; kNoCodePoint
// for every other code (code page 936 reads those).
std::uint32_t TwoByteCharacter(unsigned char lead, unsigned char trail);

// Whether code page 936 writes the code point with bytes that this program reads as another
// character (U+E78D, 936's reading of A6D9, which reads as U+FE10) or as none (U+F8F5, which
// Windows writes as the byte FF): such a code point takes its four-byte form instead.
bool IsDisplacedPrivateUse(std::uint32_t code_point);

// Whether code page 936 alone reads the whole text as this program does: it holds no
// four-byte character and none of the two-byte codes of TwoByteCharacter.
bool CodePage936ReadsAlike(std::string_view text);

// The window's texts (and the values of its settings file) to UTF-8. False when something is
// no character; `bad_offset` then tells where.
bool WindowTextToUtf8(std::string_view text, std::string& utf8, std::size_t* bad_offset = nullptr);

// The same, but each byte that is no character becomes U+FFFD: for texts that must be shown
// whatever they hold.
std::string WindowTextToUtf8Lenient(std::string_view text);

// Valid UTF-8 to the window's form. Every code point has one, so this fails only for a text
// that is no valid UTF-8 (`bad_offset` is then where its first bad byte is).
bool Utf8ToWindowText(std::string_view utf8, std::string& text, std::size_t* bad_offset = nullptr);

}  // namespace quillora::text

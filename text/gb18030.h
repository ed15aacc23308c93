// GB18030's four-byte form, for the characters code page 936 lacks, and the program's texts as
// a whole: code page 936 for every character it has, the four-byte form for the others.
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

// The window's texts (and the values of its settings file) to UTF-8: characters of one or two
// bytes through the platform's code page 936, four-byte characters as GB18030 has them. False
// when something does not convert; `bad_offset` then tells where.
bool WindowTextToUtf8(std::string_view text, std::string& utf8, std::size_t* bad_offset = nullptr);

// Valid UTF-8 to the window's form: code page 936 for every character it has, else the
// four-byte form. False when a character has neither; `bad_offset` is then its offset in `utf8`.
bool Utf8ToWindowText(std::string_view utf8, std::string& text, std::size_t* bad_offset = nullptr);

}  // namespace quillora::text

// Converting between the program's texts (text/gb18030.h) and the UTF-16 of the wide Windows
// functions: code page 936 (named explicitly, so the window shows its texts right whatever the
// system's ANSI code page is) for every character it has and reads alike, GB18030's forms for
// the others.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

inline constexpr unsigned kGbkCodePage = 936;

// Bytes that are no character (a lone lead byte, a pair 936 does not define) become U+FFFD.
std::wstring WideFromGbk(std::string_view text);

// Every character comes back whole through WideFromGbk; half of a surrogate pair alone becomes
// U+FFFD.
std::string GbkFromWide(std::wstring_view text);

// UTF-16 to UTF-8 (the system's texts to the program's messages, which are UTF-8); half of a
// surrogate pair alone becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// Valid UTF-8 to UTF-16; nothing for a text that is not valid UTF-8.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace quillora

// Converting between the program's texts and the UTF-16 of the wide Windows functions: code
// page 936 (named explicitly, so the window shows its texts right whatever the system's ANSI
// code page is) for every character it has, GB18030's four-byte form for the others.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

inline constexpr unsigned kGbkCodePage = 936;

// Bytes that are no character (a lone lead byte, a pair 936 does not define) come out as code
// page 936 makes them, as they always have.
std::wstring WideFromGbk(std::string_view text);

// Every character but the few GB18030 gives only two bytes that 936 reads as another character
// (and halves of surrogate pairs) comes back whole; those become "?".
std::string GbkFromWide(std::wstring_view text);

}  // namespace quillora

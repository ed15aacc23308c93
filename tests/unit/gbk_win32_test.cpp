// The window's own conversion at its controls (Windows only): every code point a box can hold
// comes back from the window's text form, which is the form the rest of the program reads.
#include "app/gbk_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/gb18030.h"
#include "text/utf8.h"

namespace quillora {
namespace {

TEST(WindowConversion, EveryCodePointComesBack) {
  std::wstring wide;
  std::string utf8;
  for (std::uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(cp);
    }
    text::AppendUtf8(cp, utf8);
  }
  const std::string text = GbkFromWide(wide);
  std::string portable;
  ASSERT_TRUE(text::Utf8ToWindowText(utf8, portable));
  EXPECT_TRUE(text == portable) << "the window writes a form the rest of the program does not";
  const std::wstring back = WideFromGbk(text);
  ASSERT_EQ(back.size(), wide.size());
  EXPECT_TRUE(back == wide);
}

TEST(WindowConversion, TheCharactersCodePage936LacksOrReadsElsewhere) {
  const struct {
    const wchar_t* wide;
    std::string text;
  } cases[] = {
      {L"\uFE10\u4DAE", "\xA6\xD9\xFE\x9F"},    // GB18030's two-byte codes
      {L"\uE78D", "\x84\x31\x82\x36"},          // 936's reading of A6D9, in four bytes
      {L"\uE000", "\xAA\xA1"},                  // a user-defined code
      {L"\u20AC\U0001F525", "\x80\x94\x39\xE6\x37"},
      {L"\xD800x", "\x84\x31\xA4\x37x"},        // half a pair: U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GbkFromWide(c.wide), c.text);
  }
  EXPECT_TRUE(WideFromGbk("\xA2\xE3\xFF") == L"\u20AC\uFFFD");
}

}  // namespace
}  // namespace quillora

#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generator/count.h"
#include "generator/lines.h"
#include "batch/phrase_lists.h"
#include "settings/ini.h"
#include "text/encoding.h"
#include "text/gb18030.h"
#include "text/utf8.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace quillora::text {
namespace {

TEST(GbkStepping, CharacterLengthsAtEachKindOfByte) {
  const struct {
    const char* what;
    std::string text;
    std::size_t pos, want;
  } cases[] = {
      {"ASCII", "a\r\n", 0, 1},
      {"0x80 is the euro sign, one byte", "\x80\r\n", 0, 1},
      {"0x80 before a digit", "\x80\x31\x81\x30", 0, 1},
      {"0x81 leads", "\x81\x40", 0, 2},
      {"0xFE leads", "\xFE\xFE", 0, 2},
      {"0xFF does not lead", "\xFF\x40", 0, 1},
      {"a double-byte character takes any byte after it", "\xB0\r\n", 0, 2},
      {"lone lead byte at the end", "x\xB0", 1, 1},
      {"four bytes: lead, digit, lead, digit", "\x81\x30\x81\x30", 0, 4},
      {"four bytes at the top of every range", "\xFE\x39\xFE\x39", 0, 4},
      {"emoji", "\x94\x39\xE6\x37!", 0, 4},
      {"a digit after the lead but the text ends", "\x81\x30\x81", 0, 2},
      {"a digit after the lead but no lead third", "\x81\x30\x7F\x30", 0, 2},
      {"a digit after the lead but no digit fourth", "\x81\x30\x81\x3A", 0, 2},
      {"0x80 is no lead of a four-byte character", "\x80\x30\x81\x30", 0, 1},
      {"0xFF is no third byte of a four-byte character", "\x81\x30\xFF\x30", 0, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CharLength(c.text, c.pos), c.want) << c.what;
}

TEST(GbkFind, SecondByteOfACharacterIsNeverAMatch) {
  // "\xB1\x5C" is one double-byte character whose second byte is the backslash byte.
  const std::string path = "C:\\\xB1\x5C\\x.exe";
  EXPECT_EQ(FindLastCharAtCharStart(path, '\\'), 5u);
  EXPECT_EQ(FindLastCharAtCharStart("C:\\\xB1\x5C", '\\'), 2u);
  EXPECT_EQ(FindAtCharStart("\xB1\x5C", "\\"), std::string_view::npos);
  EXPECT_TRUE(ContainsAtCharStart("编辑框1|编辑框_结果", "_结果"));
}

TEST(GbkFind, EuroSignAndFourByteCharactersAreWhole) {
  // After the euro sign the next byte starts a character of its own.
  EXPECT_EQ(FindAtCharStart("\x80><br><", "><br><"), 1u);
  EXPECT_EQ(FindLastCharAtCharStart("\x80\\", '\\'), 1u);
  // The digits and lead bytes inside a four-byte character start nothing.
  EXPECT_EQ(FindAtCharStart("\x94\x39\xE6\x37", "9"), std::string_view::npos);
  EXPECT_EQ(FindAtCharStart("\x94\x39\xE6\x37", "\xE6\x37"), std::string_view::npos);
  EXPECT_EQ(FindAtCharStart("\x94\x39\xE6\x37" "7", "7"), 4u);
}

// Every scanner steps with CharLength: after the euro sign, and around a four-byte character,
// line breaks and tokens are found where they stand.
TEST(GbkScanners, EuroSignAndFourByteCharactersInEveryScanner) {
  const std::string euro_list = "\xBC\xDB\xB8\xF1\x80\r\n\xD5\xF0\xBA\xB3";  // 价格€, 震撼
  const std::string four_list = "\x94\x39\xE6\x37\r\nJ\x81\x30\x8B\x32rg";  // 🔥, Jörg
  EXPECT_EQ(SplitLines(euro_list),
            (std::vector<std::string_view>{"\xBC\xDB\xB8\xF1\x80", "\xD5\xF0\xBA\xB3"}));
  EXPECT_EQ(SplitLines(four_list),
            (std::vector<std::string_view>{"\x94\x39\xE6\x37", "J\x81\x30\x8B\x32rg"}));

  // A digit inside a four-byte character is no digit of the count.
  EXPECT_EQ(FoldFullWidth("\x81\x30\x81\x30" "5"), "\x81\x30\x81\x30" "5");
  EXPECT_EQ(ParseCount("\x81\x30\x81\x30" "5"), 0);
  EXPECT_EQ(ParseCount("\x80" "5"), 0);
  // In a settings line the euro sign does not hide the '=' after it.
  EXPECT_EQ(quillora::IniDocument::Parse("[s]\r\nk\x80=v\r\n").Get("s", "k\x80"), "v");
}

// ---- GB18030's four-byte form ---------------------------------------------------------------

TEST(FourByteForm, KnownCharacters) {
  const struct {
    std::uint32_t code_point;
    std::string bytes;
  } cases[] = {
      {0x0080, "\x81\x30\x81\x30"},  // the first number
      {0x00F6, "\x81\x30\x8B\x32"},  // o with diaeresis
      {0xD55C, "\x83\x36\x84\x33"},  // a Hangul syllable
      {0xFFFF, "\x84\x31\xA4\x39"},  // the last of the Basic Multilingual Plane
      {0x10000, "\x90\x30\x81\x30"},
      {0x1F525, "\x94\x39\xE6\x37"},  // fire
      {0x10FFFF, "\xE3\x32\x9A\x35"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(AppendFourByteForm(c.code_point, out)) << CodePointName(c.code_point);
    EXPECT_EQ(out, c.bytes) << CodePointName(c.code_point);
    EXPECT_EQ(DecodeFourByteForm(c.bytes), c.code_point) << CodePointName(c.code_point);
  }
}

TEST(FourByteForm, NoFormOrNoCharacter) {
  for (std::uint32_t cp : {0x41u, 0x4E2Du /* two bytes */, 0x20ACu /* two bytes */, 0xD800u,
                           0x110000u}) {
    std::string out;
    EXPECT_FALSE(AppendFourByteForm(cp, out)) << CodePointName(cp);
    EXPECT_TRUE(out.empty());
  }
  for (const std::string bytes : {"\x84\x31\xA5\x30" /* after U+FFFF */,
                                  "\xE3\x32\x9A\x36" /* after U+10FFFF */, "\xFE\x39\xFE\x39",
                                  "\x81\x30\x81" /* cut */, "\xB0\xA1\xB0\xA1"}) {
    EXPECT_EQ(DecodeFourByteForm(bytes), kNoCodePoint);
  }
}

#ifndef _WIN32
// Runs iconv on one character; the empty text when it does not convert.
std::string Iconv(iconv_t cd, std::string in) {
  char out[8];
  char* src = in.data();
  std::size_t src_left = in.size();
  char* dst = out;
  std::size_t dst_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &src_left, &dst, &dst_left) != 0) return {};
  return std::string(out, static_cast<std::size_t>(dst - out));
}

// The four-byte numbers against iconv's GB18030, both ways, for every code point. (iconv
// writes six characters beyond the Basic Multilingual Plane with two bytes, the 2005
// edition's; it reads their four-byte form all the same. And it predates GB18030-2022's
// exchange: it gives the 18 private-use characters that lost their two-byte codes no form,
// and reads their four-byte codes as the characters that had them before, U+FE10 and on.)
TEST(FourByteForm, AgreesWithIconvEverywhere) {
  iconv_t to = iconv_open("GB18030", "UTF-8");
  iconv_t from = iconv_open("UTF-8", "GB18030");
  ASSERT_NE(to, reinterpret_cast<iconv_t>(-1));
  ASSERT_NE(from, reinterpret_cast<iconv_t>(-1));
  int differences = 0;
  for (std::uint32_t cp = 0x80; cp <= 0x10FFFF && differences < 10; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string utf8;
    AppendUtf8(cp, utf8);
    const std::string theirs = Iconv(to, utf8);
    std::string ours;
    const bool has_form = AppendFourByteForm(cp, ours);
    const bool exchanged = theirs.empty() && IsDisplacedPrivateUse(cp);
    const bool same = exchanged ? has_form && DecodeFourByteForm(ours) == cp
                      : has_form ? (theirs.size() != 4 || ours == theirs) &&
                                       Iconv(from, ours) == utf8 && DecodeFourByteForm(ours) == cp
                                 : theirs.size() != 4;
    if (!same) {
      ADD_FAILURE() << CodePointName(cp) << ": iconv gives " << theirs.size()
                    << " bytes, we give " << ours.size();
      ++differences;
    }
  }
  iconv_close(to);
  iconv_close(from);
}

// Every two-byte code read as iconv's GB18030 reads it, but for the six it reads as characters
// beyond the Basic Multilingual Plane (GB18030-2022 and code page 936 read private-use
// characters there).
TEST(TwoByteCodes, ReadAsIconvsGb18030) {
  iconv_t from = iconv_open("UTF-8", "GB18030");
  ASSERT_NE(from, reinterpret_cast<iconv_t>(-1));
  int checked = 0, beyond = 0, failures = 0;
  for (int lead = 0x81; lead <= 0xFE && failures < 20; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string theirs = Iconv(from, code);
      std::string ours;
      const bool read = WindowTextToUtf8(code, ours);
      if (!theirs.empty() && DecodeUtf8At(theirs, 0).value >= 0x10000) {
        ++beyond;
        EXPECT_TRUE(read && DecodeUtf8At(ours, 0).value >= 0xE000 &&
                    DecodeUtf8At(ours, 0).value <= 0xF8FF) << std::hex << lead << trail;
        continue;
      }
      ++checked;
      if (read != !theirs.empty() || ours != theirs) {
        ADD_FAILURE() << std::hex << lead << trail << ": iconv reads " << theirs << ", we read "
                      << (read ? ours : "nothing");
        ++failures;
      }
    }
  }
  EXPECT_EQ(beyond, 6);
  EXPECT_EQ(checked, 23940 - 6);
  iconv_close(from);
}
#endif

#ifdef _WIN32
// The two-byte codes read as Windows' code page 936 reads them, but exactly the 99 characters
// GB18030 gives codes that 936 reads as private-use characters, and A2E3 (the euro sign).
TEST(TwoByteCodes, ReadAsCodePage936ButTheCharactersGb18030Gives) {
  int differ = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      std::string windows, ours;
      const bool windows_reads = GbkToUtf8(code, windows);
      ASSERT_EQ(WindowTextToUtf8(code, ours), windows_reads) << std::hex << lead << trail;
      if (ours == windows) continue;
      ++differ;
      const std::uint32_t pua = DecodeUtf8At(windows, 0).value;
      EXPECT_TRUE(pua >= 0xE000 && pua <= 0xF8FF && IsDisplacedPrivateUse(pua))
          << std::hex << lead << trail;
    }
  }
  EXPECT_EQ(differ, 99 + 1);
}
#endif

// ---- The window's texts and UTF-8 -----------------------------------------------------------

TEST(WindowText, GbkWhereItCanFourBytesElsewhere) {
  const struct {
    const char* what;
    std::string utf8, text;
  } cases[] = {
      {"GBK only, as before", u8"价格震惊", "\xBC\xDB\xB8\xF1\xD5\xF0\xBE\xAA"},
      {"euro sign is the byte 0x80", u8"价格€\r\n震撼", "\xBC\xDB\xB8\xF1\x80\r\n\xD5\xF0\xBA\xB3"},
      {"emoji", u8"🔥震惊", "\x94\x39\xE6\x37\xD5\xF0\xBE\xAA"},
      {"Latin letter GBK lacks", u8"Jörg", "J\x81\x30\x8B\x32rg"},
      {"Hangul", u8"한", "\x83\x36\x84\x33"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    std::string text, utf8;
    EXPECT_TRUE(Utf8ToWindowText(c.utf8, text)) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_TRUE(WindowTextToUtf8(c.text, utf8)) << c.what;
    EXPECT_EQ(utf8, c.utf8) << c.what;
  }
}

TEST(WindowText, LongTextsWithManyFourByteCharacters) {
  std::string utf8;
  for (int i = 0; i < 3000; ++i) utf8 += i % 3 == 0 ? u8"🔥标题\r\n" : u8"标题\r\n";
  std::string text, back;
  ASSERT_TRUE(Utf8ToWindowText(utf8, text));
  EXPECT_EQ(text.size(), 1000 * 10 + 2000 * 6);
  ASSERT_TRUE(WindowTextToUtf8(text, back));
  EXPECT_EQ(back, utf8);
}

// Every code point goes to the window's form and back, each to a form of its own.
TEST(WindowText, EveryCodePointComesBack) {
  std::string all;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    AppendUtf8(cp, all);
  }
  std::string text, back;
  ASSERT_TRUE(Utf8ToWindowText(all, text));
  ASSERT_TRUE(WindowTextToUtf8(text, back));
  ASSERT_EQ(back.size(), all.size());
  EXPECT_TRUE(back == all);
  // The characters of the two-byte codes that 936 reads as private-use ones, and those
  // private-use characters, in the forms GB18030-2022 gives them.
  const struct {
    const char* utf8;
    std::string text;
  } cases[] = {
      {u8"\uFE10", "\xA6\xD9"},           {u8"\u4DAE", "\xFE\x9F"},
      {u8"\u9FB4", "\xFE\x59"},           {u8"\u1E3F", "\xA8\xBC"},
      {u8"\uE78D", "\x84\x31\x82\x36"},   {u8"\uE78F", "\x84\x31\x82\x37"},
      {u8"\uE81E", "\x82\x35\x90\x37"},   {u8"\uE7C7", "\x81\x35\xF4\x37"},
      {u8"\uE816", "\xFE\x51"},           {u8"\uE000", "\xAA\xA1"},
      {u8"\uE5E5", "\xA3\xA0"},           {u8"\u20AC", "\x80"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Utf8ToWindowText(c.utf8, text));
    EXPECT_EQ(text, c.text) << c.utf8;
  }
}

// The window's fast path: code page 936 alone, unless a character of ours is there, found at
// character starts only.
TEST(WindowText, WhenCodePage936ReadsAlike) {
  const struct {
    std::string text;
    bool alike;
  } cases[] = {
      {"abc \x80", true},          {"\xB0\xA1\xD5\xF0", true},  {"\xA6\xD9", false},
      {"\x80\xA6\xD9", false},     {"\xFF\xA6\xD9", false},     {"x\xFE\x9F", false},
      {"\xB0\xA6\xD9", true},      // A6 is the second byte of B0A6
      {"\x81\x30\x81\x30", false}, {"\xA6", true},              {"\xA2\xE3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CodePage936ReadsAlike(c.text), c.alike) << c.text;
}

TEST(WindowText, WhatDoesNotConvertIsReported) {
  std::string out;
  std::size_t bad = 99;
  EXPECT_FALSE(WindowTextToUtf8("ab\x84\x31\xA5\x30", out, &bad));  // names no character
  EXPECT_EQ(bad, 2u);
  EXPECT_FALSE(WindowTextToUtf8("\xD5\xF0\xFF", out, &bad));
  EXPECT_EQ(bad, 2u);
  EXPECT_EQ(WindowTextToUtf8Lenient("\xD5\xF0\xFF\x84\x31\xA5\x30\x81"),
            u8"震\uFFFD\uFFFD\uFFFD");
  EXPECT_FALSE(Utf8ToWindowText("x\xE1\xB8", out, &bad));  // no UTF-8
  EXPECT_EQ(bad, 1u);
}

}  // namespace
}  // namespace quillora::text

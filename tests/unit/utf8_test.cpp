// The UTF-8 helpers at the edges of each sequence length: the last and first code point of
// one, two, three and four bytes, and the bytes just outside each lead and second-byte range.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::text {
namespace {

// Code points at the edges of each encoded length, and their bytes.
const struct {
  // The value DecodeUtf8At must return; U+0000 is built with std::string(1, '\0') because a plain
  // literal would end at the NUL.
  std::uint32_t code_point;
  std::string bytes;
} kEdges[] = {
    {0x00, std::string(1, '\0')},
    {0x41, "A"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0xD7FF, "\xED\x9F\xBF"},   // last before the surrogates
    {0xE000, "\xEE\x80\x80"},   // first after them
    {0xFEFF, "\xEF\xBB\xBF"},
    {0xFFFF, "\xEF\xBF\xBF"},
    {0x10000, "\xF0\x90\x80\x80"},
    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
};

TEST(Utf8Edges, EncodeAndDecodeEachLengthAtItsBounds) {
  for (const auto& c : kEdges) {
    std::string out = "x";
    // Appending after an "x" checks that AppendUtf8 adds bytes to the string and does not replace
    // it.
    AppendUtf8(c.code_point, out);
    EXPECT_EQ(out, "x" + c.bytes) << CodePointName(c.code_point);
    EXPECT_TRUE(IsValidUtf8(c.bytes)) << CodePointName(c.code_point);
    // Decoding starts at offset 1, past the "x", so a position inside a string is tested, and the
    // length must equal the encoded size.
    const CodePoint cp = DecodeUtf8At(out, 1);
    EXPECT_EQ(cp.value, c.code_point) << CodePointName(c.code_point);
    EXPECT_EQ(cp.length, c.bytes.size()) << CodePointName(c.code_point);
  }
}

TEST(Utf8Edges, BytesThatStartNoSequenceDecodeAsThemselves) {
  // The decoder never reads past a malformed sequence: its first byte stands alone.
  const struct {
    std::string bytes;
    std::uint32_t value;
  } cases[] = {
      {"\x80", 0x80}, {"\xBF", 0xBF}, {"\xC1\xBF", 0xC1}, {"\xE0\x9F\xBF", 0xE0},
      {"\xF5\x80\x80\x80", 0xF5}, {"\xFF", 0xFF}, {"\xC2", 0xC2}, {"\xE4\xB8", 0xE4},
  };
  for (const auto& c : cases) {
    // Every expected value is the first byte itself, read as a code point from 0x80 to 0xFF, with
    // a length of one byte.
    const CodePoint cp = DecodeUtf8At(c.bytes, 0);
    EXPECT_EQ(cp.value, c.value) << CodePointName(c.value);
    EXPECT_EQ(cp.length, 1u) << CodePointName(c.value);
  }
}

TEST(Utf8Edges, ValidityAtEveryRangeBoundary) {
  const struct {
    const char* what;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"lone continuation byte", "\x80", false},
      {"C1 lead is always overlong", "\xC1\xBF", false},
      {"C2 lead", "\xC2\x80", true},
      {"DF lead", "\xDF\xBF", true},
      {"two-byte lead without its continuation", "\xC2" "A", false},
      {"continuation byte C0 is no continuation", "\xC2\xC0", false},
      {"E0 with 9F is overlong", "\xE0\x9F\xBF", false},
      {"E0 with A0", "\xE0\xA0\x80", true},
      {"ED with 9F", "\xED\x9F\xBF", true},
      {"ED with A0 is a surrogate", "\xED\xA0\x80", false},
      {"EF lead", "\xEF\xBF\xBF", true},
      {"three-byte sequence cut short", "\xEF\xBF", false},
      {"F0 with 8F is overlong", "\xF0\x8F\xBF\xBF", false},
      {"F0 with 90", "\xF0\x90\x80\x80", true},
      {"F4 with 8F", "\xF4\x8F\xBF\xBF", true},
      {"F4 with 90 is beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"four-byte sequence cut short", "\xF0\x90\x80", false},
      {"fourth byte no continuation", "\xF0\x90\x80" "A", false},
      {"good then bad", "A\xC3\xA9\xFF", false},
  };
  // The "good then bad" case shows that validity covers the whole string and not just its first
  // sequence.
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.what;
}

TEST(Utf8Edges, ByteOrderMarkIsStrippedOnlyWhole) {
  const struct {
    std::string bytes;
    bool had_mark;
    std::string rest;
  } cases[] = {
      {"", false, ""},
      {"\xEF\xBB", false, "\xEF\xBB"},
      {"\xEF\xBB\xBF", true, ""},
      {"\xEF\xBB\xBF" "a", true, "a"},
      {"\xEF\xBB\xBE" "a", false, "\xEF\xBB\xBE" "a"},
      {"a\xEF\xBB\xBF", false, "a\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    std::string_view s = c.bytes;
    // The view is taken by reference and moved past the mark only when all three bytes EF BB BF
    // stand at its start; otherwise it is left unchanged.
    EXPECT_EQ(StripUtf8Bom(s), c.had_mark) << c.bytes;
    EXPECT_EQ(s, c.rest) << c.bytes;
  }
}

TEST(Utf8Edges, CodePointNamesHaveFourDigitsAtLeast) {
  // Short values are padded to four hex digits; values above U+FFFF take as many digits as they
  // need, six for U+10FFFF.
  EXPECT_EQ(CodePointName(0x41), "U+0041");
  EXPECT_EQ(CodePointName(0xFFFF), "U+FFFF");
  EXPECT_EQ(CodePointName(0x10FFFF), "U+10FFFF");
}

}  // namespace
}  // namespace quillora::text

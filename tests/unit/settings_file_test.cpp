// The one reader and writer of the settings file: each encoding an editor may save it in, the
// edges every front end reads alike, and what a write leaves as it was.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace quillora {
namespace {

using namespace std::string_literals;  // "..."s keeps NUL bytes inside a literal

// Test literals without u8 are GBK (the build's execution character set); u8 ones are UTF-8.
std::string Utf16Le(std::string_view utf8) { return "\xFF\xFE" + text::Utf8ToUtf16(utf8, false); }
std::string Utf16Be(std::string_view utf8) { return "\xFE\xFF" + text::Utf8ToUtf16(utf8, true); }

// ---- The escape ---------------------------------------------------------------------------

TEST(SettingsEscape, LineBreaksBecomeTokensAndComeBack) {
  const struct {
    const char* what;
    std::string text, stored;
  } cases[] = {
      {"empty", "", ""},
      {"CR LF", "A\r\nB\r\n", "A><br><B><br><"},
      {"doubled CR LF", "\r\n\r\n", "><br><><br><"},
      {"lone CR", "A\rB", "A><cr><B"},
      {"lone LF", "A\nB", "A><lf><B"},
      {"LF CR is two lone breaks", "\n\r", "><lf><><cr><"},
      {"CR before CR LF", "\r\r\n", "><cr><><br><"},
      {"Chinese", u8"前缀\r\n衔接", u8"前缀><br><衔接"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeBoxText(c.text), c.stored) << c.what;
    EXPECT_EQ(UnescapeBoxText(c.stored), c.text) << c.what;
  }
}

TEST(SettingsEscape, TokensInStoredTextAreReadAsLineBreaks) {
  // A typed token is stored as it is and comes back as a line break.
  EXPECT_EQ(EscapeBoxText("a><br><b"), "a><br><b");
  EXPECT_EQ(UnescapeBoxText("a><br><b><cr><c><lf><"), "a\r\nb\rc\n");
  // Left to right, no overlap; the rest shorter than a token is copied.
  EXPECT_EQ(UnescapeBoxText(">><br><<"), ">\r\n<");
  EXPECT_EQ(UnescapeBoxText("><br"), "><br");
}

// ---- Reading ------------------------------------------------------------------------------

// One file in every encoding: the same values must come out.
const char kSample[] =
    u8"; 手写的注释\r\n[编辑框]\r\n编辑框_前缀=震惊！><br><\U0001F525热点\r\n编辑框_后缀=后缀\r\n";

TEST(SettingsRead, EveryEncodingGivesTheSameValues) {
  std::string gbk_sample;  // the GBK form, with the emoji in GB18030's four-byte form
  gbk_sample = "; 手写的注释\r\n[编辑框]\r\n编辑框_前缀=震惊！><br><\x94\x39\xE6\x37热点\r\n"
               "编辑框_后缀=后缀\r\n";
  const struct {
    const char* what;
    std::string bytes;
    SettingsEncoding encoding;
  } cases[] = {
      {"GBK, as the window writes it", gbk_sample, SettingsEncoding::kGbk},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF"s + kSample, SettingsEncoding::kUtf8WithMark},
      {"UTF-8 without one", kSample, SettingsEncoding::kUtf8},
      {"UTF-16 LE (Notepad's Unicode)", Utf16Le(kSample), SettingsEncoding::kUtf16Le},
      {"UTF-16 BE", Utf16Be(kSample), SettingsEncoding::kUtf16Be},
  };
  for (const auto& c : cases) {
    const std::optional<SettingsFile> file = SettingsFile::Read(c.bytes);
    ASSERT_TRUE(file.has_value()) << c.what;
    EXPECT_EQ(file->encoding(), c.encoding) << c.what;
    const SettingsValue prefixes = file->Get(settings_keys::kPrefixes);
    EXPECT_TRUE(prefixes.present && prefixes.readable) << c.what;
    EXPECT_EQ(prefixes.text, u8"震惊！\r\n\U0001F525热点") << c.what;
    EXPECT_EQ(prefixes.line, 3u) << c.what;
    EXPECT_EQ(file->Get(settings_keys::kSuffixes).text, u8"后缀") << c.what;
    EXPECT_FALSE(file->Get(settings_keys::kConnectors).present) << c.what;
  }
}

TEST(SettingsRead, OneRuleForEachEdge) {
  const struct {
    const char* what;
    std::string value;  // the prefix value as it stands in a GBK file
    std::string text;   // what every front end reads
    bool readable;
  } cases[] = {
      {"a value ends at its first NUL", "甲\0乙><br><丙"s, u8"甲", true},
      {"a NUL first leaves it empty", "\0甲"s, "", true},
      {"lone LF and CR are line breaks", "甲><lf><乙><cr><丙><br><丁", u8"甲\n乙\r丙\r\n丁", true},
      {"user-defined codes are private-use characters", "\xAA\xA1\xF8\xA1\xA1\x40",
       u8"\uE000\uE234\uE4C6", true},
      {"GB18030's two-byte codes that code page 936 reads as private-use characters",
       "\xA6\xD9\xFE\x9F\xA8\xBC\xA8\xBF\xA9\x8A\xA9\x89\xFE\x59\xFE\x50",
       u8"\uFE10\u4DAE\u1E3F\u01F9\u2FF0\u303E\u9FB4\u2E81", true},
      {"A2E3 is the euro sign, as 0x80 is", "\xA2\xE3\x80", u8"€€", true},
      {"six codes stay private-use, as in GB18030-2022", "\xFE\x51\xFE\x91",
       u8"\uE816\uE855", true},
      {"the private-use characters whose codes went elsewhere, in four bytes",
       "\x84\x31\x82\x36\x82\x35\x90\x37\x81\x35\xF4\x37", u8"\uE78D\uE81E\uE7C7", true},
      {"a byte that is no character", "甲\xFF乙", u8"甲\uFFFD乙", false},
      {"a lead byte without its trail at the end", "甲\x81", u8"甲\uFFFD", false},
      {"four bytes that name no character", "\x84\x31\xA5\x30", u8"\uFFFD", false},
  };
  for (const auto& c : cases) {
    const std::string bytes = "[编辑框]\r\n编辑框_前缀=" + c.value + "\r\n";
    const std::optional<SettingsFile> file = SettingsFile::Read(bytes);
    ASSERT_TRUE(file.has_value()) << c.what;
    ASSERT_EQ(file->encoding(), SettingsEncoding::kGbk) << c.what;
    const SettingsValue value = file->Get(settings_keys::kPrefixes);
    EXPECT_EQ(value.text, c.text) << c.what;
    EXPECT_EQ(value.readable, c.readable) << c.what;
  }
}

TEST(SettingsRead, WhichEncodingWinsAndWhatIsRefused) {
  // Valid UTF-8 with no character from U+0800 up that is also valid GBK: GBK wins ("露营" in
  // GBK is "¶Ӫ" in UTF-8).
  const std::optional<SettingsFile> both = SettingsFile::Read("[x]\r\nk=\xC2\xB6\xD3\xAA\r\n");
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->encoding(), SettingsEncoding::kGbk);
  // Marked as UTF-8, a bad byte spoils only its value.
  const std::optional<SettingsFile> marked =
      SettingsFile::Read("\xEF\xBB\xBF"s + u8"[编辑框]\r\n编辑框_前缀=a\xFF\r\n编辑框_后缀=好\r\n");
  ASSERT_TRUE(marked.has_value());
  EXPECT_FALSE(marked->Get(settings_keys::kPrefixes).readable);
  EXPECT_EQ(marked->Get(settings_keys::kPrefixes).text, u8"a\uFFFD");
  EXPECT_EQ(marked->Get(settings_keys::kSuffixes).text, u8"好");
  // Marked as UTF-16 but no UTF-16: an odd length, a lone surrogate.
  EXPECT_FALSE(SettingsFile::Read("\xFF\xFE[\0x"s).has_value());
  EXPECT_FALSE(SettingsFile::Read("\xFF\xFE\x00\xD8\x41\x00"s).has_value());
  EXPECT_FALSE(SettingsFile::Read("\xFE\xFF\xDC\x00"s).has_value());
}

// ---- Writing ------------------------------------------------------------------------------

TEST(SettingsWrite, AFileKeepsItsEncodingAndEveryOtherByte) {
  // LF line ends, a comment, another section, a missing final line break.
  const std::string lines = u8"; 注释\n[其他]\n键=值\n[编辑框]\n编辑框_前缀=旧\n编辑框_后缀=留着";
  const std::string changed =
      u8"; 注释\n[其他]\n键=值\n[编辑框]\n编辑框_前缀=新\U0001F525\n编辑框_后缀=留着\n编辑框_标题数=7\n";
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + lines, "\xEF\xBB\xBF" + changed},
      {"UTF-8", lines, changed},
      {"UTF-16 LE", Utf16Le(lines), Utf16Le(changed)},
      {"UTF-16 BE", Utf16Be(lines), Utf16Be(changed)},
      {"GBK", "; 注释\n[其他]\n键=值\n[编辑框]\n编辑框_前缀=旧\n编辑框_后缀=留着",
       "; 注释\n[其他]\n键=值\n[编辑框]\n编辑框_前缀=新\x94\x39\xE6\x37\n编辑框_后缀=留着\n"
       "编辑框_标题数=7\n"},
  };
  for (const auto& c : cases) {
    std::optional<SettingsFile> file = SettingsFile::Read(c.before);
    ASSERT_TRUE(file.has_value()) << c.what;
    file->Set(settings_keys::kPrefixes, u8"新\U0001F525");
    file->Set(settings_keys::kCount, "7");
    EXPECT_EQ(file->Bytes(), c.after) << c.what;
  }
}

TEST(SettingsWrite, ANewFileIsGbkWithCrLf) {
  SettingsFile file;
  file.Set(settings_keys::kPrefixes, u8"甲\r\n乙\n丙\r€");
  file.Set(settings_keys::kCount, "10");
  EXPECT_EQ(file.Bytes(), "[编辑框]\r\n编辑框_前缀=甲><br><乙><lf><丙><cr><\x80\r\n编辑框_标题数=10\r\n");
}

// Every code point, in a value of each kind of file, comes back as it went in.
TEST(SettingsWrite, EveryCodePointComesBack) {
  std::string all;
  for (std::uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    text::AppendUtf8(cp, all);
  }
  for (const std::string& empty : {""s, "\xEF\xBB\xBF"s + u8"[编]\r\n", Utf16Le(""), Utf16Be("")}) {
    std::optional<SettingsFile> file = SettingsFile::Read(empty);
    ASSERT_TRUE(file.has_value());
    file->Set(settings_keys::kPrefixes, all);
    const std::optional<SettingsFile> reread = SettingsFile::Read(file->Bytes());
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->encoding(), file->encoding());
    const SettingsValue value = reread->Get(settings_keys::kPrefixes);
    EXPECT_TRUE(value.readable);
    ASSERT_EQ(value.text.size(), all.size()) << EncodingName(file->encoding());
    EXPECT_TRUE(value.text == all) << EncodingName(file->encoding());
  }
}

// ---- A text area's lines back into a box's text ------------------------------------------

TEST(SettingsLineBreaks, UnchangedLinesKeepTheirBreaks) {
  const struct {
    const char* what;
    std::string lines, before, want;
  } cases[] = {
      {"nothing read: CR LF", "a\nb", "", "a\r\nb"},
      {"unchanged", "a\nb\nc\n", "a\nb\r\nc\r", "a\nb\r\nc\r"},
      {"a line added at the end", "a\nb\nc", "a\rb", "a\rb\r\nc"},
      {"a line added at the start", "x\na\nb", "a\rb", "x\r\na\rb"},
      {"a line changed in the middle", "a\nB\nc", "a\nb\nc", "a\r\nB\r\nc"},
      {"a line removed", "a\nc", "a\nb\rc", "a\r\nc"},
      {"all new", "x", "a\nb", "x"},
      {"empty", "", "a\n", ""},
      {"empty lines", "\n\n", "\r\n\n", "\r\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(BoxTextFromLines(c.lines, c.before), c.want) << c.what;
}

}  // namespace
}  // namespace quillora

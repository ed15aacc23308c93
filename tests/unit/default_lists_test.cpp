// The built-in phrase lists, checked on the compiled GBK bytes: sizes, line counts,
// line lengths, the kinds of characters the lines hold, the quoted lines and the stored size.
#include "generator/default_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generator/lines.h"
#include "settings/settings_file.h"
#include "text/gbk.h"

namespace quillora {
namespace {

// Expected facts for one built-in list, compared with what the parameterized tests measure on its
// compiled bytes: chars count GBK characters per line, line_bytes count bytes per line, and the
// blank, digit and latin fields count lines that hold at least one single-byte space, digit or
// Latin letter.
struct ListFacts {
  const char* name;
  std::string_view text;
  std::size_t lines;
  std::size_t bytes;
  std::size_t min_chars;
  std::size_t max_chars;
  std::size_t min_line_bytes;
  std::size_t max_line_bytes;
  std::size_t blank_lines;
  std::size_t digit_lines;
  std::size_t latin_lines;
  // Size after EscapeBoxText, which must equal bytes plus four per line break; for Prefix, 1418 +
  // 4 * 102 = 1826.
  std::size_t stored_bytes;
};

// Lets gtest print a failing parameter as its name alone rather than as a dump of its fields and
// bytes.
void PrintTo(const ListFacts& list, std::ostream* os) {
  *os << list.name;
}

// One row per list, with values in the field order of ListFacts.
const ListFacts kLists[] = {
    {"Prefix", kDefaultPrefixList, 103, 1418, 2, 16, 4, 31, 4, 10, 1, 1826},
    {"Connector", kDefaultConnectorList, 112, 2122, 4, 16, 8, 32, 2, 7, 2, 2566},
    {"Suffix", kDefaultSuffixList, 47, 919, 4, 14, 8, 28, 1, 9, 0, 1103},
};

// Number of GBK characters of `line`, each double-byte character counting once.
std::size_t CountChars(std::string_view line) {
  std::size_t n = 0;
  // Steps by CharLength so a double-byte character counts once; "震撼" is 4 bytes but 2 characters.
  // The loop ends only if CharLength returns at least 1.
  for (std::size_t pos = 0; pos < line.size(); pos += text::CharLength(line, pos)) ++n;
  return n;
}

// Whether a single-byte character (never the trail byte of a double-byte one) satisfies `pred`.
template <typename Pred>
bool HasSingleByteChar(std::string_view line, Pred pred) {
  for (std::size_t pos = 0; pos < line.size(); pos += text::CharLength(line, pos)) {
    // Only character starts are visited and lead bytes are skipped, so a GBK trail byte in
    // 0x40–0x7E, which looks like an ASCII letter or digit, is never tested by `pred`.
    if (!text::IsLeadByte(line[pos]) && pred(line[pos])) return true;
  }
  return false;
}

bool IsBlank(char c) {
  return c == ' ';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLatin(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Copies the views from SplitLines into owned strings so they can be compared and sliced freely.
std::vector<std::string> Lines(std::string_view list) {
  std::vector<std::string> out;
  for (std::string_view line : SplitLines(list)) out.emplace_back(line);
  return out;
}

bool Contains(const std::vector<std::string>& lines, std::string_view line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

class DefaultListTest : public ::testing::TestWithParam<ListFacts> {};

TEST_P(DefaultListTest, HasTheStatedByteCount) {
  const ListFacts& list = GetParam();
  EXPECT_EQ(list.text.size(), list.bytes);
}

// Walks the text one character at a time: a double-byte character needs a lead byte in 0x81–0xFE
// and a trail byte in 0x40–0xFE other than 0x7F, a CR must be followed by LF, an LF must follow a
// CR, and any other byte must be printable ASCII.
TEST_P(DefaultListTest, IsWellFormedGbkWithCrLfOnlyBetweenLines) {
  const std::string_view t = GetParam().text;
  // Also makes the two-byte substr calls at the end of the test valid.
  ASSERT_GE(t.size(), 2u);
  for (std::size_t pos = 0; pos < t.size(); pos += text::CharLength(t, pos)) {
    const unsigned char c = static_cast<unsigned char>(t[pos]);
    if (text::IsLeadByte(t[pos])) {
      ASSERT_LT(pos + 1, t.size()) << "lone lead byte at the end";
      const unsigned char trail = static_cast<unsigned char>(t[pos + 1]);
      EXPECT_TRUE(c >= 0x81 && c <= 0xFE) << "bad lead byte at " << pos;
      EXPECT_TRUE(trail >= 0x40 && trail <= 0xFE && trail != 0x7F) << "bad trail at " << pos;
    } else if (c == '\r') {
      EXPECT_TRUE(pos + 1 < t.size() && t[pos + 1] == '\n') << "lone CR at " << pos;
    } else if (c == '\n') {
      EXPECT_TRUE(pos > 0 && t[pos - 1] == '\r') << "lone LF at " << pos;
    } else {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "control byte at " << pos;
    }
  }
  // With no line break at either end, SplitLines yields no empty first or last line.
  EXPECT_NE(t.substr(0, 2), "\r\n");
  EXPECT_NE(t.substr(t.size() - 2), "\r\n") << "CR LF after the last line";
}

TEST_P(DefaultListTest, SplitsIntoTheStatedNumberOfDistinctNonEmptyLines) {
  const ListFacts& list = GetParam();
  const std::vector<std::string_view> lines = SplitLines(list.text);
  EXPECT_EQ(lines.size(), list.lines);
  std::set<std::string_view> seen;
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].empty()) << "line " << i;
    EXPECT_TRUE(seen.insert(lines[i]).second) << "line " << i << " occurs twice";
    if (i > 0) joined += "\r\n";
    joined += lines[i];
  }
  // Joining with CR LF rebuilds the exact text only if the split dropped no bytes and cut at
  // nothing but CR LF.
  EXPECT_EQ(joined, list.text);  // nothing lost or added by the cut
}

TEST_P(DefaultListTest, LineLengthsSpanTheStatedRanges) {
  const ListFacts& list = GetParam();
  const std::vector<std::string_view> lines = SplitLines(list.text);
  ASSERT_FALSE(lines.empty());
  // Starting the minimums at the largest size_t lets the first line set them.
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::size_t min_chars = kNone, max_chars = 0, min_bytes = kNone, max_bytes = 0;
  for (std::string_view line : lines) {
    const std::size_t chars = CountChars(line);
    min_chars = std::min(min_chars, chars);
    max_chars = std::max(max_chars, chars);
    min_bytes = std::min(min_bytes, line.size());
    max_bytes = std::max(max_bytes, line.size());
  }
  EXPECT_EQ(min_chars, list.min_chars);
  EXPECT_EQ(max_chars, list.max_chars);
  EXPECT_EQ(min_bytes, list.min_line_bytes);
  EXPECT_EQ(max_bytes, list.max_line_bytes);
}

TEST_P(DefaultListTest, BlankDigitAndLatinLinesHaveTheStatedCounts) {
  const ListFacts& list = GetParam();
  std::size_t blank = 0, digit = 0, latin = 0;
  for (std::string_view line : SplitLines(list.text)) {
    ASSERT_FALSE(line.empty());
    // A space may sit inside a line but never at either end.
    EXPECT_NE(line.front(), ' ') << "blank at the start of a line";
    EXPECT_NE(line.back(), ' ') << "blank at the end of a line";
    if (HasSingleByteChar(line, IsBlank)) ++blank;
    if (HasSingleByteChar(line, IsDigit)) ++digit;
    if (HasSingleByteChar(line, IsLatin)) ++latin;
  }
  EXPECT_EQ(blank, list.blank_lines);
  EXPECT_EQ(digit, list.digit_lines);
  EXPECT_EQ(latin, list.latin_lines);
}

// Each two-byte CR LF grows by four bytes when stored, so a list of n lines gains 4 * (n - 1)
// bytes.
TEST_P(DefaultListTest, StoredSizeWithBrTokens) {
  const ListFacts& list = GetParam();
  const std::string stored = EscapeBoxText(list.text);
  EXPECT_EQ(stored.size(), list.stored_bytes);
  EXPECT_EQ(stored.size(), list.bytes + 4 * (list.lines - 1));
  // After escaping, no CR or LF remains at any character start.
  EXPECT_EQ(text::FindLastCharAtCharStart(stored, '\r'), std::string_view::npos);
  EXPECT_EQ(text::FindLastCharAtCharStart(stored, '\n'), std::string_view::npos);
  // Unescaping must give back the exact original text.
  EXPECT_EQ(UnescapeBoxText(stored), list.text);
}

// The name generator gives each instance the row's name, so the tests read as
// AllLists/DefaultListTest.X/Prefix and so on.
INSTANTIATE_TEST_SUITE_P(AllLists, DefaultListTest, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListFacts>& info) {
                           return std::string(info.param.name);
                         });

// These checks hold only if the source literals are compiled as GBK; compiled as UTF-8, "震撼" would
// take 6 bytes instead of 4, and the quoted-line comparisons below would then fail against the GBK
// lists.
TEST(DefaultListContent, LiteralsAreCompiledAsGbk) {
  EXPECT_EQ(std::string_view("震撼").size(), 4u);
  EXPECT_EQ(std::string_view("！").size(), 2u);
  EXPECT_EQ(std::string_view("…").size(), 2u);
  EXPECT_EQ(std::string_view("震撼"), "\xD5\xF0\xBA\xB3");
}

// The first twelve lines must match in order; the other quoted lines may appear anywhere after
// them.
TEST(DefaultListContent, PrefixListOpensWithTheQuotedLinesAndHoldsTheOthers) {
  const std::vector<std::string> lines = Lines(kDefaultPrefixList);
  const std::vector<std::string> first = {"震撼",     "太震撼了", "越读越震撼", "警惕",
                                          "揭秘",     "天呐",     "出大事了",   "出事了",
                                          "紧急通知", "惊呆了",   "笑死我了",   "这都敢说"};
  ASSERT_GE(lines.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(lines[i], first[i]) << "line " << i;
  for (const char* line : {"刚刚发生 传疯了", "删前速看", "看后秒懂", "全世界80万人疯传",
                           "会让你大喊WOW", "胆小的人别看", "30岁以前要懂"}) {
    // Only the lines after the first twelve are searched, so a quoted line cannot be satisfied by
    // one of the fixed opening lines.
    const std::vector<std::string> rest(lines.begin() + first.size(), lines.end());
    EXPECT_TRUE(Contains(rest, line)) << "missing a quoted prefix line";
  }
}

TEST(DefaultListContent, ConnectorListHoldsTheQuotedLines) {
  const std::vector<std::string> lines = Lines(kDefaultConnectorList);
  for (const char* line :
       {"女人勿入", "家里有小孩的注意了", "喜欢吃鱼的一定要看", "公园里刚刚发生的一幕",
        "不看后悔五百年", "不可思议的事实", "劲爆的惊险画面", "值得收藏一辈子的秘密", "星座小秘密",
        "致癌的日常食品", "2017最严新交规", "当醋遇上葡萄干", "馒头的最新吃法"}) {
    EXPECT_TRUE(Contains(lines, line)) << "missing a quoted connector line";
  }
}

TEST(DefaultListContent, SuffixListOpensAndEndsWithTheQuotedLinesAndHoldsTheOthers) {
  const std::vector<std::string> lines = Lines(kDefaultSuffixList);
  const std::vector<std::string> first = {"狗尿对轮胎的危害是非常大的", "看到这种虫子千万别打",
                                          "一家人患癌 罪魁祸首竟是", "吃一口就成植物人",
                                          "这些东西一定不要吃"};
  ASSERT_GT(lines.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(lines[i], first[i]) << "line " << i;
  for (const char* line :
       {"没想到错了这么多年", "看完后我惊呆了！", "尤其是第7个！", "特别是最后一个！",
        "他是怎么做到的？", "这真的让我看不下去了…", "你一定要看到最后！"}) {
    EXPECT_TRUE(Contains(lines, line)) << "missing a quoted suffix line";
  }
  // The last line ends in three ASCII dots rather than the full-width ellipsis.
  EXPECT_EQ(lines.back(), "我忍不住一直看下去...");
  // Because no CR LF follows the last line, the list text itself ends with those dots.
  EXPECT_EQ(kDefaultSuffixList.substr(kDefaultSuffixList.size() - 3), "...");
}

TEST(DefaultListContent, FullWidthPunctuationAppears) {
  // The lists are joined with CR LF so all three can be searched in one pass.
  std::string all = std::string(kDefaultPrefixList) + "\r\n" + std::string(kDefaultConnectorList) +
                    "\r\n" + std::string(kDefaultSuffixList);
  for (const char* mark : {"！", "？", "…"}) {
    // The match counts only at character starts, so a mark's two bytes formed by the tail of one
    // double-byte character and the start of the next are not counted.
    EXPECT_TRUE(text::ContainsAtCharStart(all, mark)) << "missing a full-width mark";
  }
}

}  // namespace
}  // namespace quillora

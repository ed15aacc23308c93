/*
 * Tests cutting list text into lines, the clock-seeded random picks, the count box's parsing and
 * the generate and restore commands, all against the fakes. RandomGenerator keeps a state and a
 * reseed_offset. ReseedGenerator seeds it from the clock's tick plus that offset, and each
 * PickLine or PickRandomLine reseeds before it picks, so a fixed FakeClock and a fresh generator
 * replay a pick sequence exactly. GenerateHeadlines reads the list boxes and the count through the
 * Form interface, writes the result box and then the clipboard. Several tests replay the same
 * clock and picks to show that the batch paths draw as single picks do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "settings/control_names.h"
#include "generator/count.h"
#include "generator/default_lists.h"
#include "generator/headlines.h"
#include "generator/lines.h"
#include "generator/random.h"
#include "tests/unit/fakes.h"

namespace quillora {
namespace {

using testing::FakeClipboard;
using testing::FakeClock;
using testing::FakeForm;

// ---- Cutting lines -------------------------------------------------------------------------

struct SplitCase {
  const char* what;
  std::string text;
  std::vector<std::string> want;
};

TEST(SplitLines, CutsAtEveryLineEnd) {
  const SplitCase cases[] = {
      {"empty text has no line", "", {}},
      {"trailing CR LF adds no line", "A\r\nB\r\n", {"A", "B"}},
      {"leading CR LF gives an empty line", "\r\nA", {"", "A"}},
      {"doubled CR LF gives an empty line", "A\r\n\r\nB", {"A", "", "B"}},
      {"only CR LF is one empty line", "\r\n", {""}},
      {"blanks are kept", " A \r\nB ", {" A ", "B "}},
      {"Chinese lines", "震撼\r\n揭秘", {"震撼", "揭秘"}},
      // A list pasted from another system: the box shows these as line breaks too.
      {"lone LF cuts", "A\nB", {"A", "B"}},
      {"lone CR cuts", "A\rB", {"A", "B"}},
      {"trailing LF adds no line", "A\nB\n", {"A", "B"}},
      {"trailing CR adds no line", "A\r", {"A"}},
      {"LF CR is two line ends", "A\n\rB", {"A", "", "B"}},
      {"CR before CR LF gives an empty line", "A\r\r\nB", {"A", "", "B"}},
      {"ends mixed in one list", "甲\r\n乙\n丙\r丁", {"甲", "乙", "丙", "丁"}},
      // CR and LF are never part of a character: a lead byte without its trail is cut off.
      {"lone lead byte before a line end", "\xB0\r\nX", {"\xB0", "X"}},
      {"lone lead byte at the end", "A\r\n\xB0", {"A", "\xB0"}},
      {"four-byte character",
       "\x81\x30\x8B\x32\n\x94\x39\xE6\x37",
       {"\x81\x30\x8B\x32", "\x94\x39\xE6\x37"}},
  };
  // SplitLines gives views into c.text; they are copied into strings so they compare with want and
  // print on failure.
  for (const auto& c : cases) {
    const auto lines = SplitLines(c.text);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.want) << c.what;
  }
}

// ---- Random numbers ------------------------------------------------------------------------

TEST(RandomGenerator, WorkedExampleOfThreePicksAtOneTick) {
  // Fresh state, tick 1000 at all three picks, lists of 103, 112 and 47 lines.
  RandomGenerator rng;
  // The tick stays at 1000, so only the offset carried between reseeds changes the seed: each seed
  // is 1000 plus the offset left by the reseed before it (0, 332, 484).
  FakeClock clock(1000);
  const std::int32_t sizes[] = {103, 112, 47};
  const std::uint32_t seeds[] = {1000, 1332, 1484};
  const std::uint32_t offsets[] = {332, 484, 788};
  const std::uint32_t draws[] = {3304, 4388, 4884};
  // Each pick is the draw modulo the list size plus one: 3304 mod 103 = 8 gives 9, 4388 mod 112 =
  // 20 gives 21, 4884 mod 47 = 43 gives 44.
  const std::int32_t picks[] = {9, 21, 44};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReseedGenerator(rng, clock), seeds[i]);
    EXPECT_EQ(rng.reseed_offset, offsets[i]);
    // Drawing on a copy shows the draw RandomBetween is about to use without advancing rng itself.
    RandomGenerator copy = rng;
    EXPECT_EQ(Draw(copy), draws[i]);
    EXPECT_EQ(RandomBetween(rng, 1, sizes[i]), picks[i]);
  }
}

TEST(RandomGenerator, PickLineFollowsTheWorkedExample) {
  std::vector<std::string> storage[3];
  std::vector<std::string_view> lists[3];
  const int sizes[] = {103, 112, 47};
  // Line i holds the text of i, so the picked line's text is its 1-based position and can be set
  // against the worked example.
  for (int l = 0; l < 3; ++l) {
    for (int i = 1; i <= sizes[l]; ++i) storage[l].push_back(std::to_string(i));
    lists[l].assign(storage[l].begin(), storage[l].end());
  }
  RandomGenerator rng;
  FakeClock clock(1000);
  EXPECT_EQ(PickLine(lists[0], rng, clock), "9");
  EXPECT_EQ(PickLine(lists[1], rng, clock), "21");
  EXPECT_EQ(PickLine(lists[2], rng, clock), "44");
}

TEST(RandomGenerator, BoundsAndOffsetArithmetic) {
  RandomGenerator rng;
  EXPECT_EQ(RandomBetween(rng, 5, 5), 5);
  // The state stays at its fresh value, so RandomBetween must return before drawing when the
  // bounds are equal.
  EXPECT_EQ(rng.state, 0u) << "equal bounds make no draw";
  // Both bounds raised to 0 make them equal, so the result is 0 with no draw.
  EXPECT_EQ(RandomBetween(rng, -7, -1), 0) << "negative bounds count as 0";
  for (int i = 0; i < 200; ++i) {
    // Bounds given high first must still yield values between them, over many draws.
    const auto v = RandomBetween(rng, 9, 3);  // swapped bounds
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 9);
  }
  // The seed and the offset wrap modulo 2^32.
  RandomGenerator wrap;
  // 0xFFFFFFF0 plus the tick 0x20 passes 2^32 and the seed wraps to 0x10.
  wrap.reseed_offset = 0xFFFFFFF0u;
  FakeClock clock(0x20);
  EXPECT_EQ(ReseedGenerator(wrap, clock), 0x10u);
  // As uint32 arithmetic this expectation is 0xFFFFFFF0 + 0x10 = 0, then plus 100, so the stored
  // offset wraps to 100.
  EXPECT_EQ(wrap.reseed_offset, 0xFFFFFFF0u + 0x10u + 100u);
}

// Lists of "1" CR LF "2" CR LF ... up to `n`.
std::string NumberedList(int n) {
  // No CR LF after the last number, so the list of n has exactly n lines and line i reads i.
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + (i < n ? "\r\n" : "");
  return text;
}

TEST(PickRandomLine, CrLfListsGiveThePicksTheyAlwaysGave) {
  // Picks from one fresh generator per row, made before lists were cut at LF and CR and before
  // long lists were picked with more than one draw: the same ticks must keep giving them.
  // Each row picks from the mixed list first, then from numbered lists of these lengths.
  const std::string mixed = "a\r\n\r\n b \r\nc\r\n";  // "a", "", " b ", "c"
  // 32767 and 32768 sit at the edge of what one draw of 0 to 32767 covers, so both the single-draw
  // and the wider path are pinned.
  const int sizes[] = {2, 3, 47, 103, 112, 1000, 32767, 32768};
  const struct {
    std::uint32_t tick;
    std::uint32_t offset;
    const char* from_mixed;
    int picks[8];
  } rows[] = {
      {0u, 0u, " b ", {2, 2, 32, 61, 3, 893, 4728, 5564}},
      {0u, 332u, " b ", {2, 1, 44, 82, 24, 564, 6400, 7236}},
      {0u, 4294967200u, "", {1, 3, 22, 73, 54, 728, 5564, 6400}},
      {1000u, 0u, "a", {1, 1, 3, 23, 38, 72, 8908, 9744}},
      {1000u, 332u, "a", {1, 1, 24, 32, 8, 908, 9744, 10580}},
      {1000u, 4294967200u, " b ", {2, 3, 13, 11, 98, 236, 8072, 8908}},
      {65535u, 0u, "a", {2, 2, 11, 18, 107, 760, 23387, 23805}},
      {65535u, 332u, "a", {1, 1, 32, 27, 77, 760, 23387, 23805}},
      {65535u, 4294967200u, " b ", {1, 1, 11, 18, 107, 760, 23387, 23805}},
      {123456789u, 0u, "c", {1, 1, 9, 84, 74, 254, 18299, 18717}},
      {123456789u, 332u, "c", {2, 3, 31, 2, 36, 926, 19971, 20389}},
      {123456789u, 4294967200u, " b ", {2, 2, 9, 84, 74, 254, 18299, 18717}},
      {4294967295u, 0u, "c", {1, 3, 43, 20, 62, 355, 5982, 6400}},
      {4294967295u, 332u, "c", {2, 2, 17, 29, 32, 355, 5982, 6400}},
      {4294967295u, 4294967200u, "", {2, 2, 43, 20, 62, 355, 5982, 6400}},
  };
  std::vector<std::string> lists;
  for (int n : sizes) lists.push_back(NumberedList(n));
  for (const auto& row : rows) {
    // A fresh generator per row with the row's preset offset; the picks within a row are chained,
    // each reseed carrying its offset into the next pick, so the order of the calls below matters.
    RandomGenerator rng;
    rng.reseed_offset = row.offset;
    FakeClock clock(row.tick);
    const std::string where =
        "tick " + std::to_string(row.tick) + ", offset " + std::to_string(row.offset);
    // The mixed list has four lines, "a", "", " b " and "c", so an empty pick is the second line
    // and " b " keeps its blanks.
    EXPECT_EQ(PickRandomLine(mixed, rng, clock), row.from_mixed) << where;
    for (std::size_t i = 0; i < lists.size(); ++i) {
      EXPECT_EQ(PickRandomLine(lists[i], rng, clock), std::to_string(row.picks[i]))
          << where << ", list of " << sizes[i];
    }
  }
}

// Lines that are one byte each of a buffer, so that a picked view tells its line number.
struct LongList {
  // The views point into bytes; they are made only after bytes holds its n characters, and a copy
  // or move of LongList would leave IndexOf measuring against the wrong buffer.
  explicit LongList(std::size_t n) : bytes(n, 'x') {
    for (std::size_t i = 0; i < n; ++i) lines.emplace_back(bytes.data() + i, 1);
  }
  // The distance of the picked view's data from the buffer start is its 0-based line index.
  std::size_t IndexOf(std::string_view picked) const {
    return static_cast<std::size_t>(picked.data() - bytes.data());
  }
  std::string bytes;
  std::vector<std::string_view> lines;
};

TEST(PickLine, EveryLineOfAListLongerThanOneDrawCanBePicked) {
  // 40 000 lines: more than one draw covers, and few enough that a million picks from
  // successive ticks hit every one of them.
  const LongList list(40000);
  // One flag per line, set when the line is picked at least once.
  std::vector<bool> picked(list.lines.size());
  RandomGenerator rng;
  FakeClock clock;
  // Every tick from 0 to 999 999 reseeds the one generator, so a million picks cover 40 000 lines
  // about 25 times each.
  for (std::uint32_t tick = 0; tick < 1000000; ++tick) {
    clock.tick = tick;
    picked[list.IndexOf(PickLine(list.lines, rng, clock))] = true;
  }
  const auto never = std::count(picked.begin(), picked.end(), false);
  EXPECT_EQ(never, 0) << "lines never picked; the first is line "
                      << (std::find(picked.begin(), picked.end(), false) - picked.begin()) + 1;
}

TEST(PickLine, PicksSpreadOverTheWholeOfAVeryLongList) {
  // 3 000 000 lines, picked 300 000 times: each tenth of the list gets about a tenth of the
  // picks, and the highest pick lies within the last lines.
  const LongList list(3000000);
  // The list splits into ten tenths of 300 000 lines; index / 300000 names the tenth, 0 through 9.
  std::size_t tenths[10] = {};
  std::size_t highest = 0;
  RandomGenerator rng;
  FakeClock clock(77);
  for (int i = 0; i < 300000; ++i) {
    // Moving the tick by 13 before each pick gives every reseed a different seed.
    clock.tick += 13;
    const std::size_t index = list.IndexOf(PickLine(list.lines, rng, clock));
    ++tenths[index / 300000];
    highest = std::max(highest, index);
  }
  for (std::size_t t = 0; t < 10; ++t) {
    // About a tenth of the 300 000 picks, 30 000, must land in each tenth, within 1 500, which is
    // five percent.
    EXPECT_NEAR(static_cast<double>(tenths[t]), 30000.0, 1500.0) << "tenth " << t + 1;
  }
  // The highest index must reach 2 999 900 or above, among the last hundred lines.
  EXPECT_GE(highest, 3000000u - 100u);
}

TEST(RandomGenerator, WideSpansReachTheirTop) {
  // A span beyond 2^30 takes a third draw; its numbers still reach the top eighth.
  RandomGenerator rng;
  FakeClock clock;
  std::int32_t highest = 0;
  for (std::uint32_t tick = 0; tick < 1000; ++tick) {
    clock.tick = tick;
    ReseedGenerator(rng, clock);
    highest = std::max(highest, RandomBetween(rng, 1, INT32_MAX));
  }
  // INT32_MAX / 8 * 7 is 268 435 455 * 7 = 1 879 048 185, so some pick must land in the top eighth
  // of the span.
  EXPECT_GT(highest, INT32_MAX / 8 * 7);
}

TEST(MakeHeadlines, PicksAsSinglePicksDoForListsOfAnyLength) {
  // The batch path takes its remainders its own way; it must pick the same lines as PickLine,
  // also for lists past one draw.
  for (int n : {2, 3, 1000, 32768, 32769, 40000, 100000}) {
    // 32768 and 32769 straddle the 32 768 values of one draw; 40 000 and 100 000 need more than
    // one.
    const std::string text = NumberedList(n);
    const std::vector<std::string_view> lines = SplitLines(text);
    const std::vector<std::string_view> one = {"c"}, other = {"s1", "s2"};
    // Two generators and two clocks at the same tick: MakeHeadlines runs on one, and single picks
    // in prefix, connector, suffix order replay on the other.
    RandomGenerator rng, replay;
    FakeClock clock(4242), same_clock(4242);
    std::string want;
    for (int i = 0; i < 200; ++i) {
      want += std::string(PickLine(lines, replay, same_clock)) + ",";
      want += std::string(PickLine(one, replay, same_clock)) + ",";
      want += std::string(PickLine(other, replay, same_clock)) + "\r\n";
    }
    // The result is 200 headlines, each three fields joined by commas and ended by CR LF, matching
    // the replayed string byte for byte.
    EXPECT_EQ(MakeHeadlines(lines, one, other, 200, rng, clock), want) << n << " lines";
  }
}

TEST(RandomGenerator, DrawDivisorGivesTheExactRemainderOfEveryDraw) {
  for (std::uint32_t d : {1u, 2u, 3u, 7u, 47u, 103u, 112u, 1000u, 32767u, 32768u, 32769u, 40000u,
                          65535u, 1u << 20, 2147483647u}) {
    // DrawDivisor is built once per divisor; its Remainder must equal the % operator for each draw
    // from 0 through 32767.
    const DrawDivisor divisor(d);
    for (std::uint32_t draw = 0; draw < 32768; ++draw) {
      ASSERT_EQ(divisor.Remainder(draw), draw % d) << draw << " mod " << d;
    }
  }
}

TEST(PickRandomLine, EmptyListGivesTheEmptyPhraseAndStillReseeds) {
  RandomGenerator rng;
  FakeClock clock(1000);
  // An empty text has no line and gives the empty phrase.
  EXPECT_EQ(PickRandomLine("", rng, clock), "");
  // The reseed still happens: 332 is the offset the first reseed at tick 1000 leaves in the worked
  // example.
  EXPECT_EQ(rng.reseed_offset, 332u);
  EXPECT_EQ(PickRandomLine("only", rng, clock), "only");
}

// ---- Reading the count ---------------------------------------------------------------------

TEST(ParseCount, TextsOfTheCountBox) {
  // The cases follow whitespace skipping, one optional sign, decimal digits up to the first
  // non-digit, and saturation at the int32 bounds; full-width digits, signs and the ideographic
  // space count as their ASCII forms.
  const struct {
    const char* what;
    std::string text;
    std::int32_t want;
  } cases[] = {
      {"initial text", "10", 10},
      {"full-width digits", "１０", 10},
      {"after a blank", " 10", 10},
      {"full-width after an ideographic space", "\xA1\xA1１０", 10},
      {"plus sign", "+7", 7},
      {"full-width plus and digit", "＋７", 7},
      {"zero", "0", 0},
      {"minus three", "-3", -3},
      {"full-width minus three", "－３", -3},
      {"letters", "abc", 0},
      {"empty", "", 0},
      {"Chinese numeral ten", "十", 0},
      {"digits then letters", "12abc", 12},
      {"decimal point", "3.9", 3},
      {"blank between digits", "1 2", 1},
      {"no hex prefix", "0x10", 0},
      {"leading zeros", "007", 7},
      {"eleven nines", "99999999999", INT32_MAX},
      {"minus eleven nines", "-99999999999", INT32_MIN},
      {"white space before sign", "\t\r\n +5", 5},
      {"sign alone", "+", 0},
      {"minus zero", "-0", 0},
      {"two signs", "+-3", 0},
      {"ten thousand digits", std::string(10000, '9'), INT32_MAX},
      {"exactly the top", "2147483647", INT32_MAX},
      {"exactly the bottom", "-2147483648", INT32_MIN},
      {"lone lead byte", "\xB0", 0},
      {"digit then lone lead byte", "4\xB0", 4},
      {"backspace is no white space", "\b5", 0},
      {"vertical tab and form feed are", "\v\f5", 5},
      {"0x0E is no white space", "\x0E" "5", 0},
      {"'/' and ':' are no digits", "/5", 0},
      {"digits end at ':'", "9:1", 9},
      {"one past the top", "2147483648", INT32_MAX},
      {"one below the top", "2147483646", 2147483646},
      {"one past the bottom", "-2147483649", INT32_MIN},
      {"one above the bottom", "-2147483647", -2147483647},
  };
  // Anything that gives no digit, a second sign included, reads as 0.
  for (const auto& c : cases) EXPECT_EQ(ParseCount(c.text), c.want) << c.what;
}

TEST(FoldFullWidth, FoldsOnlyTheListedCharacters) {
  // A3A1 through A3FE fold to '!' through '~'; A1A1 folds to a space, A1AB to '~', A1EE and A1EF
  // each to '*'.
  EXPECT_EQ(FoldFullWidth("\xA3\xA1\xA3\xFE"), "!~");             // first and last ASCII form
  EXPECT_EQ(FoldFullWidth("\xA1\xA1\xA1\xAB\xA1\xEE\xA1\xEF"), " ~**");
  EXPECT_EQ(FoldFullWidth("震\xA3\xA0x"), "震\xA3\xA0x");           // unlisted pairs stay
  // A lead byte with nothing after it is dropped rather than copied.
  EXPECT_EQ(FoldFullWidth("ab\xA3"), "ab");                        // lone lead byte dropped
  // Next to each folded range: other leads, trails and marks stay as they are.
  for (const std::string kept : {"\xA3\xFF", "\xA2\xA1", "\xA4\xA1", "\xA1\xA0", "\xA1\xA2",
                                 "\xA1\xAA", "\xA1\xAC", "\xA1\xED", "\xA1\xF0"}) {
    // Each kept pair sits just outside a folded range, so a range widened by one byte fails here.
    EXPECT_EQ(FoldFullWidth(kept), kept);
  }
}

// ---- The generate command ------------------------------------------------------------------

class GenerateCommand : public ::testing::Test {
 protected:
  // The controls are added in layout order with a restore button first; the lists hold 3, 2 and 4
  // lines and the result box starts with text that generating must replace.
  GenerateCommand() {
    form.Add(names::kRestoreButton, names::kKindButton, "还原默认")
        .Add(names::kEvent, names::kKindEditBox)
        .Add(names::kPrefixList, names::kKindEditBox, "P1\r\nP2\r\nP3")
        .Add(names::kConnectorList, names::kKindEditBox, "C1\r\nC2")
        .Add(names::kSuffixList, names::kKindEditBox, "S1\r\nS2\r\nS3\r\nS4")
        .Add(names::kCount, names::kKindEditBox, "10")
        .Add(names::kResult, names::kKindEditBox, "old result the user typed");
  }

  // The count is put into its box first, because GenerateHeadlines reads the count from the form,
  // not from an argument.
  void Generate(const std::string& count) {
    form.SetText(names::kCount, count);
    GenerateHeadlines(form, clock, clipboard, rng);
  }

  // The result cut into headlines, each cut at its two commas.
  std::vector<std::vector<std::string>> Headlines() {
    // SplitLines drops the last CR LF, so each headline becomes one line.
    std::vector<std::vector<std::string>> out;
    const std::string result = form.Text(names::kResult);
    for (auto line : SplitLines(result)) {
      std::vector<std::string> fields;
      std::size_t start = 0, comma;
      // Each comma ends a field, so a headline with two commas gives three fields and an empty
      // field stays an empty string.
      while ((comma = line.find(',', start)) != std::string_view::npos) {
        fields.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
      }
      fields.emplace_back(line.substr(start));
      out.push_back(fields);
    }
    return out;
  }

  FakeForm form;
  FakeClock clock{12345};
  FakeClipboard clipboard;
  RandomGenerator rng;
};

TEST_F(GenerateCommand, MakesTheCountedHeadlinesAndCopiesThem) {
  Generate("2");
  const std::string result = form.Text(names::kResult);
  // The last headline ends with CR LF as well.
  ASSERT_EQ(result.substr(result.size() - 2), "\r\n");
  const auto headlines = Headlines();
  ASSERT_EQ(headlines.size(), 2u);
  for (const auto& h : headlines) {
    ASSERT_EQ(h.size(), 3u);
    EXPECT_TRUE(h[0] == "P1" || h[0] == "P2" || h[0] == "P3") << h[0];
    EXPECT_TRUE(h[1] == "C1" || h[1] == "C2") << h[1];
    EXPECT_EQ(h[2].size(), 2u);
    EXPECT_EQ(h[2][0], 'S');
  }
  // The clipboard gets the whole result text; an empty event leaves the connector list as it was.
  EXPECT_EQ(clipboard.content, result);
  EXPECT_EQ(form.Text(names::kConnectorList), "C1\r\nC2");
}

TEST_F(GenerateCommand, SameClockAndStateGiveTheSameHeadlinesAsSinglePicks) {
  // The command must draw exactly as three picks per headline would, in prefix, connector,
  // suffix order.
  Generate("3");
  // A fresh generator and a clock at the fixture's tick 12345 replay the same nine picks one by
  // one.
  RandomGenerator replay;
  FakeClock same_clock(12345);
  std::string want;
  for (int i = 0; i < 3; ++i) {
    want += PickRandomLine("P1\r\nP2\r\nP3", replay, same_clock) + ",";
    want += PickRandomLine("C1\r\nC2", replay, same_clock) + ",";
    want += PickRandomLine("S1\r\nS2\r\nS3\r\nS4", replay, same_clock) + "\r\n";
  }
  EXPECT_EQ(form.Text(names::kResult), want);
  // Equal offsets afterwards show that the command made as many reseeds as the nine single picks.
  EXPECT_EQ(rng.reseed_offset, replay.reseed_offset);
}

TEST_F(GenerateCommand, NoHeadlineLeavesTheClipboardAsItWas) {
  form.SetText(names::kEvent, "EVENT");
  clipboard.content = "what the user copied";
  // Each of these counts parses to 0 or less, so no headline is made: the result box is emptied
  // and the clipboard is not touched.
  for (const char* count : {"0", "-3", "abc", "", "十"}) {
    form.SetText(names::kResult, "old result");
    form.SetText(names::kCount, count);
    EXPECT_EQ(GenerateHeadlines(form, clock, clipboard, rng), ClipboardResult::kLeftAlone) << count;
    EXPECT_EQ(form.Text(names::kResult), "") << count;
    // With no headline the event does not replace the connector list.
    EXPECT_EQ(form.Text(names::kConnectorList), "C1\r\nC2") << count;
  }
  // Nor does a count whose every headline would pass the result's bound.
  form.SetText(names::kEvent, "");
  // One prefix line of kMaxResultBytes plus its commas and line end passes the bound, so no
  // headline fits.
  form.SetText(names::kPrefixList, std::string(kMaxResultBytes, 'p'));
  form.SetText(names::kCount, "3");
  EXPECT_EQ(GenerateHeadlines(form, clock, clipboard, rng), ClipboardResult::kLeftAlone);
  EXPECT_EQ(form.Text(names::kResult), "");
  // FakeClipboard counts each PutText call even when it fails, so zero puts means the command
  // never tried.
  EXPECT_EQ(clipboard.puts, 0);
  EXPECT_EQ(clipboard.content, "what the user copied");
}

TEST_F(GenerateCommand, SaysWhenTheHeadlinesDidNotReachTheClipboard) {
  clipboard.content = "what the user copied";
  // The fake clipboard now refuses writes and keeps its old content.
  clipboard.held_by_another_program = true;
  form.SetText(names::kCount, "3");
  EXPECT_EQ(GenerateHeadlines(form, clock, clipboard, rng), ClipboardResult::kFailed);
  EXPECT_EQ(Headlines().size(), 3u) << "the headlines stay in the result box";
  EXPECT_EQ(clipboard.content, "what the user copied");
  // Once the other program lets go, the result box's text can be copied again.
  clipboard.held_by_another_program = false;
  // CopyResultToClipboard copies the result box's current text, so no headline has to be made
  // again.
  EXPECT_TRUE(CopyResultToClipboard(form, clipboard));
  EXPECT_EQ(clipboard.content, form.Text(names::kResult));
  form.SetText(names::kCount, "1");
  EXPECT_EQ(GenerateHeadlines(form, clock, clipboard, rng), ClipboardResult::kCopied);
}

TEST_F(GenerateCommand, EventBecomesEveryMiddleFieldAndStaysInTheConnectorBox) {
  // A non-empty event replaces every connector pick and is written into the connector box.
  form.SetText(names::kEvent, "E");
  Generate("3");
  for (const auto& h : Headlines()) EXPECT_EQ(h[1], "E");
  EXPECT_EQ(Headlines().size(), 3u);
  EXPECT_EQ(form.Text(names::kConnectorList), "E");
  form.SetText(names::kEvent, "");
  Generate("1");
  // Clearing the event later leaves the connector box holding the earlier event.
  EXPECT_EQ(form.Text(names::kConnectorList), "E") << "clearing the event brings no list back";

  form.SetText(names::kEvent, " ");
  Generate("2");
  for (const auto& h : Headlines()) EXPECT_EQ(h[1], " ") << "a blank event is not empty";
}

TEST_F(GenerateCommand, EmptyLinesAndEmptyBoxesGiveEmptyFields) {
  form.SetText(names::kPrefixList, "");
  // An empty box and a box holding only CR LF both give an empty middle field, and the suffix
  // keeps its blanks.
  form.SetText(names::kConnectorList, "\r\n");
  form.SetText(names::kSuffixList, " x ");
  Generate("4");
  EXPECT_EQ(form.Text(names::kResult), std::string(",, x \r\n") + ",, x \r\n" + ",, x \r\n" +
                                           ",, x \r\n");
}

TEST_F(GenerateCommand, CountIsBoundedPerClick) {
  // The README promises 100 000 headlines a click: moving the bound is a visible decision.
  for (const char* count : {"99999999999", "100001", "100000"}) {
    // 99999999999 saturates to INT32_MAX and 100001 is one past the bound; both give 100 000
    // headlines, like 100000 itself.
    Generate(count);
    EXPECT_EQ(Headlines().size(), 100000u) << count;
  }
  Generate("99999");
  EXPECT_EQ(Headlines().size(), 99999u);
}

TEST_F(GenerateCommand, ResultStopsAtSixteenMebibytes) {
  // Each headline is exactly 1 MiB: 16 of them fill the result, a 17th would pass it.
  form.SetText(names::kPrefixList, std::string((std::size_t{1} << 20) - 4, 'p'));
  form.SetText(names::kConnectorList, "");
  form.SetText(names::kSuffixList, "");
  // Each headline is 2^20 - 4 prefix bytes, two commas and CR LF, exactly 1 MiB, so 20 asked for
  // yields 16.
  Generate("20");
  EXPECT_EQ(form.Text(names::kResult).size(), std::size_t{16} << 20);
}

TEST(MakeHeadlines, StopsBeforePassingTheSizeLimit) {
  const std::string big(1000, 'x');
  const std::vector<std::string_view> one = {big}, empty = {};
  RandomGenerator rng;
  FakeClock clock;
  // Each headline is 1000 + 4 bytes; 10 of them fit into 10 100 bytes, the 11th would not.
  const std::string out = MakeHeadlines(one, empty, empty, 50, rng, clock, 10100);
  // Ten headlines take 10 040 bytes, within 10 100; an eleventh would make 11 044.
  EXPECT_EQ(out.size(), 10u * 1004u);
  // A limit of exactly ten headlines still takes all ten, so a headline that ends right at the
  // limit fits.
  EXPECT_EQ(MakeHeadlines(one, empty, empty, 50, rng, clock, 10040).size(), 10040u);
  // Even the first 1 004-byte headline passes a 1 003-byte limit, so the result is empty.
  EXPECT_EQ(MakeHeadlines(one, empty, empty, 3, rng, clock, 1003).size(), 0u);
}

TEST(RestoreCommand, PutsTheBuiltInListsBackUndoablyAndLeavesTheRest) {
  FakeForm form;
  form.Add(names::kEvent, names::kKindEditBox, "E")
      .Add(names::kPrefixList, names::kKindEditBox, "x")
      .Add(names::kConnectorList, names::kKindEditBox, "E")
      .Add(names::kSuffixList, names::kKindEditBox, "")
      .Add(names::kCount, names::kKindEditBox, "5")
      .Add(names::kResult, names::kKindEditBox, "R\r\n");
  // Only the three list boxes are rewritten; the event, count and result keep their texts.
  RestoreDefaultLists(form);
  EXPECT_EQ(form.Text(names::kPrefixList), kDefaultPrefixList);
  EXPECT_EQ(form.Text(names::kConnectorList), kDefaultConnectorList);
  EXPECT_EQ(form.Text(names::kSuffixList), kDefaultSuffixList);
  EXPECT_EQ(form.Text(names::kEvent), "E");
  EXPECT_EQ(form.Text(names::kCount), "5");
  EXPECT_EQ(form.Text(names::kResult), "R\r\n");
  // Each list box's undo brings back what the user had, the empty box included.
  const std::pair<const char*, const char*> before[] = {
      {names::kPrefixList, "x"}, {names::kConnectorList, "E"}, {names::kSuffixList, ""}};
  for (const auto& [box, text] : before) {
    // The fake's single undo step swaps back the text that SetTextUndoably saved, the empty suffix
    // list included.
    EXPECT_TRUE(form.Undo(box)) << box;
    EXPECT_EQ(form.Text(box), text) << box;
  }
  // The count box was never written undoably, so it has nothing to undo.
  EXPECT_FALSE(form.Undo(names::kCount));
}

}  // namespace
}  // namespace quillora

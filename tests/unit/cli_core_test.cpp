// The parts of the core that quillora-cli uses: its generator, the lists it reads, the
// distinct headlines and the output formats.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/control_names.h"
#include "generator/default_lists.h"
#include "batch/headline_space.h"
#include "batch/headline_writer.h"
#include "batch/output_format.h"
#include "batch/pcg32.h"
#include "tests/unit/sampling.h"
#include "batch/phrase_lists.h"
#include "settings/settings_file.h"
#include "text/encoding.h"
#include "text/utf8.h"

namespace quillora {
namespace {

using testing::ChiSquareCritical;

double ChiSquare(const std::vector<double>& observed, double expected_each) {
  double chi = 0;
  for (double o : observed) chi += (o - expected_each) * (o - expected_each) / expected_each;
  return chi;
}

// ---- PCG32 -------------------------------------------------------------------------------

TEST(Pcg32, MatchesTheReferenceSequence) {
  // pcg32-demo of the reference implementation: pcg32_srandom_r(&rng, 42, 54).
  Pcg32 rng(42, 54);
  const std::uint32_t want[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t w : want) EXPECT_EQ(rng.Next(), w);
}

TEST(Pcg32, SeedsGiveTheSameNumbersForGood) {
  // A seed a user noted must give the same headlines in every later version: --seed N is
  // pcg32_srandom_r(N, 0x51756C6C) of the reference implementation.
  Pcg32 rng = Pcg32::FromSeed(42);
  for (const std::uint32_t want : {2167618346u, 1911508667u, 888792384u}) {
    EXPECT_EQ(rng.Next(), want);
  }
}

TEST(Pcg32, BoundedDrawsAreUniform) {
  // Small bound: every value. Large bounds: a modulo or a plain multiply would make the lower
  // part of the range a third more likely; count thirds of the range.
  struct Case {
    std::uint64_t bound;
    std::uint64_t bins;
  };
  const Case cases[] = {{37, 37}, {3u << 30, 3}, {std::uint64_t{3} << 33, 3}, {1, 1}};
  Pcg32 rng = Pcg32::FromSeed(2024);
  for (const Case& c : cases) {
    const int draws = 200000;
    std::vector<double> counts(c.bins, 0);
    for (int i = 0; i < draws; ++i) {
      const std::uint64_t v = rng.Below64(c.bound);
      ASSERT_LT(v, c.bound);
      counts[v / (c.bound / c.bins)] += 1;
    }
    if (c.bins < 2) continue;
    EXPECT_LT(ChiSquare(counts, static_cast<double>(draws) / c.bins),
              ChiSquareCritical(static_cast<double>(c.bins - 1)))
        << "bound " << c.bound;
  }
  // A bound above 2^32 whose set bits lie far apart: every low bit of the draw is random too,
  // not only the ones under the bound's own bits.
  std::vector<double> low(64, 0);
  const int draws = 64000;
  for (int i = 0; i < draws; ++i) low[rng.Below64((std::uint64_t{1} << 40) + 7) % 64] += 1;
  EXPECT_LT(ChiSquare(low, draws / 64.0), ChiSquareCritical(63));
}

// ---- Reading lists -----------------------------------------------------------------------

TEST(ListFiles, CutAtAnyLineBreak) {
  const struct {
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    const auto lines = CutListFileLines(c.text);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.want) << c.text;
  }
}

TEST(ListFiles, DecodeByMarkValidityOrChoice) {
  const std::string utf8 = u8"震撼\n揭秘";
  const std::string gbk = "\xd5\xf0\xba\xb3\r\n\xbd\xd2\xc3\xd8";  // the same two lines in GBK
  const std::vector<std::string> want = {u8"震撼", u8"揭秘"};
  const struct {
    std::string bytes;
    InputEncoding encoding;
    bool ok;
  } cases[] = {
      {utf8, InputEncoding::kAuto, true},
      {"\xEF\xBB\xBF" + utf8, InputEncoding::kAuto, true},
      {gbk, InputEncoding::kAuto, true},
      {gbk, InputEncoding::kGbk, true},
      {utf8, InputEncoding::kUtf8, true},
      {gbk, InputEncoding::kUtf8, false},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto list = DecodeListFile(c.bytes, c.encoding, "f.txt", error);
    ASSERT_EQ(list.has_value(), c.ok) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(list->lines, want);
    }
  }
  std::string error;
  EXPECT_FALSE(DecodeListFile("ok\nok\n\xff\xff", InputEncoding::kGbk, "f.txt", error));
  EXPECT_EQ(error, "f.txt, line 3: not valid GBK");
  EXPECT_FALSE(DecodeListFile("ok\n\xe4\xb8", InputEncoding::kUtf8, "f.txt", error));
  EXPECT_EQ(error, "f.txt, line 2: not valid UTF-8");
}

TEST(ListFiles, SettingsFileAsTheWindowWritesIt) {
  // Written the window's way: escaped line breaks, GBK keys and values; an empty list.
  SettingsFile file;
  file.Set(settings_keys::kPrefixes, u8"震撼\r\n揭秘, 原来\n末尾");
  file.Set(settings_keys::kConnectors, "");
  std::string error;
  const std::optional<SettingsLists> lists = ReadSettingsLists(file.Bytes(), "config.ini", error);
  ASSERT_TRUE(lists.has_value()) << error;
  EXPECT_TRUE(lists->has_any_key);
  ASSERT_TRUE(lists->lists[0].has_value());
  EXPECT_FALSE(lists->lists[1].has_value());  // empty: the window keeps its built-in list
  EXPECT_FALSE(lists->lists[2].has_value());
  // Cut at CR LF and at the lone LF, as the window cuts its box.
  EXPECT_EQ(lists->lists[0]->lines,
            (std::vector<std::string>{u8"震撼", u8"揭秘, 原来", u8"末尾"}));
  EXPECT_EQ(lists->lists[0]->origin, u8"config.ini [编辑框] 编辑框_前缀");
}

TEST(ListFiles, SettingsFileValuesThatAreNoTextNameTheirLine) {
  std::string error;
  EXPECT_FALSE(ReadSettingsLists("[编辑框]\r\n编辑框_衔接=好\r\n编辑框_后缀=\xFF\r\n", "c.ini", error));
  EXPECT_EQ(error, "c.ini, line 3: not valid GBK");
  EXPECT_FALSE(ReadSettingsLists("\xFF\xFE\x5B", "c.ini", error));
  EXPECT_EQ(error, "c.ini: marked as UTF-16 but not valid UTF-16");
}

// ---- Converting --------------------------------------------------------------------------

TEST(Encoding, GbkAndUtf8BothWays) {
  std::string out;
  ASSERT_TRUE(text::GbkToUtf8("\xd5\xf0\xba\xb3 A", out));
  EXPECT_EQ(out, u8"震撼 A");
  ASSERT_TRUE(text::Utf8ToGbk(u8"震撼 A", out));
  EXPECT_EQ(out, "\xd5\xf0\xba\xb3 A");
  std::size_t bad = 99;
  EXPECT_FALSE(text::Utf8ToGbk(u8"看\U0001F600", out, &bad));  // an emoji has no GBK form
  EXPECT_EQ(bad, 3u);
  EXPECT_FALSE(text::GbkToUtf8("A\xff", out, &bad));
}

TEST(Utf8, ValidityAndDecoding) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {{"", true},          {u8"中\U0001F600", true}, {"\xc0\xaf", false},
               {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false}, {"\xe4\xb8", false}};
  for (const auto& c : cases) EXPECT_EQ(text::IsValidUtf8(c.bytes), c.valid) << c.bytes;
  const text::CodePoint cp = text::DecodeUtf8At(u8"a\U0001F600", 1);
  EXPECT_EQ(cp.value, 0x1F600u);
  EXPECT_EQ(cp.length, 4u);
  EXPECT_EQ(text::CodePointName(cp.value), "U+1F600");
}

// ---- Output formats ----------------------------------------------------------------------

TEST(OutputFormat, FieldsAreEscapedForTheirFormat) {
  const struct {
    std::string phrase;
    OutputFormat format;
    std::string want;
  } cases[] = {
      {"a,b", OutputFormat::kText, "a,b"},
      {"plain", OutputFormat::kCsv, "plain"},
      {"a,b", OutputFormat::kCsv, "\"a,b\""},
      {"say \"hi\"", OutputFormat::kCsv, "\"say \"\"hi\"\"\""},
      {"two\nlines", OutputFormat::kCsv, "\"two\nlines\""},
      {"q\"b\\", OutputFormat::kJsonl, "q\\\"b\\\\"},
      {std::string("t\t\x01\n", 4), OutputFormat::kJsonl, "t\\t\\u0001\\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapePhrase(c.phrase, c.format), c.want) << c.phrase;
  // A line of each format, from pieces already escaped, through the writer that composes them.
  const std::array<std::vector<std::string>, 3> pieces = {
      std::vector<std::string>{"a", std::string(40, 'p')}, std::vector<std::string>{"b\\\""},
      std::vector<std::string>{"c"}};
  const struct {
    OutputFormat format;
    LineTriple choice;
    std::string want;
  } lines[] = {
      {OutputFormat::kJsonl, {0, 0, 0},
       "{\"prefix\":\"a\",\"connector\":\"b\\\"\",\"suffix\":\"c\",\"headline\":\"a;b\\\";c\"}\r\n"},
      {OutputFormat::kText, {1, 0, 0}, std::string(40, 'p') + ";b\\\";c\r\n"},
      {OutputFormat::kCsv, {0, 0, 0}, "a,b\\\",c\r\n"},
  };
  for (const auto& l : lines) {
    std::string line = "before|";
    HeadlineWriter(pieces, LineLayout(l.format, ";", "\r\n")).Append(line, l.choice);
    EXPECT_EQ(line, "before|" + l.want);
  }
  EXPECT_EQ(OutputHeader(OutputFormat::kCsv, "\r\n"), "prefix,connector,suffix\r\n");
}

// The writer copies short pieces as blocks of a fixed size: it must stay within the room it
// asks for, whatever the lengths, and write exactly the line.
TEST(HeadlineWriter, WritesTheLineWithinItsRoom) {
  // Pieces shorter and longer than a block, and a last list of short ones only, whose block
  // copy reaches furthest beyond the line.
  std::vector<std::string> lengths, short_ones;
  for (const std::size_t n : {0, 1, 31, 32, 33, 100}) lengths.push_back(std::string(n, 'x'));
  for (const std::size_t n : {0, 1, 2, 3, 4, 5}) short_ones.push_back(std::string(n, 'y'));
  const std::array<std::vector<std::string>, 3> pieces = {lengths, lengths, short_ones};
  for (const OutputFormat format : {OutputFormat::kText, OutputFormat::kCsv, OutputFormat::kJsonl}) {
    const HeadlineWriter writer(pieces, LineLayout(format, "--", "\n"));
    for (std::uint32_t p = 0; p < 6; ++p) {
      for (std::uint32_t c = 0; c < 6; ++c) {
        for (std::uint32_t s = 0; s < 6; ++s) {
          std::string buffer(writer.Room() + 64, '#');
          const char* end = writer.Write(&buffer[0], {p, c, s});
          std::string want;
          for (const LinePart& part : LineLayout(format, "--", "\n")) {
            const std::uint32_t line[3] = {p, c, s};
            want += part.before + pieces[part.list][line[part.list]] + part.after;
          }
          ASSERT_EQ(std::string(buffer.c_str(), end), want);
          ASSERT_EQ(buffer.substr(writer.Room()), std::string(64, '#')) << p << c << s;
        }
      }
    }
  }
}

// ---- Distinct headlines (more in headline_space_test.cpp) ------------------------------

using Lines = std::vector<std::string>;

// The built-in lists, as the command line tool reads them.
std::vector<std::string> BuiltIn(std::string_view gbk) {
  std::string error;
  return DecodeWindowList(gbk, "built-in", error)->lines;
}

TEST(HeadlineSpace, BuiltInListsRepeatAsUniformPickingShould) {
  const Lines p = BuiltIn(kDefaultPrefixList), c = BuiltIn(kDefaultConnectorList),
              s = BuiltIn(kDefaultSuffixList);
  const double total = static_cast<double>(p.size() * c.size() * s.size());
  const HeadlineSpace space(p, c, s);
  ASSERT_EQ(space.DistinctHeadlines(), static_cast<std::uint64_t>(total));
  const double n = 10000;
  const double want = n - total * (1 - std::pow(1 - 1 / total, n));  // about 92
  EXPECT_NEAR(*space.ExpectedRepeats(10000), want, 1e-6);
  // A batch picked line by line, as quillora-cli picks: its repeats are near that, far from
  // the window's thousands.
  Pcg32 rng = Pcg32::FromSeed(12345);
  std::set<std::string> texts;
  for (int i = 0; i < 10000; ++i) {
    const auto a = rng.Below(static_cast<std::uint32_t>(p.size()));
    const auto b = rng.Below(static_cast<std::uint32_t>(c.size()));
    const auto d = rng.Below(static_cast<std::uint32_t>(s.size()));
    texts.insert(p[a] + "," + c[b] + "," + s[d]);
  }
  const double repeats = n - static_cast<double>(texts.size());
  EXPECT_NEAR(repeats, want, 4 * std::sqrt(want)) << "repeats " << repeats;
}

}  // namespace
}  // namespace quillora

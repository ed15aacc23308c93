// Edges of the command line tool's readers and writers: the line a reading error names, a
// list file that is only a byte-order mark, and every control character in the output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/output_format.h"
#include "batch/phrase_lists.h"
#include "text/encoding.h"

namespace quillora {
namespace {

TEST(ListFileErrors, TheConverterTellsWhereTheFirstBadByteIs) {
  // The line an error names is counted up to this offset.
  const struct {
    std::string gbk;
    std::size_t bad;
  } cases[] = {
      {"A\xff", 1},
      {"\xd5\xf0\xff\xff", 2},
      {"ok\r\n\x81", 4},  // a lead byte without its second byte
  };
  for (const auto& c : cases) {
    std::string out;
    std::size_t bad = 99;
    EXPECT_FALSE(text::GbkToUtf8(c.gbk, out, &bad)) << c.gbk;
    EXPECT_EQ(bad, c.bad) << c.gbk;
  }
}

TEST(ListFileErrors, NameTheLineOfTheBadBytesWhateverTheLineBreaks) {
  const struct {
    const char* what;
    std::string bytes;
    InputEncoding encoding;
    std::string error;
  } cases[] = {
      {"GBK, first line", "\xff\xff", InputEncoding::kGbk, "f, line 1: not valid GBK"},
      {"GBK, LF", "ok\nok\n\xff\xff", InputEncoding::kGbk, "f, line 3: not valid GBK"},
      {"GBK, CR LF", "ok\r\nok\r\n\xff\xff", InputEncoding::kGbk, "f, line 3: not valid GBK"},
      {"GBK, lone CR", "ok\rok\r\xff\xff", InputEncoding::kGbk, "f, line 3: not valid GBK"},
      {"GBK, empty lines and mixed breaks", "a\r\n\r\n\nb\r\xff\xff", InputEncoding::kGbk,
       "f, line 5: not valid GBK"},
      {"GBK, CR then CR LF", "a\r\r\n\xff\xff", InputEncoding::kGbk, "f, line 3: not valid GBK"},
      {"UTF-8, CR LF", "ok\r\nok\r\n\xe4\xb8", InputEncoding::kUtf8,
       "f, line 3: not valid UTF-8"},
      {"UTF-8, after good characters", std::string(u8"震撼\r\n揭") + "\xff", InputEncoding::kUtf8,
       "f, line 2: not valid UTF-8"},
      {"UTF-8 by its mark, first line", "\xEF\xBB\xBF" "a\xff", InputEncoding::kAuto,
       "f, line 1: not valid UTF-8"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeListFile(c.bytes, c.encoding, "f", error).has_value()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(ListFileErrors, WindowListsNameTheirLineCountingFromOne) {
  const struct {
    std::string gbk;
    std::string error;
  } cases[] = {
      {"\xff\xff", "s.ini, line 1: not valid GBK"},
      {"ok\r\n\xff\xff", "s.ini, line 2: not valid GBK"},
      {"\r\n\r\n\xff\xff", "s.ini, line 3: not valid GBK"},
      // CR LF, a lone CR and a lone LF each end a line, as the window cuts its lists.
      {"a\rb\nc\r\n\xff\xff", "s.ini, line 4: not valid GBK"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeWindowList(c.gbk, "s.ini", error).has_value()) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ListFiles, OnlyAByteOrderMarkIsAnEmptyList) {
  for (InputEncoding encoding : {InputEncoding::kAuto, InputEncoding::kUtf8}) {
    std::string error;
    const auto list = DecodeListFile("\xEF\xBB\xBF", encoding, "f", error);
    ASSERT_TRUE(list.has_value()) << error;
    EXPECT_TRUE(list->lines.empty());
    const auto one = DecodeListFile("\xEF\xBB\xBF\r\n", encoding, "f", error);
    ASSERT_TRUE(one.has_value()) << error;
    EXPECT_EQ(one->lines, std::vector<std::string>{""});
  }
}

TEST(OutputFormatEdges, EveryControlCharacterIsEscapedInJson) {
  // Below 0x20 and 0x7F: escaped; 0x20 to 0x7E other than the quote and the backslash: as
  // they are; bytes of UTF-8 characters: as they are.
  for (int b = 0; b < 0x80; ++b) {
    const std::string phrase(1, static_cast<char>(b));
    const std::string out = EscapePhrase(phrase, OutputFormat::kJsonl);
    if (b < 0x20 || b == 0x7F) {
      ASSERT_GE(out.size(), 2u) << b;
      EXPECT_EQ(out[0], '\\') << b;
    } else if (b != '"' && b != '\\') {
      EXPECT_EQ(out, phrase) << b;
    }
  }
  EXPECT_EQ(EscapePhrase(std::string("\x00\x1F\x20\x7E\x7F", 5), OutputFormat::kJsonl),
            "\\u0000\\u001f ~\\u007f");
  EXPECT_EQ(EscapePhrase("\x08\x0C", OutputFormat::kJsonl), "\\u0008\\u000c");
  EXPECT_EQ(EscapePhrase(u8"é中\U0001F600", OutputFormat::kJsonl), u8"é中\U0001F600");
}

TEST(OutputFormatEdges, CsvQuotesEachCharacterThatWouldEndAField) {
  const struct {
    std::string phrase, want;
  } cases[] = {
      {"a\rb", "\"a\rb\""},
      {",", "\",\""},
      {"\"", "\"\"\"\""},
      {"a;b\tc 'd'", "a;b\tc 'd'"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapePhrase(c.phrase, OutputFormat::kCsv), c.want);
}

}  // namespace
}  // namespace quillora

#include "text/gb18030.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text/encoding.h"
#include "text/gbk.h"
#include "text/utf8.h"

namespace quillora::text {

namespace {

// A four-byte character b1 b2 b3 b4 stands for the number
// ((b1 - 0x81) * 10 + (b2 - 0x30)) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30).
// From 189000 on the numbers follow the code points from U+10000 one by one. Below that they
// go, in code point order, to the characters of the Basic Multilingual Plane that GB18030 does
// not give one or two bytes; these runs of code points with consecutive numbers say which.
// (GB18030-2005, as iconv converts it; the one run out of order is U+E7C7, whose two bytes went
// to U+1E3F.)
struct Run {
  std::uint16_t first, last;  // code points, both included
  std::uint32_t number;       // of `first`
};

constexpr Run kRuns[] = {
    {0x0080, 0x00A3, 0}, {0x00A5, 0x00A6, 36}, {0x00A9, 0x00AF, 38},
    {0x00B2, 0x00B6, 45}, {0x00B8, 0x00D6, 50}, {0x00D8, 0x00DF, 81},
    {0x00E2, 0x00E7, 89}, {0x00EB, 0x00EB, 95}, {0x00EE, 0x00F1, 96},
    {0x00F4, 0x00F6, 100}, {0x00F8, 0x00F8, 103}, {0x00FB, 0x00FB, 104},
    {0x00FD, 0x0100, 105}, {0x0102, 0x0112, 109}, {0x0114, 0x011A, 126},
    {0x011C, 0x012A, 133}, {0x012C, 0x0143, 148}, {0x0145, 0x0147, 172},
    {0x0149, 0x014C, 175}, {0x014E, 0x016A, 179}, {0x016C, 0x01CD, 208},
    {0x01CF, 0x01CF, 306}, {0x01D1, 0x01D1, 307}, {0x01D3, 0x01D3, 308},
    {0x01D5, 0x01D5, 309}, {0x01D7, 0x01D7, 310}, {0x01D9, 0x01D9, 311},
    {0x01DB, 0x01DB, 312}, {0x01DD, 0x01F8, 313}, {0x01FA, 0x0250, 341},
    {0x0252, 0x0260, 428}, {0x0262, 0x02C6, 443}, {0x02C8, 0x02C8, 544},
    {0x02CC, 0x02D8, 545}, {0x02DA, 0x0390, 558}, {0x03A2, 0x03A2, 741},
    {0x03AA, 0x03B0, 742}, {0x03C2, 0x03C2, 749}, {0x03CA, 0x0400, 750},
    {0x0402, 0x040F, 805}, {0x0450, 0x0450, 819}, {0x0452, 0x1E3E, 820},
    {0x1E40, 0x200F, 7458}, {0x2011, 0x2012, 7922}, {0x2017, 0x2017, 7924},
    {0x201A, 0x201B, 7925}, {0x201E, 0x2024, 7927}, {0x2027, 0x202F, 7934},
    {0x2031, 0x2031, 7943}, {0x2034, 0x2034, 7944}, {0x2036, 0x203A, 7945},
    {0x203C, 0x20AB, 7950}, {0x20AD, 0x2102, 8062}, {0x2104, 0x2104, 8148},
    {0x2106, 0x2108, 8149}, {0x210A, 0x2115, 8152}, {0x2117, 0x2120, 8164},
    {0x2122, 0x215F, 8174}, {0x216C, 0x216F, 8236}, {0x217A, 0x218F, 8240},
    {0x2194, 0x2195, 8262}, {0x219A, 0x2207, 8264}, {0x2209, 0x220E, 8374},
    {0x2210, 0x2210, 8380}, {0x2212, 0x2214, 8381}, {0x2216, 0x2219, 8384},
    {0x221B, 0x221C, 8388}, {0x2221, 0x2222, 8390}, {0x2224, 0x2224, 8392},
    {0x2226, 0x2226, 8393}, {0x222C, 0x222D, 8394}, {0x222F, 0x2233, 8396},
    {0x2238, 0x223C, 8401}, {0x223E, 0x2247, 8406}, {0x2249, 0x224B, 8416},
    {0x224D, 0x2251, 8419}, {0x2253, 0x225F, 8424}, {0x2262, 0x2263, 8437},
    {0x2268, 0x226D, 8439}, {0x2270, 0x2294, 8445}, {0x2296, 0x2298, 8482},
    {0x229A, 0x22A4, 8485}, {0x22A6, 0x22BE, 8496}, {0x22C0, 0x2311, 8521},
    {0x2313, 0x245F, 8603}, {0x246A, 0x2473, 8936}, {0x249C, 0x24FF, 8946},
    {0x254C, 0x254F, 9046}, {0x2574, 0x2580, 9050}, {0x2590, 0x2592, 9063},
    {0x2596, 0x259F, 9066}, {0x25A2, 0x25B1, 9076}, {0x25B4, 0x25BB, 9092},
    {0x25BE, 0x25C5, 9100}, {0x25C8, 0x25CA, 9108}, {0x25CC, 0x25CD, 9111},
    {0x25D0, 0x25E1, 9113}, {0x25E6, 0x2604, 9131}, {0x2607, 0x2608, 9162},
    {0x260A, 0x263F, 9164}, {0x2641, 0x2641, 9218}, {0x2643, 0x2E80, 9219},
    {0x2E82, 0x2E83, 11329}, {0x2E85, 0x2E87, 11331}, {0x2E89, 0x2E8A, 11334},
    {0x2E8D, 0x2E96, 11336}, {0x2E98, 0x2EA6, 11346}, {0x2EA8, 0x2EA9, 11361},
    {0x2EAB, 0x2EAD, 11363}, {0x2EAF, 0x2EB2, 11366}, {0x2EB4, 0x2EB5, 11370},
    {0x2EB8, 0x2EBA, 11372}, {0x2EBC, 0x2EC9, 11375}, {0x2ECB, 0x2FEF, 11389},
    {0x2FFC, 0x2FFF, 11682}, {0x3004, 0x3004, 11686}, {0x3018, 0x301C, 11687},
    {0x301F, 0x3020, 11692}, {0x302A, 0x303D, 11694}, {0x303F, 0x3040, 11714},
    {0x3094, 0x309A, 11716}, {0x309F, 0x30A0, 11723}, {0x30F7, 0x30FB, 11725},
    {0x30FF, 0x3104, 11730}, {0x312A, 0x321F, 11736}, {0x322A, 0x3230, 11982},
    {0x3232, 0x32A2, 11989}, {0x32A4, 0x338D, 12102}, {0x3390, 0x339B, 12336},
    {0x339F, 0x33A0, 12348}, {0x33A2, 0x33C3, 12350}, {0x33C5, 0x33CD, 12384},
    {0x33CF, 0x33D0, 12393}, {0x33D3, 0x33D4, 12395}, {0x33D6, 0x3446, 12397},
    {0x3448, 0x3472, 12510}, {0x3474, 0x359D, 12553}, {0x359F, 0x360D, 12851},
    {0x360F, 0x3619, 12962}, {0x361B, 0x3917, 12973}, {0x3919, 0x396D, 13738},
    {0x396F, 0x39CE, 13823}, {0x39D1, 0x39DE, 13919}, {0x39E0, 0x3A72, 13933},
    {0x3A74, 0x3B4D, 14080}, {0x3B4F, 0x3C6D, 14298}, {0x3C6F, 0x3CDF, 14585},
    {0x3CE1, 0x4055, 14698}, {0x4057, 0x415E, 15583}, {0x4160, 0x4336, 15847},
    {0x4338, 0x43AB, 16318}, {0x43AD, 0x43B0, 16434}, {0x43B2, 0x43DC, 16438},
    {0x43DE, 0x44D5, 16481}, {0x44D7, 0x464B, 16729}, {0x464D, 0x4660, 17102},
    {0x4662, 0x4722, 17122}, {0x4724, 0x4728, 17315}, {0x472A, 0x477B, 17320},
    {0x477D, 0x478C, 17402}, {0x478E, 0x4946, 17418}, {0x4948, 0x4979, 17859},
    {0x497B, 0x497C, 17909}, {0x497E, 0x4981, 17911}, {0x4984, 0x4984, 17915},
    {0x4987, 0x499A, 17916}, {0x499C, 0x499E, 17936}, {0x49A0, 0x49B5, 17939},
    {0x49B8, 0x4C76, 17961}, {0x4C78, 0x4C9E, 18664}, {0x4CA4, 0x4D12, 18703},
    {0x4D1A, 0x4DAD, 18814}, {0x4DAF, 0x4DFF, 18962}, {0x9FA6, 0x9FB3, 19043},
    {0x9FBC, 0xD7FF, 19065}, {0xE76C, 0xE76C, 33469}, {0xE7C7, 0xE7C7, 7457},
    {0xE7C8, 0xE7C8, 33470}, {0xE7E7, 0xE7F3, 33471}, {0xE815, 0xE815, 33484},
    {0xE819, 0xE81D, 33485}, {0xE81F, 0xE825, 33490}, {0xE827, 0xE82A, 33497},
    {0xE82D, 0xE830, 33501}, {0xE833, 0xE83A, 33505}, {0xE83C, 0xE842, 33513},
    {0xE844, 0xE853, 33520}, {0xE856, 0xE863, 33536}, {0xE865, 0xF92B, 33550},
    {0xF92D, 0xF978, 37845}, {0xF97A, 0xF994, 37921}, {0xF996, 0xF9E6, 37948},
    {0xF9E8, 0xF9F0, 38029}, {0xF9F2, 0xFA0B, 38038}, {0xFA10, 0xFA10, 38064},
    {0xFA12, 0xFA12, 38065}, {0xFA15, 0xFA17, 38066}, {0xFA19, 0xFA1E, 38069},
    {0xFA22, 0xFA22, 38075}, {0xFA25, 0xFA26, 38076}, {0xFA2A, 0xFE0F, 38078},
    {0xFE1A, 0xFE2F, 39086}, {0xFE32, 0xFE32, 39108}, {0xFE45, 0xFE48, 39109},
    {0xFE53, 0xFE53, 39113}, {0xFE58, 0xFE58, 39114}, {0xFE67, 0xFE67, 39115},
    {0xFE6C, 0xFF00, 39116}, {0xFF5F, 0xFFDF, 39265}, {0xFFE6, 0xFFFF, 39394},
};

// GB18030-2022 gave 18 characters (U+FE10 to U+FE19 and U+9FB4 to U+9FBB) the two-byte codes
// that had been private-use characters before, and those private-use characters the four-byte
// codes the 18 had had: an exchange, so that each keeps a form of its own.
constexpr Run kExchanged[] = {
    {0xE78D, 0xE78D, 39076}, {0xE78E, 0xE78E, 39078}, {0xE78F, 0xE78F, 39077},
    {0xE790, 0xE796, 39079}, {0xE81E, 0xE81E, 19057}, {0xE826, 0xE826, 19058},
    {0xE82B, 0xE82C, 19059}, {0xE832, 0xE832, 19061}, {0xE843, 0xE843, 19062},
    {0xE854, 0xE854, 19063}, {0xE864, 0xE864, 19064},
};

constexpr std::uint32_t kSupplementaryNumber = 189000;
constexpr std::uint32_t kLastNumber = kSupplementaryNumber + 0x10FFFF - 0x10000;

// The two-byte codes this program reads itself rather than through the platform's converter
// of code page 936, in the order of their codes:
//   - 99 characters that GB18030 gives two-byte codes which 936 reads as private-use
//     characters (vertical punctuation, ideographic description characters, CJK radicals,
//     Chinese characters of extension A and U+9FB4 to U+9FBB, pinyin ḿ and ǹ), and A2E3, which
//     GB18030 reads as the euro sign (written as 936's single byte 0x80 all the same). The
//     private-use character 936 reads there is "displaced": it takes its four-byte form;
//   - codes where the converters disagree with GB18030 and 936 alike: A3A0 (the browser reads
//     U+3000, which is A1A1), and six codes that iconv reads as characters beyond the Basic
//     Multilingual Plane (those have four-byte codes of their own).
struct TwoByteCode {
  std::uint16_t code;         // lead byte * 256 + trail byte
  std::uint16_t character;    // what this program reads
  std::uint16_t private_use;  // what code page 936 reads
};

constexpr TwoByteCode kTwoByteCodes[] = {
    {0xA2E3, 0x20AC, 0xE76C}, {0xA3A0, 0xE5E5, 0xE5E5}, {0xA6D9, 0xFE10, 0xE78D},
    {0xA6DA, 0xFE12, 0xE78E}, {0xA6DB, 0xFE11, 0xE78F}, {0xA6DC, 0xFE13, 0xE790},
    {0xA6DD, 0xFE14, 0xE791}, {0xA6DE, 0xFE15, 0xE792}, {0xA6DF, 0xFE16, 0xE793},
    {0xA6EC, 0xFE17, 0xE794}, {0xA6ED, 0xFE18, 0xE795}, {0xA6F3, 0xFE19, 0xE796},
    {0xA8BC, 0x1E3F, 0xE7C7}, {0xA8BF, 0x01F9, 0xE7C8}, {0xA989, 0x303E, 0xE7E7},
    {0xA98A, 0x2FF0, 0xE7E8}, {0xA98B, 0x2FF1, 0xE7E9}, {0xA98C, 0x2FF2, 0xE7EA},
    {0xA98D, 0x2FF3, 0xE7EB}, {0xA98E, 0x2FF4, 0xE7EC}, {0xA98F, 0x2FF5, 0xE7ED},
    {0xA990, 0x2FF6, 0xE7EE}, {0xA991, 0x2FF7, 0xE7EF}, {0xA992, 0x2FF8, 0xE7F0},
    {0xA993, 0x2FF9, 0xE7F1}, {0xA994, 0x2FFA, 0xE7F2}, {0xA995, 0x2FFB, 0xE7F3},
    {0xFE50, 0x2E81, 0xE815}, {0xFE51, 0xE816, 0xE816}, {0xFE52, 0xE817, 0xE817},
    {0xFE53, 0xE818, 0xE818}, {0xFE54, 0x2E84, 0xE819}, {0xFE55, 0x3473, 0xE81A},
    {0xFE56, 0x3447, 0xE81B}, {0xFE57, 0x2E88, 0xE81C}, {0xFE58, 0x2E8B, 0xE81D},
    {0xFE59, 0x9FB4, 0xE81E}, {0xFE5A, 0x359E, 0xE81F}, {0xFE5B, 0x361A, 0xE820},
    {0xFE5C, 0x360E, 0xE821}, {0xFE5D, 0x2E8C, 0xE822}, {0xFE5E, 0x2E97, 0xE823},
    {0xFE5F, 0x396E, 0xE824}, {0xFE60, 0x3918, 0xE825}, {0xFE61, 0x9FB5, 0xE826},
    {0xFE62, 0x39CF, 0xE827}, {0xFE63, 0x39DF, 0xE828}, {0xFE64, 0x3A73, 0xE829},
    {0xFE65, 0x39D0, 0xE82A}, {0xFE66, 0x9FB6, 0xE82B}, {0xFE67, 0x9FB7, 0xE82C},
    {0xFE68, 0x3B4E, 0xE82D}, {0xFE69, 0x3C6E, 0xE82E}, {0xFE6A, 0x3CE0, 0xE82F},
    {0xFE6B, 0x2EA7, 0xE830}, {0xFE6C, 0xE831, 0xE831}, {0xFE6D, 0x9FB8, 0xE832},
    {0xFE6E, 0x2EAA, 0xE833}, {0xFE6F, 0x4056, 0xE834}, {0xFE70, 0x415F, 0xE835},
    {0xFE71, 0x2EAE, 0xE836}, {0xFE72, 0x4337, 0xE837}, {0xFE73, 0x2EB3, 0xE838},
    {0xFE74, 0x2EB6, 0xE839}, {0xFE75, 0x2EB7, 0xE83A}, {0xFE76, 0xE83B, 0xE83B},
    {0xFE77, 0x43B1, 0xE83C}, {0xFE78, 0x43AC, 0xE83D}, {0xFE79, 0x2EBB, 0xE83E},
    {0xFE7A, 0x43DD, 0xE83F}, {0xFE7B, 0x44D6, 0xE840}, {0xFE7C, 0x4661, 0xE841},
    {0xFE7D, 0x464C, 0xE842}, {0xFE7E, 0x9FB9, 0xE843}, {0xFE80, 0x4723, 0xE844},
    {0xFE81, 0x4729, 0xE845}, {0xFE82, 0x477C, 0xE846}, {0xFE83, 0x478D, 0xE847},
    {0xFE84, 0x2ECA, 0xE848}, {0xFE85, 0x4947, 0xE849}, {0xFE86, 0x497A, 0xE84A},
    {0xFE87, 0x497D, 0xE84B}, {0xFE88, 0x4982, 0xE84C}, {0xFE89, 0x4983, 0xE84D},
    {0xFE8A, 0x4985, 0xE84E}, {0xFE8B, 0x4986, 0xE84F}, {0xFE8C, 0x499F, 0xE850},
    {0xFE8D, 0x499B, 0xE851}, {0xFE8E, 0x49B7, 0xE852}, {0xFE8F, 0x49B6, 0xE853},
    {0xFE90, 0x9FBA, 0xE854}, {0xFE91, 0xE855, 0xE855}, {0xFE92, 0x4CA3, 0xE856},
    {0xFE93, 0x4C9F, 0xE857}, {0xFE94, 0x4CA0, 0xE858}, {0xFE95, 0x4CA1, 0xE859},
    {0xFE96, 0x4C77, 0xE85A}, {0xFE97, 0x4CA2, 0xE85B}, {0xFE98, 0x4D13, 0xE85C},
    {0xFE99, 0x4D14, 0xE85D}, {0xFE9A, 0x4D15, 0xE85E}, {0xFE9B, 0x4D16, 0xE85F},
    {0xFE9C, 0x4D17, 0xE860}, {0xFE9D, 0x4D18, 0xE861}, {0xFE9E, 0x4D19, 0xE862},
    {0xFE9F, 0x4DAE, 0xE863}, {0xFEA0, 0x9FBB, 0xE864},
};

constexpr std::uint32_t kEuroSign = 0x20AC;  // 936's 0x80, whatever else reads as it

// All displaced private-use characters lie in this range, but U+F8F5, which Windows' code page
// 936 writes as the byte FF that no converter reads back.
constexpr std::uint32_t kFirstDisplaced = 0xE76C, kLastDisplaced = 0xE864;
constexpr std::uint32_t kWrittenAsFF = 0xF8F5;

const TwoByteCode* FindCode(unsigned code) {
  const auto it = std::lower_bound(std::begin(kTwoByteCodes), std::end(kTwoByteCodes), code,
                                   [](const TwoByteCode& c, unsigned v) { return c.code < v; });
  return it != std::end(kTwoByteCodes) && it->code == code ? it : nullptr;
}

// The two-byte code this program writes for a code point, or 0 when it writes what code page
// 936 writes (or the four-byte form).
unsigned TwoByteCodeOf(std::uint32_t code_point) {
  if (code_point < 0x01F9 || code_point > 0xFE19 || code_point == kEuroSign) return 0;
  static const auto by_character = [] {
    std::array<TwoByteCode, std::size(kTwoByteCodes)> sorted{};
    std::copy(std::begin(kTwoByteCodes), std::end(kTwoByteCodes), sorted.begin());
    std::sort(sorted.begin(), sorted.end(),
              [](const TwoByteCode& a, const TwoByteCode& b) { return a.character < b.character; });
    return sorted;
  }();
  const auto it = std::lower_bound(
      by_character.begin(), by_character.end(), code_point,
      [](const TwoByteCode& c, std::uint32_t v) { return c.character < v; });
  return it != by_character.end() && it->character == code_point ? it->code : 0;
}

const Run* FindRunOfCodePoint(std::uint32_t code_point) {
  const auto in = [&](const Run& r) { return code_point >= r.first && code_point <= r.last; };
  const Run* run = std::find_if(std::begin(kRuns), std::end(kRuns), in);
  if (run != std::end(kRuns)) return run;
  run = std::find_if(std::begin(kExchanged), std::end(kExchanged), in);
  return run != std::end(kExchanged) ? run : nullptr;
}

const Run* FindRunOfNumber(std::uint32_t number) {
  const auto in = [&](const Run& r) {
    return number >= r.number && number <= r.number + (r.last - r.first);
  };
  const Run* run = std::find_if(std::begin(kExchanged), std::end(kExchanged), in);
  if (run != std::end(kExchanged)) return run;
  run = std::find_if(std::begin(kRuns), std::end(kRuns), in);
  return run != std::end(kRuns) ? run : nullptr;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr std::size_t kPiece = 4096;               // bytes converted at a time after a failure

// Converts a run of characters of one or two bytes through the platform's converter. Lenient:
// a character that does not convert becomes U+FFFD and its first byte is passed over; strict:
// false, with the offset of the first such byte (counted from `offset`).
bool ConvertGbkRun(std::string_view run, std::size_t offset, std::string& utf8, bool lenient,
                   std::size_t* bad_offset) {
  std::string converted;
  std::size_t bad = 0;
  if (GbkToUtf8(run, converted, &bad)) {
    utf8 += converted;
    return true;
  }
  if (!lenient) {
    if (bad_offset) *bad_offset = offset + bad;
    return false;
  }
  // Piece by piece, and character by character within a piece that fails, so that a text
  // full of bad bytes costs no more than one call per character.
  for (std::size_t start = 0; start < run.size();) {
    std::size_t end = start;
    while (end < run.size() && end - start < kPiece) end += CharLength(run, end);
    if (GbkToUtf8(run.substr(start, end - start), converted)) {
      utf8 += converted;
      start = end;
      continue;
    }
    for (std::size_t pos = start; pos < end;) {
      const std::size_t length = CharLength(run, pos);
      if (GbkToUtf8(run.substr(pos, length), converted)) {
        utf8 += converted;
        pos += length;
      } else {
        utf8 += kReplacement;
        ++pos;
      }
    }
    start = end;
  }
  return true;
}

bool DecodeWindowText(std::string_view text, std::string& utf8, bool lenient,
                      std::size_t* bad_offset) {
  utf8.clear();
  std::size_t run = 0;  // start of the characters that go through the platform together
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharLength(text, pos);
    std::uint32_t code_point = kNoCodePoint;
    bool ours = false;
    if (length == 4) {
      ours = true;
      code_point = DecodeFourByteForm(text.substr(pos, 4));
    } else if (length == 2) {
      code_point = TwoByteCharacter(static_cast<unsigned char>(text[pos]),
                                    static_cast<unsigned char>(text[pos + 1]));
      ours = code_point != kNoCodePoint;
    }
    if (ours) {
      if (!ConvertGbkRun(text.substr(run, pos - run), run, utf8, lenient, bad_offset)) {
        return false;
      }
      if (code_point != kNoCodePoint) {
        AppendUtf8(code_point, utf8);
      } else if (lenient) {
        utf8 += kReplacement;
      } else {
        if (bad_offset) *bad_offset = pos;
        return false;
      }
      run = pos + length;
    }
    pos += length;
  }
  return ConvertGbkRun(text.substr(run), run, utf8, lenient, bad_offset);
}

// Whether the UTF-8 text holds a displaced private-use character. They all start with EE
// (U+E76C to U+E864) or EF (U+F8F5), so only the characters that do are looked at.
bool HoldsDisplacedPrivateUse(std::string_view utf8) {
  for (std::size_t pos = utf8.find_first_of("\xEE\xEF"); pos != std::string_view::npos;
       pos = utf8.find_first_of("\xEE\xEF", pos + 1)) {
    if (IsDisplacedPrivateUse(DecodeUtf8At(utf8, pos).value)) return true;
  }
  return false;
}

// Converts a run of UTF-8 (no character of ours in it) through the platform's converter, each
// character it has no form for in its four-byte form. False when one has neither. The
// converter is handed a window of the run that grows while it converts and shrinks where it
// fails, so that a run full of such characters costs no more than one short call for each.
bool EncodeRun(std::string_view utf8, std::string& text) {
  constexpr std::size_t kSmallest = 64;
  std::size_t window = utf8.size();
  std::string converted;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t end = std::min(utf8.size(), pos + window);
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::size_t bad = 0;
    if (Utf8ToGbk(utf8.substr(pos, end - pos), converted, &bad)) {
      text += converted;
      pos = end;
      window = std::min<std::size_t>(window * 2, kPiece);
      continue;
    }
    Utf8ToGbk(utf8.substr(pos, bad), converted);
    text += converted;
    const CodePoint cp = DecodeUtf8At(utf8, pos + bad);
    if (!AppendFourByteForm(cp.value, text)) return false;
    pos += bad + cp.length;
    window = kSmallest;
  }
  return true;
}

}  // namespace

bool AppendFourByteForm(std::uint32_t code_point, std::string& out) {
  std::uint32_t number;
  if (code_point >= 0x10000 && code_point <= 0x10FFFF) {
    number = kSupplementaryNumber + (code_point - 0x10000);
  } else {
    const Run* run = FindRunOfCodePoint(code_point);
    if (run == nullptr) return false;
    number = run->number + (code_point - run->first);
  }
  char bytes[4];
  bytes[3] = static_cast<char>(0x30 + number % 10);
  number /= 10;
  bytes[2] = static_cast<char>(0x81 + number % 126);
  number /= 126;
  bytes[1] = static_cast<char>(0x30 + number % 10);
  bytes[0] = static_cast<char>(0x81 + number / 10);
  out.append(bytes, 4);
  return true;
}

std::uint32_t DecodeFourByteForm(std::string_view bytes) {
  if (!IsFourByteCharAt(bytes, 0)) return kNoCodePoint;
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  const std::uint32_t number =
      (((b(0) - 0x81) * 10 + (b(1) - 0x30)) * 126 + (b(2) - 0x81)) * 10 + (b(3) - 0x30);
  if (number >= kSupplementaryNumber) {
    return number <= kLastNumber ? 0x10000 + (number - kSupplementaryNumber) : kNoCodePoint;
  }
  const Run* run = FindRunOfNumber(number);
  return run ? run->first + (number - run->number) : kNoCodePoint;
}

std::uint32_t TwoByteCharacter(unsigned char lead, unsigned char trail) {
  if (lead != 0xA2 && lead != 0xA3 && lead != 0xA6 && lead != 0xA8 && lead != 0xA9 &&
      lead != 0xFE) {
    return kNoCodePoint;
  }
  const TwoByteCode* c = FindCode(lead * 256u + trail);
  return c ? c->character : kNoCodePoint;
}

bool IsDisplacedPrivateUse(std::uint32_t code_point) {
  if (code_point == kWrittenAsFF) return true;
  if (code_point < kFirstDisplaced || code_point > kLastDisplaced) return false;
  return std::any_of(std::begin(kTwoByteCodes), std::end(kTwoByteCodes), [&](const TwoByteCode& c) {
    return c.private_use == code_point && c.character != c.private_use;
  });
}

bool CodePage936ReadsAlike(std::string_view text) {
  // Called for every text the window shows: most bytes are passed over without a call.
  for (std::size_t pos = 0; pos < text.size();) {
    if (!IsLeadByte(text[pos]) || pos + 1 == text.size()) {
      ++pos;
      continue;
    }
    if (IsFourByteCharAt(text, pos)) return false;
    if (TwoByteCharacter(static_cast<unsigned char>(text[pos]),
                         static_cast<unsigned char>(text[pos + 1])) != kNoCodePoint) {
      return false;
    }
    pos += 2;
  }
  return true;
}

bool WindowTextToUtf8(std::string_view text, std::string& utf8, std::size_t* bad_offset) {
  return DecodeWindowText(text, utf8, false, bad_offset);
}

std::string WindowTextToUtf8Lenient(std::string_view text) {
  std::string utf8;
  DecodeWindowText(text, utf8, true, nullptr);
  return utf8;
}

bool Utf8ToWindowText(std::string_view utf8, std::string& text, std::size_t* bad_offset) {
  text.clear();
  const std::size_t bad = FirstInvalidUtf8(utf8);
  if (bad != utf8.size()) {
    if (bad_offset) *bad_offset = bad;
    return false;
  }
  // The common case: code page 936 has every character, and none of them is displaced.
  if (!HoldsDisplacedPrivateUse(utf8) && Utf8ToGbk(utf8, text)) return true;
  text.clear();
  // Piece by piece, so that many characters without a two-byte form cost little more than a
  // few; the characters this program writes itself end a run.
  for (std::size_t start = 0; start < utf8.size();) {
    std::size_t end = std::min(utf8.size(), start + kPiece);
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::size_t run = start;
    for (std::size_t pos = start; pos < end;) {
      const CodePoint cp = DecodeUtf8At(utf8, pos);
      const unsigned code = TwoByteCodeOf(cp.value);
      if (code != 0 || IsDisplacedPrivateUse(cp.value)) {
        if (!EncodeRun(utf8.substr(run, pos - run), text)) return false;
        if (code != 0) {
          text += static_cast<char>(code >> 8);
          text += static_cast<char>(code & 0xFF);
        } else {
          AppendFourByteForm(cp.value, text);
        }
        run = pos + cp.length;
      }
      pos += cp.length;
    }
    if (!EncodeRun(utf8.substr(run, end - run), text)) return false;
    start = end;
  }
  return true;
}

}  // namespace quillora::text

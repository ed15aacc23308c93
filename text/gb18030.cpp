#include "text/gb18030.h"

#include <algorithm>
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

constexpr std::uint32_t kSupplementaryNumber = 189000;
constexpr std::uint32_t kLastNumber = kSupplementaryNumber + 0x10FFFF - 0x10000;

}  // namespace

bool AppendFourByteForm(std::uint32_t code_point, std::string& out) {
  std::uint32_t number;
  if (code_point >= 0x10000 && code_point <= 0x10FFFF) {
    number = kSupplementaryNumber + (code_point - 0x10000);
  } else {
    const auto run = std::find_if(std::begin(kRuns), std::end(kRuns), [&](const Run& r) {
      return code_point >= r.first && code_point <= r.last;
    });
    if (run == std::end(kRuns)) return false;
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
  for (const Run& r : kRuns) {
    if (number >= r.number && number <= r.number + (r.last - r.first)) {
      return r.first + (number - r.number);
    }
  }
  return kNoCodePoint;
}

bool WindowTextToUtf8(std::string_view text, std::string& utf8, std::size_t* bad_offset) {
  utf8.clear();
  std::string piece;
  std::size_t run = 0;  // start of the characters of one or two bytes not yet converted
  auto flush_run = [&](std::size_t end) {
    std::size_t bad = 0;
    if (!GbkToUtf8(text.substr(run, end - run), piece, &bad)) {
      if (bad_offset) *bad_offset = run + bad;
      return false;
    }
    utf8 += piece;
    return true;
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharLength(text, pos);
    if (length == 4) {
      if (!flush_run(pos)) return false;
      const std::uint32_t code_point = DecodeFourByteForm(text.substr(pos, 4));
      if (code_point == kNoCodePoint) {
        if (bad_offset) *bad_offset = pos;
        return false;
      }
      AppendUtf8(code_point, utf8);
      run = pos + 4;
    }
    pos += length;
  }
  return flush_run(text.size());
}

bool Utf8ToWindowText(std::string_view utf8, std::string& text, std::size_t* bad_offset) {
  text.clear();
  if (Utf8ToGbk(utf8, text)) return true;  // the common case: everything has a GBK form
  text.clear();
  // Piece by piece, so that many characters without one cost little more than a few.
  constexpr std::size_t kPiece = 4096;
  std::string converted;
  for (std::size_t start = 0; start < utf8.size();) {
    std::size_t end = std::min(utf8.size(), start + kPiece);
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::size_t pos = start;
    while (pos < end) {
      std::size_t bad = 0;
      if (Utf8ToGbk(utf8.substr(pos, end - pos), converted, &bad)) {
        text += converted;
        break;
      }
      Utf8ToGbk(utf8.substr(pos, bad), converted);
      text += converted;
      const CodePoint cp = DecodeUtf8At(utf8, pos + bad);
      if (!AppendFourByteForm(cp.value, text)) {
        if (bad_offset) *bad_offset = pos + bad;
        text.clear();
        return false;
      }
      pos += bad + cp.length;
    }
    start = end;
  }
  return true;
}

}  // namespace quillora::text

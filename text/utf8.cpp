/*
 * Checks, repairs, decodes and encodes UTF-8, and converts between UTF-8 and UTF-16 byte strings.
 * SequenceLength is the one validator: it gives the byte length of the well-formed sequence at a
 * position, or 0. FirstInvalidUtf8, IsValidUtf8, ReplaceInvalidUtf8 and DecodeUtf8At all step
 * through text by its result. AppendUtf8 is the one encoder, and Utf16ToUtf8 calls it for each
 * code point. Utf8ToUtf16 walks its input with DecodeUtf8At.
 */
#include "text/utf8.h"

#include <cstdio>

namespace quillora::text {

namespace {

unsigned char Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool IsContinuation(std::string_view s, std::size_t i) {
  return i < s.size() && (Byte(s, i) & 0xC0u) == 0x80u;
}

// Length of the well-formed sequence at `pos`, or 0.
std::size_t SequenceLength(std::string_view s, std::size_t pos) {
  const unsigned b = Byte(s, pos);
  if (b < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because any two-byte sequence they start is an overlong form of an
  // ASCII character.
  if (b >= 0xC2 && b <= 0xDF) return IsContinuation(s, pos + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // Continuation bytes are checked before b1 is read, so a sequence cut off at the end of the
    // text yields 0 instead of reading past it.
    if (!IsContinuation(s, pos + 1) || !IsContinuation(s, pos + 2)) return 0;
    const unsigned b1 = Byte(s, pos + 1);
    if (b == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b == 0xED && b1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!IsContinuation(s, pos + 1) || !IsContinuation(s, pos + 2) ||
        !IsContinuation(s, pos + 3)) {
      return 0;
    }
    const unsigned b1 = Byte(s, pos + 1);
    if (b == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b == 0xF4 && b1 >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  // Reached by continuation bytes 0x80..0xBF used as lead bytes, and by 0xC0, 0xC1 and 0xF5..0xFF,
  // none of which start a well-formed sequence.
  return 0;
}

}  // namespace

std::size_t FirstInvalidUtf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t n = SequenceLength(s, pos);
    // pos stays on the first byte of the bad sequence, so the result is that byte's offset, or
    // s.size() when the loop ran off the end.
    if (n == 0) break;
    pos += n;
  }
  return pos;
}

bool IsValidUtf8(std::string_view s) { return FirstInvalidUtf8(s) == s.size(); }

CodePoint DecodeUtf8At(std::string_view s, std::size_t pos) {
  const std::size_t n = SequenceLength(s, pos);
  // A byte that starts no well-formed sequence comes back as its own value with length 1, so a
  // caller's walk still advances.
  if (n <= 1) return {Byte(s, pos), 1};
  // 0x7F >> n keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for n of 2, 3 or 4. For
  // E4 B8 AD the value goes 0x04, then 0x138, then 0x4E2D.
  std::uint32_t value = Byte(s, pos) & (0x7Fu >> n);
  for (std::size_t i = 1; i < n; ++i) value = (value << 6) | (Byte(s, pos + i) & 0x3Fu);
  return {value, n};
}

// The range picks the shortest form; for 0x4E2D the three-byte branch gives E4 B8 AD.
void AppendUtf8(std::uint32_t code_point, std::string& out) {
  const std::uint32_t cp = code_point;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string CodePointName(std::uint32_t code_point) {
  char buffer[16];
  // %04X pads to four hex digits but never cuts, so U+1F600 comes out with five.
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code_point));
  return buffer;
}

bool StripUtf8Bom(std::string_view& s) {
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") {
    s.remove_prefix(3);
    return true;
  }
  return false;
}

std::string ReplaceInvalidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t n = SequenceLength(s, pos);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is consumed, so each bad byte gets its own U+FFFD: E4 B8 at the end of the
      // text becomes two replacements.
      ++pos;
    } else {
      out.append(s, pos, n);
      pos += n;
    }
  }
  return out;
}

bool Utf16ToUtf8(std::string_view utf16, bool big_endian, std::string& utf8) {
  // utf8 is cleared first, so after a false return it holds what was converted before the failing
  // unit.
  utf8.clear();
  if (utf16.size() % 2 != 0) return false;
  // Each two-byte unit becomes at most three UTF-8 bytes and each four-byte surrogate pair exactly
  // four, so this reservation covers the output.
  utf8.reserve(utf16.size() * 3 / 2);
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const std::uint32_t a = Byte(utf16, i), b = Byte(utf16, i + 1);
    return big_endian ? (a << 8) | b : (b << 8) | a;
  };
  for (std::size_t i = 0; i < utf16.size(); i += 2) {
    std::uint32_t cp = unit(i);
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate in the last unit has no low half to pair with.
      if (i + 2 >= utf16.size()) return false;
      const std::uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step of i skips the
      // low unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(cp, utf8);
  }
  return true;
}

std::string Utf8ToUtf16(std::string_view utf8, bool big_endian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  auto put = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePoint cp = DecodeUtf8At(utf8, pos);
    if (cp.value >= 0x10000) {
      // This is the inverse of the pairing in Utf16ToUtf8: 0x1F600 becomes D83D, then DE00.
      put(0xD800 + ((cp.value - 0x10000) >> 10));
      put(0xDC00 + ((cp.value - 0x10000) & 0x3FF));
    } else {
      put(cp.value);
    }
    pos += cp.length;
  }
  return out;
}

}  // namespace quillora::text

/*
 * Decides whether bytes without a byte-order mark read as UTF-8 or GBK. AutoReadsAsUtf8 requires
 * valid UTF-8 and takes any character from U+0800 up as UTF-8. Otherwise it prefers GBK unless
 * GbkToUtf8Strict refuses the bytes, which happens for bytes GbkToUtf8 rejects and for text that
 * maps into the private-use area.
 */
#include "text/which_encoding.h"

#include "text/encoding.h"
#include "text/gbk.h"
#include "text/utf8.h"

namespace quillora::text {

namespace {

// Whether a text holds a character from U+0800 up: Chinese in UTF-8 always does.
bool HasWideCharacter(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Only called on text IsValidUtf8 has accepted, so each step decodes a whole character.
    const CodePoint cp = DecodeUtf8At(utf8, pos);
    if (cp.value >= 0x800) return true;
    pos += cp.length;
  }
  return false;
}

}  // namespace

std::optional<std::size_t> FindPrivateUse(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePoint cp = DecodeUtf8At(utf8, pos);
    // The offset returned is in UTF-8 bytes; GbkToUtf8Strict maps it back to GBK.
    if (cp.value >= 0xE000 && cp.value <= 0xF8FF) return pos;
    pos += cp.length;
  }
  return std::nullopt;
}

bool GbkToUtf8Strict(std::string_view gbk, std::string& utf8, std::size_t* bad_offset) {
  if (!GbkToUtf8(gbk, utf8, bad_offset)) return false;
  const std::optional<std::size_t> pua = FindPrivateUse(utf8);
  // When a private-use character is found, utf8 still holds the full conversion.
  if (!pua) return true;
  if (bad_offset) {
    // Back to the GBK offset: convert the part before the character.
    std::size_t gbk_pos = 0, utf8_pos = 0;
    std::string piece;
    // Converts piece by piece, CharLength bytes at a time, and sums the UTF-8 sizes until they
    // reach the private-use character's offset; gbk_pos is then on the GBK bytes that produced it.
    while (gbk_pos < gbk.size() && utf8_pos < *pua) {
      const std::size_t n = CharLength(gbk, gbk_pos);
      GbkToUtf8(gbk.substr(gbk_pos, n), piece);
      utf8_pos += piece.size();
      gbk_pos += n;
    }
    *bad_offset = gbk_pos;
  }
  return false;
}

bool AutoReadsAsUtf8(std::string_view bytes) {
  if (!IsValidUtf8(bytes)) return false;
  if (HasWideCharacter(bytes)) return true;
  std::string ignored;
  // Valid UTF-8 whose characters all lie below U+0800 counts as UTF-8 only when the strict GBK
  // reading is refused.
  return !GbkToUtf8Strict(bytes, ignored, nullptr);
}

}  // namespace quillora::text

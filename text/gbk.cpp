/*
 * Searches GBK texts by stepping from one character start to the next with CharLength, so that a
 * match never begins inside a two-byte or four-byte character.
 */
#include "text/gbk.h"

namespace quillora::text {

std::size_t FindAtCharStart(std::string_view haystack, std::string_view needle,
                            std::size_t from) {
  if (needle.empty()) return std::string_view::npos;
  for (std::size_t pos = from; pos < haystack.size(); pos += CharLength(haystack, pos)) {
    // A needle that runs past the end compares short and fails.
    if (haystack.compare(pos, needle.size(), needle) == 0) return pos;
  }
  return std::string_view::npos;
}

std::size_t FindLastCharAtCharStart(std::string_view s, char c) {
  std::size_t found = std::string_view::npos;
  for (std::size_t pos = 0; pos < s.size(); pos += CharLength(s, pos)) {
    // A trail byte equal to `c` is stepped over, never matched.
    if (s[pos] == c) found = pos;
  }
  return found;
}

}  // namespace quillora::text

/*
 * Splits text into line views by scanning each byte for CR or LF.
 */
#include "generator/lines.h"

namespace quillora {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != '\r' && text[pos] != '\n') continue;
    lines.push_back(text.substr(start, pos - start));
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    start = pos + 1;
  }
  // Example: "a\r\nb\n" gives "a" and "b"; the trailing LF leaves start at the size, so no empty
  // third line is added.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace quillora

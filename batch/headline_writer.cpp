/*
 * Builds the writer's tables once: for each layout part it composes `before + piece + after` for
 * every line of that part's list into the shared text_, and keeps each composition's offset and
 * length per line. Append then grows a string by Room() bytes, lets Write copy the chosen pieces
 * there and cuts the string back to where Write stopped.
 */
#include "batch/headline_writer.h"

#include <algorithm>

namespace quillora {

HeadlineWriter::HeadlineWriter(const std::array<std::vector<std::string>, 3>& pieces,
                               const std::vector<LinePart>& layout) {
  std::size_t longest_line = 0;
  for (const LinePart& part : layout) {
    std::vector<Span> spans;
    spans.reserve(pieces[part.list].size());
    std::size_t longest = 0;
    for (const std::string& piece : pieces[part.list]) {
      const Span span{text_.size(), part.before.size() + piece.size() + part.after.size()};
      text_ += part.before;
      text_ += piece;
      text_ += part.after;
      spans.push_back(span);
      longest = std::max(longest, span.length);
    }
    longest_line += longest;
    parts_.push_back(std::move(spans));
  }
  // The fixed-size copy of a short piece at the end of text_ reads this far.
  text_.append(kBlock, '\0');
  room_ = longest_line + kBlock;
}

void HeadlineWriter::Append(std::string& out, const LineTriple& choice) const {
  const std::size_t size = out.size();
  out.resize(size + room_);
  // Write may copy up to kBlock bytes past the line's end, so the string first grows by the whole
  // room and only then shrinks to the returned end, which drops those extra bytes.
  out.resize(static_cast<std::size_t>(Write(&out[size], choice) - out.data()));
}

}  // namespace quillora

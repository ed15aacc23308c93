// Writes headline lines fast: each part of a line as the format lays it out (a list's piece
// with the fixed text around it) is composed once for every line of its list, so that a
// headline is three copies (six for JSON Lines) of ready bytes, whatever the format.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "batch/headline_space.h"
#include "batch/output_format.h"

namespace quillora {

class HeadlineWriter {
 public:
  HeadlineWriter() = default;
  // pieces[k]: the lines of list k as the format writes them (escaped, in the output's
  // encoding); `layout` from LineLayout, which names the lists in turn.
  HeadlineWriter(const std::array<std::vector<std::string>, 3>& pieces,
                 const std::vector<LinePart>& layout);

  // The bytes Write may touch beyond `at`: the longest line and a little more, which it may
  // overwrite with bytes that the next line or the end replaces.
  std::size_t Room() const { return room_; }

  // Writes the line of one choice at `at` (with Room() bytes there) and returns its end.
  char* Write(char* at, const LineTriple& choice) const {
    // Every layout names the lists in turn: prefix, connector, suffix, and again for JSON Lines.
    for (std::size_t k = 0; k < parts_.size(); k += 3) {
      at = Copy(at, parts_[k][choice.prefix]);
      at = Copy(at, parts_[k + 1][choice.connector]);
      at = Copy(at, parts_[k + 2][choice.suffix]);
    }
    return at;
  }

  void Append(std::string& out, const LineTriple& choice) const;

 private:
  static constexpr std::size_t kBlock = 32;
  struct Span {
    std::size_t offset, length;
  };
  char* Copy(char* at, Span span) const {
    const char* from = text_.data() + span.offset;
    // A short piece is copied as a block of fixed size, which compiles to a few moves.
    if (span.length <= kBlock) {
      std::memcpy(at, from, kBlock);
    } else {
      std::memcpy(at, from, span.length);
    }
    return at + span.length;
  }

  std::string text_;                      // every composed piece, and kBlock bytes after the last
  std::vector<std::vector<Span>> parts_;  // part -> line of its list -> its composed piece
  std::size_t room_ = kBlock;
};

}  // namespace quillora

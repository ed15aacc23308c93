// What a batch is: the three lists as they take part, the separator that joins them, the
// length limits, and the headlines picked from the choices that fit. quillora-cli and the page
// are front ends of this one engine; they read options and lists and write what it makes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/headline_space.h"
#include "batch/headline_writer.h"
#include "batch/lengths.h"
#include "batch/output_format.h"
#include "batch/pcg32.h"
#include "batch/phrase_lists.h"

namespace quillora {

struct BatchOptions {
  std::uint64_t count = 10;
  bool unique = false;
  LengthLimits limits;
  std::string separator = ",";  // UTF-8; may be empty
  OutputFormat format = OutputFormat::kText;
  std::string line_end = "\n";
};

class Batch {
 public:
  // The lists (UTF-8 lines) must outlive the batch. An empty list takes part as one empty
  // phrase, as in the window.
  Batch(const std::array<PhraseList, 3>& lists, const BatchOptions& options);

  const BatchOptions& Options() const { return options_; }
  const HeadlineSpace& Space() const { return space_; }

  // Turns what the headlines are made of (the phrases and the separator as the output format
  // writes them) into another encoding, before the first headline is written. Only what the
  // format writes is converted (CSV writes no separator). The piece `convert` refused, if any:
  // list 0 to 2 and its line, or list 3 for the separator; the pieces are then unusable.
  struct Refused {
    int list;
    std::size_t line;
  };
  std::optional<Refused> ConvertPieces(const std::function<bool(std::string&)>& convert);
  // The pieces as they stand: list `i`'s lines, and the separator.
  const std::vector<std::string>& Pieces(int i) const { return pieces_[i]; }
  const std::string& SeparatorPiece() const { return separator_piece_; }

  // Whether any choice of phrases fits the limits; when none does, a message that says the
  // shortest and the longest headline the lists can make.
  bool AnyFits() const;
  std::string NoFitMessage() const;

  // One choice of lines, every choice whose headline fits equally likely. Without limits (or
  // with limits every choice meets) the same draws as ever: prefix, connector, suffix.
  LineTriple PickChoice(Pcg32& rng) const { return space_.PickChoice(rng); }

  // Distinct fitting headline texts in random order, each set equally likely (see
  // HeadlineSpace::PickDistinct).
  HeadlineSpace::PickResult PickDistinct(std::uint64_t count, Pcg32& rng,
                                         const std::function<void(const LineTriple&)>& emit) const;

  // The message for standard error after PickDistinct, "" when there is nothing to say.
  // `failed` is set when the batch must end with an error.
  std::string PickDistinctMessage(const HeadlineSpace::PickResult& result, bool& failed) const;

  // Appends the headline line of one choice in the output format, line end included.
  void AppendHeadline(std::string& out, const LineTriple& choice) const {
    writer_.Append(out, choice);
  }
  // The same, for a writer of its own buffers.
  const HeadlineWriter& Writer() const { return writer_; }

  // What --stats prints: the lists, the distinct headlines in all and within the limits, the
  // headline lengths (shortest, median, longest) and their histogram, and the repeats to
  // expect in a batch of `count`. UTF-8, each line ended by `line_end`. Every line fits 80
  // columns but the first three, which name where each list comes from, as they always did.
  std::string StatsText(std::string_view line_end) const;

 private:
  // "of at most 30 characters", "of 5 to 30 characters", "of at least 5 characters".
  std::string LimitsText() const;
  void ComposeLines();

  const std::array<PhraseList, 3>& lists_;
  BatchOptions options_;
  // The phrases as the texts that --unique and --stats tell apart hold them: in the text format
  // as it writes them, else as they are.
  std::array<std::vector<std::string>, 3> phrases_;
  std::array<std::vector<std::string>, 3> pieces_;
  std::string separator_piece_;
  HeadlineSpace space_;
  HeadlineWriter writer_;
};

// The histogram of headline lengths as text: a row for each length, or for each range of
// lengths when there are many, with the share of the choices in per cent and a bar of "#"
// (within the limits) and "-" (cut by them). ASCII only, at most 79 columns.
std::string LengthHistogram(const LengthFigures& figures, const LengthLimits& limits,
                            std::string_view line_end);

}  // namespace quillora

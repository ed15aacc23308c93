// How the command line tool writes a headline: plain text, the three phrases joined by a
// separator ("prefix,connector,suffix" by default, as the window joins them), CSV with a header
// row (RFC 4180 quoting) or JSON Lines, whose "headline" field is the text format's headline.
//
// Phrases are escaped once, before the first headline: a headline line is then only the
// concatenation of ready pieces and fixed texts, whatever the format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillora {

enum class OutputFormat { kText, kCsv, kJsonl };

// A phrase as it stands in a field of the format: for text unchanged but for a line break
// (CR LF, LF or CR), which becomes one space, quoted when it must be
// for CSV, the inside of a JSON string (without the quotes) for JSON Lines.
std::string EscapePhrase(std::string_view phrase, OutputFormat format);

// What comes before the first headline: the CSV header row, else nothing.
std::string OutputHeader(OutputFormat format, std::string_view line_end);

// One part of a headline line: the piece of list `list` (0 prefixes, 1 connectors, 2 suffixes)
// with the fixed text the format writes before and after it.
struct LinePart {
  int list;
  std::string before, after;
};

// The parts of a headline line in the order the format writes them; joined, with each list's
// escaped piece, they are the line. `separator` is escaped (CSV writes none: it has columns of
// its own). JSON Lines writes each piece twice: in its field and in "headline", whose escaped
// form is the escaped pieces joined by the escaped separator, as escaping works character by
// character.
std::vector<LinePart> LineLayout(OutputFormat format, std::string_view separator,
                                 std::string_view line_end);

}  // namespace quillora

// How the command line tool writes a headline: plain text, the three phrases joined by a
// separator ("prefix,connector,suffix" by default, as the window joins them), CSV with a header
// row (RFC 4180 quoting) or JSON Lines, whose "headline" field is the text format's headline.
//
// Phrases are escaped once, before the first headline: a headline line is then only the
// concatenation of three ready pieces, whatever the format.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

enum class OutputFormat { kText, kCsv, kJsonl };

// A phrase as it stands in a field of the format: for text unchanged but for a line break
// (CR LF, LF or CR), which becomes one space, quoted when it must be
// for CSV, the inside of a JSON string (without the quotes) for JSON Lines.
std::string EscapePhrase(std::string_view phrase, OutputFormat format);

// What comes before the first headline: the CSV header row, else nothing.
std::string OutputHeader(OutputFormat format, std::string_view line_end);

// Appends one headline from three escaped pieces and the escaped separator (CSV has none).
void AppendHeadline(std::string& out, OutputFormat format, std::string_view prefix,
                    std::string_view connector, std::string_view suffix,
                    std::string_view separator, std::string_view line_end);

}  // namespace quillora

/*
 * Turns a phrase into the escaped form each output format writes, and lists the fixed texts around
 * the pieces, so that a headline line is only pieces glued together. EscapePhrase picks one
 * escaper per format. LineLayout gives the parts in writing order, each naming its list by index,
 * for HeadlineWriter to compose.
 */
#include "batch/output_format.h"

#include <cstdio>

namespace quillora {

namespace {

std::string QuoteCsv(std::string_view phrase) {
  // A phrase with no comma, quote, CR or LF stays bare. Otherwise it is wrapped in quotes and each
  // inner quote is doubled: a"b becomes "a""b".
  if (phrase.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(phrase);
  std::string out = "\"";
  for (char c : phrase) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string EscapeJson(std::string_view phrase) {
  std::string out;
  out.reserve(phrase.size());
  for (char c : phrase) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(u));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// In the text format every headline is one line: a line break inside a phrase (CR LF, LF or
// CR) stands as one space.
std::string OneLine(std::string_view phrase) {
  std::string out;
  out.reserve(phrase.size());
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    if (phrase[i] == '\r' || phrase[i] == '\n') {
      // CR LF is one break and gives a single space, while CR CR or LF LF gives two spaces.
      if (phrase[i] == '\r' && i + 1 < phrase.size() && phrase[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += phrase[i];
    }
  }
  return out;
}

}  // namespace

std::string EscapePhrase(std::string_view phrase, OutputFormat format) {
  switch (format) {
    case OutputFormat::kCsv: return QuoteCsv(phrase);
    case OutputFormat::kJsonl: return EscapeJson(phrase);
    case OutputFormat::kText: break;
  }
  return OneLine(phrase);
}

std::string OutputHeader(OutputFormat format, std::string_view line_end) {
  if (format != OutputFormat::kCsv) return {};
  return "prefix,connector,suffix" + std::string(line_end);
}

std::vector<LinePart> LineLayout(OutputFormat format, std::string_view separator,
                                 std::string_view line_end) {
  const std::string sep(separator), end(line_end);
  switch (format) {
    // CSV ignores the separator: its commas are the column separators, and the line end closes the
    // suffix column.
    case OutputFormat::kCsv: return {{0, "", ","}, {1, "", ","}, {2, "", end}};
    case OutputFormat::kJsonl:
      // The first three parts fill the prefix, connector and suffix fields. The last three repeat
      // the same pieces joined by the separator inside "headline", then close the object and the
      // line.
      return {{0, "{\"prefix\":\"", "\",\"connector\":\""},
              {1, "", "\",\"suffix\":\""},
              {2, "", "\",\"headline\":\""},
              {0, "", sep},
              {1, "", sep},
              {2, "", "\"}" + end}};
    case OutputFormat::kText: break;
  }
  return {{0, "", sep}, {1, "", sep}, {2, "", end}};
}

}  // namespace quillora

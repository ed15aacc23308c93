#include "settings/ini.h"

#include "text/gbk.h"

namespace quillora {
namespace {

constexpr std::string_view kCrLf = "\r\n", kLf = "\n", kCr = "\r";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

struct IniDocument::ParsedLine {
  enum class Kind { kOther, kSection, kKey } kind = Kind::kOther;
  std::string_view name;
  std::string_view value;       // trimmed, quotes not yet stripped
  std::size_t value_start = 0;  // where a key line's value begins, blanks after '=' skipped
};

std::size_t IniDocument::CharLength(std::string_view s, std::size_t pos) const {
  return text_ == IniText::kGbk ? text::CharLength(s, pos) : 1;
}

// Drops blanks and tabs at both ends. A blank is a one-byte character, so at the end only a
// blank that stands at a character start is dropped.
std::string_view IniDocument::Trim(std::string_view s) const {
  std::size_t begin = 0;
  while (begin < s.size() && IsBlank(s[begin])) ++begin;
  s.remove_prefix(begin);
  std::size_t end = 0;  // one past the last character that is not a blank
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t len = CharLength(s, pos);
    if (len != 1 || !IsBlank(s[pos])) end = pos + len;
    pos += len;
  }
  return s.substr(0, end);
}

// Names match when their characters match, ASCII letters in either case. A GBK double-byte
// character is compared byte for byte: its second byte may be an ASCII letter's code.
bool IniDocument::NamesEqual(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t pos = 0; pos < a.size();) {
    const std::size_t len = CharLength(a, pos);
    if (len != CharLength(b, pos)) return false;
    if (len == 1) {
      if (AsciiLower(a[pos]) != AsciiLower(b[pos])) return false;
    } else if (a.compare(pos, len, b, pos, len) != 0) {
      return false;
    }
    pos += len;
  }
  return true;
}

// Start of the last character of a non-empty text.
std::size_t IniDocument::LastCharStart(std::string_view s) const {
  std::size_t last = 0;
  for (std::size_t pos = 0; pos < s.size(); pos += CharLength(s, pos)) last = pos;
  return last;
}

// Whether the text is wrapped in one pair of matching quotes that the reader would strip.
bool IniDocument::IsWrappedInQuotes(std::string_view v) const {
  if (v.size() < 2 || !IsQuote(v[0])) return false;
  const std::size_t last = LastCharStart(v);
  return last == v.size() - 1 && v[last] == v[0];
}

// The value as it goes into the file: wrapped in double quotes when the reader would
// otherwise trim or unquote it.
std::string IniDocument::EncodeValue(std::string_view value) const {
  if (value.empty()) return std::string();
  const std::size_t last = LastCharStart(value);
  const bool needs_quotes = IsBlank(value[0]) ||
                            (CharLength(value, last) == 1 && IsBlank(value[last])) ||
                            IsWrappedInQuotes(value);
  if (!needs_quotes) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  out.append(value);
  out += '"';
  return out;
}

IniDocument::ParsedLine IniDocument::ParseLine(std::string_view line) const {
  ParsedLine parsed;
  const std::string_view t = Trim(line);
  if (t.empty() || t[0] == ';') return parsed;
  if (t[0] == '[') {
    std::size_t close = std::string_view::npos;
    for (std::size_t pos = 0; pos < t.size(); pos += CharLength(t, pos)) {
      if (t[pos] == ']') close = pos;
    }
    if (close != std::string_view::npos) {
      parsed.kind = ParsedLine::Kind::kSection;
      parsed.name = Trim(t.substr(1, close - 1));
      return parsed;
    }
    // A '[' without its ']' opens no section; the line may still be a key.
  }
  std::size_t eq = 0;
  while (eq < t.size() && t[eq] != '=') eq += CharLength(t, eq);
  if (eq >= t.size()) return parsed;
  parsed.kind = ParsedLine::Kind::kKey;
  parsed.name = Trim(t.substr(0, eq));
  std::size_t value_start = static_cast<std::size_t>(t.data() - line.data()) + eq + 1;
  while (value_start < line.size() && IsBlank(line[value_start])) ++value_start;
  parsed.value_start = value_start;
  parsed.value = Trim(line.substr(value_start));
  return parsed;
}

IniDocument IniDocument::Parse(std::string_view bytes, IniText text) {
  // CR and LF are never a byte inside a GBK or UTF-8 character, so lines are cut byte by byte.
  IniDocument doc(text);
  bool first_break = true;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      ++i;
      continue;
    }
    const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    const std::string_view end = crlf ? kCrLf : bytes[i] == '\r' ? kCr : kLf;
    doc.lines_.push_back({std::string(bytes.substr(start, i - start)), end});
    if (first_break) doc.newline_ = end;
    first_break = false;
    i += end.size();
    start = i;
  }
  if (start < bytes.size()) doc.lines_.push_back({std::string(bytes.substr(start)), {}});
  return doc;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key,
                                            std::size_t* line_number) const {
  bool in_section = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = ParseLine(lines_[i].text);
    if (parsed.kind == ParsedLine::Kind::kSection) {
      if (in_section) break;  // only the first matching section counts
      in_section = NamesEqual(parsed.name, section);
    } else if (in_section && parsed.kind == ParsedLine::Kind::kKey &&
               NamesEqual(parsed.name, key)) {
      std::string_view value = parsed.value;
      if (IsWrappedInQuotes(value)) value = value.substr(1, value.size() - 2);
      if (line_number) *line_number = i + 1;
      return std::string(value);
    }
  }
  return std::nullopt;
}

void IniDocument::Insert(std::size_t index, std::string text) {
  // The line before gets a line break if it was the last one and had none.
  if (index > 0 && lines_[index - 1].end.empty()) lines_[index - 1].end = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), {std::move(text), newline_});
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string key_line(key);
  key_line += '=';
  key_line += EncodeValue(value);

  std::size_t header = lines_.size();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = ParseLine(lines_[i].text);
    if (parsed.kind == ParsedLine::Kind::kSection && NamesEqual(parsed.name, section)) {
      header = i;
      break;
    }
  }

  if (header == lines_.size()) {
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) Insert(lines_.size(), {});
    std::string header_line = "[";
    header_line.append(section);
    header_line += ']';
    Insert(lines_.size(), std::move(header_line));
    Insert(lines_.size(), std::move(key_line));
    return;
  }

  std::size_t last_filled = header;  // the new key goes after the section's last non-blank line
  for (std::size_t i = header + 1; i < lines_.size(); ++i) {
    const ParsedLine parsed = ParseLine(lines_[i].text);
    if (parsed.kind == ParsedLine::Kind::kSection) break;
    if (parsed.kind == ParsedLine::Kind::kKey && NamesEqual(parsed.name, key)) {
      // Keep the key's own spelling and spacing; replace only the value.
      lines_[i].text = lines_[i].text.substr(0, parsed.value_start) + EncodeValue(value);
      return;
    }
    if (!Trim(lines_[i].text).empty()) last_filled = i;
  }
  Insert(last_filled + 1, std::move(key_line));
}

std::string IniDocument::Serialize() const {
  std::size_t size = 0;
  for (const Line& line : lines_) size += line.text.size() + line.end.size();
  std::string out;
  out.reserve(size);
  for (const Line& line : lines_) {
    out += line.text;
    out += line.end;
  }
  return out;
}

}  // namespace quillora

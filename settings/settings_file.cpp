/*
 * Turns a settings file's bytes into an IniDocument and back, handling the encoding and the
 * line-break escaping that the shared section's values need. Read picks the encoding from a
 * byte-order mark or the bytes themselves and parses the text as GBK or UTF-8, with UTF-16
 * converted to UTF-8 first. Get, Has and Set convert UTF-8 names and values into the document's
 * encoding through InDocument. Bytes serializes the document and restores the original mark and
 * UTF-16 form.
 */
#include "settings/settings_file.h"

#include <algorithm>
#include <vector>

#include "text/gb18030.h"
#include "text/utf8.h"
#include "text/which_encoding.h"

namespace quillora {
namespace {

constexpr std::string_view kCrLfToken = "><br><";
constexpr std::string_view kCrToken = "><cr><";
constexpr std::string_view kLfToken = "><lf><";

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

}  // namespace

// kUtf8 and kUtf8WithMark share a name; the final return only covers a value outside the enum.
const char* EncodingName(SettingsEncoding encoding) {
  switch (encoding) {
    case SettingsEncoding::kGbk: return "GBK";
    case SettingsEncoding::kUtf8:
    case SettingsEncoding::kUtf8WithMark: return "UTF-8";
    case SettingsEncoding::kUtf16Le: return "UTF-16 LE";
    case SettingsEncoding::kUtf16Be: return "UTF-16 BE";
  }
  return "";
}

// Byte by byte: the tokens and the line breaks are ASCII, which is never a byte inside a
// character of UTF-8.
std::string EscapeBoxText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    // CR LF is tested before a lone CR, so the pair becomes one token rather than "><cr><><lf><".
    if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
      out += kCrLfToken;
      ++pos;
    } else if (c == '\r') {
      out += kCrToken;
    } else if (c == '\n') {
      out += kLfToken;
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeBoxText(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (std::size_t pos = 0; pos < stored.size();) {
    // The cheap '>' test comes first; compare on a shorter remainder reports a mismatch rather
    // than reading past the end.
    if (stored[pos] == '>' && stored.compare(pos, kCrLfToken.size(), kCrLfToken) == 0) {
      out += "\r\n";
      pos += kCrLfToken.size();
    } else if (stored[pos] == '>' && stored.compare(pos, kCrToken.size(), kCrToken) == 0) {
      out += '\r';
      pos += kCrToken.size();
    } else if (stored[pos] == '>' && stored.compare(pos, kLfToken.size(), kLfToken) == 0) {
      out += '\n';
      pos += kLfToken.size();
    } else {
      out += stored[pos++];
    }
  }
  return out;
}

// For example, before "a\nb\nc" and lines "a\nx\nc": the shared start is [a] and the shared end is
// [c], so neither break touches only unchanged lines and the result is "a\r\nx\r\nc".
std::string BoxTextFromLines(std::string_view lines, std::string_view before) {
  // The lines of `before` and the break after each (but the last).
  std::vector<std::string_view> old_lines, old_breaks;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < before.size(); ++pos) {
    if (before[pos] != '\r' && before[pos] != '\n') continue;
    const std::size_t length = before.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    old_lines.push_back(before.substr(start, pos - start));
    old_breaks.push_back(before.substr(pos, length));
    pos += length - 1;
    start = pos + 1;
  }
  old_lines.push_back(before.substr(start));
  std::vector<std::string_view> new_lines;
  start = 0;
  for (std::size_t pos = lines.find('\n'); pos != std::string_view::npos;
       pos = lines.find('\n', start)) {
    new_lines.push_back(lines.substr(start, pos - start));
    start = pos + 1;
  }
  new_lines.push_back(lines.substr(start));

  const std::size_t most = std::min(old_lines.size(), new_lines.size());
  std::size_t same_start = 0, same_end = 0;
  while (same_start < most && old_lines[same_start] == new_lines[same_start]) ++same_start;
  // The shared end is capped at most - same_start so that it never overlaps the shared start when
  // lines repeat.
  while (same_end < most - same_start &&
         old_lines[old_lines.size() - 1 - same_end] == new_lines[new_lines.size() - 1 - same_end]) {
    ++same_end;
  }
  std::string out;
  // Each LF may turn into CR LF, which adds at most one byte per line.
  out.reserve(lines.size() + new_lines.size());
  for (std::size_t i = 0; i < new_lines.size(); ++i) {
    if (i > 0) {
      // The break before line i, between lines i - 1 and i.
      if (i < same_start) {
        out += old_breaks[i - 1];
      } else if (i - 1 >= new_lines.size() - same_end) {
        // The shared end lines up at the ends of both lists, so the old break index is shifted by
        // the difference in their line counts.
        out += old_breaks[i - 1 + old_lines.size() - new_lines.size()];
      } else {
        out += "\r\n";
      }
    }
    out += new_lines[i];
  }
  return out;
}

std::optional<SettingsFile> SettingsFile::Read(std::string_view bytes) {
  SettingsFile file;
  std::string utf8;
  // With no mark, or a mark for neither encoding, the file stays at the default kGbk unless
  // AutoReadsAsUtf8 accepts it.
  if (bytes.substr(0, 3) == kUtf8Mark) {
    file.encoding_ = SettingsEncoding::kUtf8WithMark;
    bytes.remove_prefix(3);
  } else if (bytes.substr(0, 2) == kUtf16LeMark || bytes.substr(0, 2) == kUtf16BeMark) {
    file.encoding_ = bytes[0] == '\xFF' ? SettingsEncoding::kUtf16Le : SettingsEncoding::kUtf16Be;
    if (!text::Utf16ToUtf8(bytes.substr(2), file.encoding_ == SettingsEncoding::kUtf16Be, utf8)) {
      return std::nullopt;
    }
    // utf8 outlives the Parse call below, so bytes can view it until the document has been built.
    bytes = utf8;
  } else if (text::AutoReadsAsUtf8(bytes)) {
    file.encoding_ = SettingsEncoding::kUtf8;
  }
  file.doc_ = IniDocument::Parse(
      bytes, file.encoding_ == SettingsEncoding::kGbk ? IniText::kGbk : IniText::kUtf8);
  return file;
}

std::string SettingsFile::InDocument(std::string_view utf8) const {
  // Every encoding except GBK, UTF-16 included, holds a UTF-8 document.
  if (encoding_ != SettingsEncoding::kGbk) return std::string(utf8);
  std::string gbk;
  text::Utf8ToWindowText(utf8, gbk);
  return gbk;
}

SettingsValue SettingsFile::Get(std::string_view key) const {
  SettingsValue value;
  const std::optional<std::string> stored =
      doc_.Get(InDocument(settings_keys::kSection), InDocument(key), &value.line);
  if (!stored) return value;
  value.present = true;
  std::string utf8;
  if (encoding_ == SettingsEncoding::kGbk) {
    value.readable = text::WindowTextToUtf8(*stored, utf8);
    // When strict conversion fails, value.readable stays false and the lenient result supplies
    // U+FFFD for the bad bytes.
    if (!value.readable) utf8 = text::WindowTextToUtf8Lenient(*stored);
  } else {
    value.readable = text::IsValidUtf8(*stored);
    utf8 = value.readable ? *stored : text::ReplaceInvalidUtf8(*stored);
  }
  // The value is cut at its NUL before unescaping, so no token after the NUL turns into a line
  // break.
  const std::size_t nul = utf8.find('\0');
  if (nul != std::string::npos) utf8.resize(nul);
  value.text = UnescapeBoxText(utf8);
  return value;
}

bool SettingsFile::Has(std::string_view key) const {
  return doc_.Get(InDocument(settings_keys::kSection), InDocument(key)).has_value();
}

void SettingsFile::Set(std::string_view key, std::string_view text) {
  // Escaping happens first, in UTF-8; the tokens are ASCII, so they look the same in GBK.
  doc_.Set(InDocument(settings_keys::kSection), InDocument(key), InDocument(EscapeBoxText(text)));
}

std::string SettingsFile::Bytes() const {
  std::string content = doc_.Serialize();
  switch (encoding_) {
    case SettingsEncoding::kGbk:
    case SettingsEncoding::kUtf8:
      return content;
    case SettingsEncoding::kUtf8WithMark:
      return std::string(kUtf8Mark) + content;
    case SettingsEncoding::kUtf16Le:
      // The second argument means big-endian, matching the flag that Read passes to Utf16ToUtf8.
      return std::string(kUtf16LeMark) + text::Utf8ToUtf16(content, false);
    case SettingsEncoding::kUtf16Be:
      return std::string(kUtf16BeMark) + text::Utf8ToUtf16(content, true);
  }
  return content;
}

}  // namespace quillora

/*
 * Decodes list files, settings-file values and the built-in lists into UTF-8 lines, cutting them
 * as the window does. Each decoder returns nothing when its bytes are invalid in the chosen
 * encoding and writes one message naming the origin and a line. For whole-file decoding,
 * LineOfOffset finds that line from the offset of the first bad byte.
 */
#include "batch/phrase_lists.h"

#include "generator/lines.h"
#include "settings/settings_file.h"
#include "text/gb18030.h"
#include "text/utf8.h"

namespace quillora {

namespace {

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

}  // namespace

bool CommandLineTextToUtf8(std::string_view bytes, std::string& utf8) {
  // Valid UTF-8 is tried first, so a text that is valid in both encodings is taken as UTF-8.
  if (text::IsValidUtf8(bytes)) {
    utf8.assign(bytes);
    return true;
  }
  return GbkToUtf8Strict(bytes, utf8, nullptr);
}

std::vector<std::string_view> CutListFileLines(std::string_view text) {
  return SplitLines(text);
}

std::optional<PhraseList> DecodeListFile(std::string_view bytes, InputEncoding encoding,
                                         const std::string& origin, std::string& error) {
  const bool had_bom = text::StripUtf8Bom(bytes);
  std::string utf8;
  // CR and LF never occur inside a GBK or UTF-8 character, so the text converts as a whole
  // and is cut afterwards.
  bool as_utf8 = encoding == InputEncoding::kUtf8 ||
                 (encoding == InputEncoding::kAuto && (had_bom || AutoReadsAsUtf8(bytes)));
  if (as_utf8) {
    const std::size_t bad = text::FirstInvalidUtf8(bytes);
    // FirstInvalidUtf8 gives the size when every byte is valid; any other value is the bad byte's
    // offset, which is turned into a line number.
    if (bad != bytes.size()) {
      error = origin + ", line " + std::to_string(LineOfOffset(bytes, bad)) + ": not valid UTF-8";
      return std::nullopt;
    }
    utf8.assign(bytes);
  } else {
    std::size_t bad = 0;
    if (!GbkToUtf8Strict(bytes, utf8, &bad)) {
      error = origin + ", line " + std::to_string(LineOfOffset(bytes, bad)) + ": not valid GBK";
      return std::nullopt;
    }
  }
  PhraseList list{origin, {}};
  for (std::string_view line : CutListFileLines(utf8)) list.lines.emplace_back(line);
  return list;
}

std::optional<PhraseList> DecodeWindowList(std::string_view gbk_text, const std::string& origin,
                                           std::string& error) {
  PhraseList list{origin, {}};
  // Cut the GBK text first, as the window does, then convert line by line.
  for (std::string_view line : SplitLines(gbk_text)) {
    std::string utf8;
    if (!text::WindowTextToUtf8(line, utf8)) {
      // Lines are converted one at a time, so the failing line's number is the count already
      // converted plus one.
      error = origin + ", line " + std::to_string(list.lines.size() + 1) + ": not valid GBK";
      return std::nullopt;
    }
    list.lines.push_back(std::move(utf8));
  }
  return list;
}

std::optional<SettingsLists> ReadSettingsLists(std::string_view bytes, const std::string& origin,
                                               std::string& error) {
  const std::optional<SettingsFile> file = SettingsFile::Read(bytes);
  if (!file) {
    error = origin + ": marked as UTF-16 but not valid UTF-16";
    return std::nullopt;
  }
  // A value the window would show with U+FFFD where its bytes are no character is refused here,
  // naming its line: a batch should not carry the marks.
  auto read = [&](const char* key) -> std::optional<std::string> {
    // Get reports whether the value decoded, and on which line it stands, so the message can point
    // there.
    const SettingsValue value = file->Get(key);
    if (!value.readable) {
      error = origin + ", line " + std::to_string(value.line) + ": not valid " +
              EncodingName(file->encoding());
      return std::nullopt;
    }
    return value.text;
  };
  SettingsLists lists;
  const char* const keys[3] = {settings_keys::kPrefixes, settings_keys::kConnectors,
                               settings_keys::kSuffixes};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> text = read(keys[i]);
    if (!text) return std::nullopt;
    // A key counts even when its value is empty, which lets GatherLists tell a file with empty
    // lists from a file with no list keys at all.
    if (file->Has(keys[i])) lists.has_any_key = true;
    if (text->empty()) continue;  // the window keeps its built-in list
    PhraseList list{origin + " [" + settings_keys::kSection + "] " + keys[i], {}};
    for (std::string_view line : CutListFileLines(*text)) list.lines.emplace_back(line);
    lists.lists[i] = std::move(list);
  }
  const std::optional<std::string> event = read(settings_keys::kEvent);
  if (!event) return std::nullopt;
  // An empty event box counts as no event, leaving the connector list alone.
  if (!event->empty()) lists.event = *event;
  return lists;
}

}  // namespace quillora

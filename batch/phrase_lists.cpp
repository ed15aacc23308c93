#include "batch/phrase_lists.h"

#include "settings/control_names.h"
#include "generator/lines.h"
#include "settings/edit_boxes.h"
#include "settings/ini.h"
#include "text/encoding.h"
#include "text/gb18030.h"
#include "text/gbk.h"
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

// Whether a text holds a character from U+0800 up: Chinese in UTF-8 always does.
bool HasWideCharacter(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::CodePoint cp = text::DecodeUtf8At(utf8, pos);
    if (cp.value >= 0x800) return true;
    pos += cp.length;
  }
  return false;
}

}  // namespace

std::optional<std::size_t> FindPrivateUse(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::CodePoint cp = text::DecodeUtf8At(utf8, pos);
    if (cp.value >= 0xE000 && cp.value <= 0xF8FF) return pos;
    pos += cp.length;
  }
  return std::nullopt;
}

bool CommandLineTextToUtf8(std::string_view bytes, std::string& utf8) {
  if (text::IsValidUtf8(bytes)) {
    utf8.assign(bytes);
    return true;
  }
  return GbkToUtf8Strict(bytes, utf8, nullptr);
}

bool GbkToUtf8Strict(std::string_view gbk, std::string& utf8, std::size_t* bad_offset) {
  if (!text::GbkToUtf8(gbk, utf8, bad_offset)) return false;
  const std::optional<std::size_t> pua = FindPrivateUse(utf8);
  if (!pua) return true;
  if (bad_offset) {
    // Back to the GBK offset: convert the part before the character.
    std::size_t gbk_pos = 0, utf8_pos = 0;
    std::string piece;
    while (gbk_pos < gbk.size() && utf8_pos < *pua) {
      const std::size_t n = text::CharLength(gbk, gbk_pos);
      text::GbkToUtf8(gbk.substr(gbk_pos, n), piece);
      utf8_pos += piece.size();
      gbk_pos += n;
    }
    *bad_offset = gbk_pos;
  }
  return false;
}

bool AutoReadsAsUtf8(std::string_view bytes) {
  if (!text::IsValidUtf8(bytes)) return false;
  if (HasWideCharacter(bytes)) return true;
  std::string ignored;
  return !GbkToUtf8Strict(bytes, ignored, nullptr);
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
    if (!text::IsValidUtf8(bytes)) {
      std::size_t pos = 0;
      while (pos < bytes.size()) {
        const std::size_t n = text::DecodeUtf8At(bytes, pos).length;
        if (!text::IsValidUtf8(bytes.substr(pos, n))) break;
        pos += n;
      }
      error = origin + ", line " + std::to_string(LineOfOffset(bytes, pos)) + ": not valid UTF-8";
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
    // The window's own form (four-byte characters too); user-defined codes are refused here
    // as in list files, so that Linux and Windows read a settings file alike.
    if (!text::WindowTextToUtf8(line, utf8) || FindPrivateUse(utf8)) {
      error = origin + ", line " + std::to_string(list.lines.size() + 1) + ": not valid GBK";
      return std::nullopt;
    }
    list.lines.push_back(std::move(utf8));
  }
  return list;
}

SettingsLists ReadSettingsLists(std::string_view ini_bytes) {
  const IniDocument doc = IniDocument::Parse(ini_bytes);
  auto read = [&doc](const char* key) -> std::optional<std::string> {
    std::optional<std::string> value = doc.Get(kSettingsSection, key);
    if (!value || value->empty()) return std::nullopt;
    return UnescapeBoxText(*value);
  };
  SettingsLists lists{read(names::kPrefixList), read(names::kConnectorList),
                      read(names::kSuffixList), false};
  for (const char* key : {names::kPrefixList, names::kConnectorList, names::kSuffixList}) {
    if (doc.Get(kSettingsSection, key)) lists.has_any_key = true;
  }
  return lists;
}

}  // namespace quillora

// The settings file, config.ini, read and written in one place for the window, quillora-cli
// and the page: from its bytes to the values of section [编辑框] as Unicode text (UTF-8) and
// back, in whatever encoding an editor saved it.
//
// Which encoding a file is in:
//   - a byte-order mark says it: UTF-8 (EF BB BF), UTF-16 LE (FF FE), UTF-16 BE (FE FF);
//   - else UTF-8 when AutoReadsAsUtf8 says so (valid UTF-8 holding a character from U+0800 up,
//     as every settings file with its section name [编辑框] in UTF-8 does);
//   - else GBK, as the window has always written it: code page 936, GB18030's four-byte form
//     and GB18030's two-byte codes (see text/gb18030.h).
// A file is written back in the encoding it was read in, its byte-order mark included; a new
// file is GBK, so that older copies of the window read it.
//
// The same rules for every front end:
//   - every CR LF of a value is stored as "><br><", a lone CR as "><cr><" and a lone LF as
//     "><lf><"; each token turns back into its line break wherever it stands;
//   - a value ends at its first NUL (a window's text cannot hold one);
//   - GBK's user-defined codes (such as AAA1) are the private-use characters U+E000 to U+E765
//     that code page 936 and GB18030 both give them, and are written back the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/ini.h"

namespace quillora {

// The section and the keys of the values the window, quillora-cli and the page share, UTF-8.
namespace settings_keys {
inline constexpr char kSection[] = u8"编辑框";
inline constexpr char kEvent[] = u8"编辑框1";
inline constexpr char kPrefixes[] = u8"编辑框_前缀";
inline constexpr char kConnectors[] = u8"编辑框_衔接";
inline constexpr char kSuffixes[] = u8"编辑框_后缀";
inline constexpr char kCount[] = u8"编辑框_标题数";
}  // namespace settings_keys

enum class SettingsEncoding { kGbk, kUtf8, kUtf8WithMark, kUtf16Le, kUtf16Be };

// "GBK", "UTF-8", "UTF-16 LE", ...: for messages.
const char* EncodingName(SettingsEncoding encoding);

// A box's text (UTF-8) as one line of the settings file: CR LF becomes "><br><", a lone CR
// "><cr><" and a lone LF "><lf><", so that nothing of the text can end the line.
std::string EscapeBoxText(std::string_view text);

// The reverse, in one left-to-right pass: each of the three tokens becomes its line break
// again (also when the user typed the token).
std::string UnescapeBoxText(std::string_view stored);

// A list as a text area holds it (LF between lines) as the window's box holds it, with the
// line breaks of `before` (the box's text as last read, CR LF, LF or CR between its lines)
// between lines that are still the same at the start and at the end of the list, and CR LF
// everywhere else. A list read from a file with lone LF or CR breaks is so written back byte
// for byte as long as its lines are unchanged.
std::string BoxTextFromLines(std::string_view lines, std::string_view before);

struct SettingsValue {
  bool present = false;   // the key is in the section, its value empty or not
  bool readable = true;   // every byte of the value is part of a character of the encoding
  std::string text;       // UTF-8, line breaks restored, cut at a NUL; U+FFFD for bad bytes
  std::size_t line = 0;   // the key's line in the file, from 1
};

class SettingsFile {
 public:
  // A new file: nothing in it yet, GBK.
  SettingsFile() = default;

  // A file's bytes. Nothing when a byte-order mark says UTF-16 and the rest is no valid
  // UTF-16; any other bytes read as GBK or UTF-8 (a value that is not valid is marked so).
  static std::optional<SettingsFile> Read(std::string_view bytes);

  SettingsEncoding encoding() const { return encoding_; }

  // The value of `key` (UTF-8) in section [编辑框].
  SettingsValue Get(std::string_view key) const;

  // Whether section [编辑框] holds `key`, its value empty or not (without reading the value).
  bool Has(std::string_view key) const;

  // Sets `key` (UTF-8) in section [编辑框] to `text` (valid UTF-8), escaped, in the file's
  // encoding; every other line stays as it was.
  void Set(std::string_view key, std::string_view text);

  // The whole file in its encoding.
  std::string Bytes() const;

 private:
  // A name or value in the encoding of the document (GBK or UTF-8).
  std::string InDocument(std::string_view utf8) const;

  SettingsEncoding encoding_ = SettingsEncoding::kGbk;
  IniDocument doc_{IniText::kGbk};
};

}  // namespace quillora

// The three phrase lists of the command line tool, as UTF-8 lines, and where they come from:
// a list file, the window's settings file, an event text or the built-in lists.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

enum class InputEncoding { kAuto, kGbk, kUtf8 };

// One list: its lines in order (line i is line i + 1 of its origin), UTF-8.
struct PhraseList {
  std::string origin;  // a file name, "built-in prefixes", "--event", ...
  std::vector<std::string> lines;
};

// Cuts a list file's text at CR LF, LF or a lone CR: the window's own cutting (SplitLines), so
// that a list gives the same lines in the window, in quillora-cli and in the page.
std::vector<std::string_view> CutListFileLines(std::string_view text);

// Where the first private-use character (U+E000..U+F8FF) is. GBK's user-defined codes are
// such characters with one converter and are refused by another: they are refused everywhere,
// so that the same lists give the same headlines on every system.
std::optional<std::size_t> FindPrivateUse(std::string_view utf8);

// GBK to UTF-8, refusing GBK's user-defined codes as well as bytes that are no GBK.
bool GbkToUtf8Strict(std::string_view gbk, std::string& utf8, std::size_t* bad_offset);

// A text given on the command line (an event, a separator): valid UTF-8 as it is, else strict
// GBK, as a console of code page 936 passes it. False when it is neither.
bool CommandLineTextToUtf8(std::string_view bytes, std::string& utf8);

// How `kAuto` tells the two apart: UTF-8 when the bytes are valid UTF-8 and hold a character
// from U+0800 up (Chinese always does), or are valid UTF-8 but no valid GBK; else GBK. Short
// GBK texts such as "露营" happen to be valid UTF-8 of characters below U+0800.
bool AutoReadsAsUtf8(std::string_view bytes);

// A list file's bytes as a list: a UTF-8 byte-order mark is dropped and makes it UTF-8; else
// `kAuto` decides as AutoReadsAsUtf8 says. Nothing and a message (naming the line) when the
// bytes are not valid in the encoding.
std::optional<PhraseList> DecodeListFile(std::string_view bytes, InputEncoding encoding,
                                         const std::string& origin, std::string& error);

// A list text as the window holds it (GBK with GB18030's four-byte form, lines separated by
// CR LF) as a list.
std::optional<PhraseList> DecodeWindowList(std::string_view gbk_text, const std::string& origin,
                                           std::string& error);

// The three list texts (GBK, CR LF) of a settings file, as the window saves them; a key that
// is missing or empty gives nothing, and the window would keep its built-in list then.
struct SettingsLists {
  std::optional<std::string> prefixes, connectors, suffixes;
  bool has_any_key = false;  // one of the three keys is there, empty or not
};
SettingsLists ReadSettingsLists(std::string_view ini_bytes);

}  // namespace quillora

// The three phrase lists of the command line tool, as UTF-8 lines, and where they come from:
// a list file, the window's settings file, an event text or the built-in lists.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/which_encoding.h"

namespace quillora {

using text::AutoReadsAsUtf8;
using text::FindPrivateUse;
using text::GbkToUtf8Strict;

enum class InputEncoding { kAuto, kGbk, kUtf8 };

// One list: its lines in order (line i is line i + 1 of its origin), UTF-8.
struct PhraseList {
  std::string origin;  // a file name, "built-in prefixes", "--event", ...
  std::vector<std::string> lines;
};

// Cuts a list file's text at CR LF, LF or a lone CR: the window's own cutting (SplitLines), so
// that a list gives the same lines in the window, in quillora-cli and in the page.
std::vector<std::string_view> CutListFileLines(std::string_view text);

// A text given on the command line (an event, a separator): valid UTF-8 as it is, else strict
// GBK, as a console of code page 936 passes it. False when it is neither.
bool CommandLineTextToUtf8(std::string_view bytes, std::string& utf8);

// A list file's bytes as a list: a UTF-8 byte-order mark is dropped and makes it UTF-8; else
// `kAuto` decides as AutoReadsAsUtf8 says. Nothing and a message (naming the line) when the
// bytes are not valid in the encoding.
std::optional<PhraseList> DecodeListFile(std::string_view bytes, InputEncoding encoding,
                                         const std::string& origin, std::string& error);

// A list text as the window holds it (GBK with GB18030's four-byte form, lines separated by
// CR LF) as a list: the built-in lists.
std::optional<PhraseList> DecodeWindowList(std::string_view gbk_text, const std::string& origin,
                                           std::string& error);

// The lists and the event of a settings file, read as the window reads them (any encoding it
// reads; lines cut at CR LF, LF or CR, as the window cuts them). A key that is missing or empty
// gives nothing, as the window then keeps its built-in list or has no event.
struct SettingsLists {
  std::optional<PhraseList> lists[3];  // prefixes, connectors, suffixes
  std::optional<std::string> event;    // the event box's text (编辑框1), UTF-8
  bool has_any_key = false;            // one of the three list keys is there, empty or not
};
// Nothing and a message naming `origin` (and the line) when a value it reads is not valid in
// the file's encoding.
std::optional<SettingsLists> ReadSettingsLists(std::string_view bytes, const std::string& origin,
                                               std::string& error);

}  // namespace quillora

// A reader and writer of the Windows private-profile (INI) format over a whole file's bytes,
// in GBK (GB18030's four-byte form included) or in UTF-8.
//
// The document keeps every line of the file as it was, its line break included (other
// sections, keys, comments, blank lines); only the lines that Set touches or adds change, and
// a line it adds ends like the file's first line. Reading follows the platform's own reader,
// so a file written by either side reads the same through the other:
//   - lines end at CR LF, a lone LF or a lone CR; a missing final line break is fine;
//   - blanks and tabs before a line, around section and key names and around a value are
//     dropped; a line starting with ';' is a comment; "[name]" opens a section (anything after
//     the last ']' is ignored); inside a section, "name=value" is a key and a line without '='
//     is nothing;
//   - section and key names match case-insensitively for ASCII letters only; other characters
//     match byte for byte (a GBK character's second byte may look like an ASCII letter);
//   - one pair of matching quotes (" or ') around a value is stripped;
//   - the first matching section and, in it, the first matching key win;
//   - values have no length limit.
// In GBK every scan steps over a character as a whole; in UTF-8 no byte of a character is an
// ASCII byte, so scans go byte by byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

enum class IniText { kGbk, kUtf8 };

class IniDocument {
 public:
  explicit IniDocument(IniText text = IniText::kGbk) : text_(text) {}

  // Splits a file's bytes into lines. Never fails: anything that is not a section header or a
  // key is kept as it stands and ignored.
  static IniDocument Parse(std::string_view bytes, IniText text = IniText::kGbk);

  // The value of `key` in `section`, as the platform's reader returns it; nothing when the
  // section or the key is missing. `line`, if given, gets the key's line number (from 1).
  std::optional<std::string> Get(std::string_view section, std::string_view key,
                                 std::size_t* line = nullptr) const;

  // Sets `key` in `section`: the first matching key line gets the new value in place;
  // otherwise a "key=value" line goes after the last non-blank line of the first matching
  // section, or a new section is added at the end of the document. A value that the reader
  // would change (blanks or tabs at either end, or wrapped in a pair of matching quotes) is
  // written inside double quotes so that it reads back exactly. `value` must hold no CR or LF
  // (those would end the line); callers escape them first.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The whole document: every line with the line break it had; the lines Set added end with
  // the file's first line break (CR LF in a file that had none). Empty for an empty document.
  std::string Serialize() const;

 private:
  struct Line {
    std::string text;
    std::string_view end;  // "\r\n", "\n", "\r", or "" for a last line without a break
  };

  std::size_t CharLength(std::string_view s, std::size_t pos) const;
  std::string_view Trim(std::string_view s) const;
  bool NamesEqual(std::string_view a, std::string_view b) const;
  std::size_t LastCharStart(std::string_view s) const;
  bool IsWrappedInQuotes(std::string_view v) const;
  std::string EncodeValue(std::string_view value) const;
  struct ParsedLine;
  ParsedLine ParseLine(std::string_view line) const;
  void Insert(std::size_t index, std::string text);

  IniText text_;
  std::vector<Line> lines_;
  std::string_view newline_ = "\r\n";
};

}  // namespace quillora

// Telling UTF-8 from GBK in a file without a byte-order mark, the same way for list files and
// settings files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::text {

// Where the first private-use character (U+E000..U+F8FF) is.
std::optional<std::size_t> FindPrivateUse(std::string_view utf8);

// GBK to UTF-8, refusing GBK's user-defined codes (private-use characters) as well as bytes
// that are no GBK.
bool GbkToUtf8Strict(std::string_view gbk, std::string& utf8, std::size_t* bad_offset);

// UTF-8 when the bytes are valid UTF-8 and hold a character from U+0800 up (Chinese always
// does), or are valid UTF-8 but no valid GBK; else GBK. Where both readings are possible and
// no character reaches U+0800, GBK wins: short GBK texts such as "露营" happen to be valid
// UTF-8 of characters below U+0800, while Chinese in UTF-8 always reaches it.
bool AutoReadsAsUtf8(std::string_view bytes);

}  // namespace quillora::text

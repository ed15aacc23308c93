#include "app/gbk_win32.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "text/gb18030.h"
#include "text/utf8.h"

namespace quillora {

namespace {

// The text through one code page; false when a byte is no character there.
bool FromCodePage(UINT code_page, std::string_view text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  const int in = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), in, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), in, out.data(), n);
  return true;
}

// The code page 936 form of the whole of `text`; false when some character has none.
bool InCodePage936(std::wstring_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  const int in = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  BOOL used_default = FALSE;
  const int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), in, nullptr,
                                    0, nullptr, &used_default);
  if (n <= 0 || used_default) return false;
  out.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), in, out.data(), n, nullptr,
                      nullptr);
  return true;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the text holds a private-use character that code page 936 writes with bytes that
// this program reads as another character.
bool HoldsDisplacedPrivateUse(std::wstring_view text) {
  // Every such character lies in U+E76C..U+E864 or is U+F8F5: most texts hold none of those.
  return std::any_of(text.begin(), text.end(), [](wchar_t c) {
    const auto u = static_cast<std::uint16_t>(c);
    return u >= 0xE76C && (u <= 0xE864 || u == 0xF8F5) && text::IsDisplacedPrivateUse(u);
  });
}

}  // namespace

std::string Utf8FromWide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = static_cast<std::uint16_t>(text[i]);
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint16_t>(text[++i]) - 0xDC00);
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      cp = 0xFFFD;
    }
    text::AppendUtf8(cp, out);
  }
  return out;
}

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring out;
  FromCodePage(CP_UTF8, text, out);
  return out;
}

std::wstring WideFromGbk(std::string_view text) {
  std::wstring out;
  // The common case: code page 936 reads every character as this program does.
  if (text::CodePage936ReadsAlike(text) && FromCodePage(kGbkCodePage, text, out)) return out;
  return WideFromUtf8(text::WindowTextToUtf8Lenient(text));
}

std::string GbkFromWide(std::wstring_view text) {
  std::string out;
  if (InCodePage936(text, out) && !HoldsDisplacedPrivateUse(text)) return out;  // the common case
  text::Utf8ToWindowText(Utf8FromWide(text), out);
  return out;
}

}  // namespace quillora

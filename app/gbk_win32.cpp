#include "app/gbk_win32.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "text/gb18030.h"
#include "text/gbk.h"

namespace quillora {

namespace {

void AppendCodePage936(std::string_view text, std::wstring& out) {
  if (text.empty()) return;
  const int in = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  const int n = MultiByteToWideChar(kGbkCodePage, 0, text.data(), in, nullptr, 0);
  if (n <= 0) return;
  const std::size_t used = out.size();
  out.resize(used + static_cast<std::size_t>(n));
  MultiByteToWideChar(kGbkCodePage, 0, text.data(), in, out.data() + used, n);
}

// Appends the code page 936 form of the whole of `text`; false (nothing appended) when some
// character has none.
bool AppendAsCodePage936(std::wstring_view text, std::string& out) {
  if (text.empty()) return true;
  const int in = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  BOOL used_default = FALSE;
  const int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), in, nullptr,
                                    0, nullptr, &used_default);
  if (n <= 0 || used_default) return false;
  const std::size_t used = out.size();
  out.resize(used + static_cast<std::size_t>(n));
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), in, out.data() + used, n,
                      nullptr, nullptr);
  return true;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character at a time: 936 where it has it, else the four-byte form, else "?".
void AppendCharByChar(std::wstring_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    const std::size_t units = pair ? 2 : 1;
    if (!AppendAsCodePage936(text.substr(i, units), out)) {
      const std::uint32_t code_point =
          pair ? 0x10000 + ((static_cast<std::uint32_t>(text[i]) - 0xD800) << 10) +
                     (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00)
               : static_cast<std::uint32_t>(text[i]);
      if (!text::AppendFourByteForm(code_point, out)) out += '?';
    }
    i += units;
  }
}

}  // namespace

std::wstring WideFromGbk(std::string_view text) {
  std::wstring out;
  std::size_t run = 0;  // start of the bytes that go through code page 936 together
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = text::CharLength(text, pos);
    if (length == 4) {
      const std::uint32_t code_point = text::DecodeFourByteForm(text.substr(pos, 4));
      if (code_point != text::kNoCodePoint) {
        AppendCodePage936(text.substr(run, pos - run), out);
        if (code_point >= 0x10000) {
          out += static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
          out += static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        } else {
          out += static_cast<wchar_t>(code_point);
        }
        run = pos + 4;
      }
    }
    pos += length;
  }
  AppendCodePage936(text.substr(run), out);
  return out;
}

std::string GbkFromWide(std::wstring_view text) {
  std::string out;
  if (AppendAsCodePage936(text, out)) return out;  // the common case
  // Piece by piece, so that a few characters without a GBK form cost little.
  constexpr std::size_t kPiece = 1024;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.size(), start + kPiece);
    if (end < text.size() && IsLowSurrogate(text[end])) ++end;  // keep a pair together
    const std::wstring_view piece = text.substr(start, end - start);
    if (!AppendAsCodePage936(piece, out)) AppendCharByChar(piece, out);
    start = end;
  }
  return out;
}

}  // namespace quillora

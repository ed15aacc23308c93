#include "app/services_win32.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "app/gbk_win32.h"

namespace quillora {

namespace {

// A movable, zero-filled block holding `size` bytes of `data` and a terminating zero of
// `terminator` bytes; null when the memory cannot be had.
HGLOBAL MakeBlock(const void* data, std::size_t size, std::size_t terminator) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + terminator);
  if (block == nullptr) return nullptr;
  void* p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  if (size != 0) std::memcpy(p, data, size);
  GlobalUnlock(block);
  return block;
}

std::string InAnsiCodePage(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int in = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX));
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), in, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), in, out.data(), n, nullptr, nullptr);
  return out;
}

bool SetBlock(UINT format, HGLOBAL block) {
  if (block == nullptr) return false;
  if (SetClipboardData(format, block) != nullptr) return true;
  GlobalFree(block);
  return false;
}

// Another program may hold the clipboard for a moment (clipboard managers and remote desktops
// do): try again for some 200 ms before giving up.
bool OpenClipboardRetrying(HWND owner) {
  constexpr int kAttempts = 20;
  for (int attempt = 1;; ++attempt) {
    if (OpenClipboard(owner)) return true;
    if (attempt == kAttempts) return false;
    Sleep(10);
  }
}

}  // namespace

bool Win32Clipboard::PutText(std::string_view text) {
  const std::wstring wide = WideFromGbk(text);
  const std::string ansi = InAnsiCodePage(wide);
  // The window owns the clipboard while it is open: after an owner-less open, EmptyClipboard
  // leaves no owner and SetClipboardData would fail.
  if (!OpenClipboardRetrying(owner_)) return false;
  EmptyClipboard();
  const bool ok =
      SetBlock(CF_UNICODETEXT, MakeBlock(wide.data(), wide.size() * sizeof(wchar_t), sizeof(wchar_t)));
  if (ok) SetBlock(CF_TEXT, MakeBlock(ansi.data(), ansi.size(), 1));
  CloseClipboard();
  return ok;
}

}  // namespace quillora

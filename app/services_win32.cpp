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

}  // namespace

// Clipboard managers, remote desktops and other programs that watch the clipboard open it for
// a moment after every change, some for a second or more: it is tried again every few
// milliseconds for kTryFor, while the window goes on answering.
bool Win32Clipboard::Open() {
  constexpr DWORD kPauseBetweenTries = 15;
  const DWORD start = GetTickCount();
  for (;;) {
    if (OpenClipboard(owner_)) return true;
    const DWORD waited = GetTickCount() - start;  // wraps with the tick count
    if (waited >= kTryFor) return false;
    pause_(std::min(kPauseBetweenTries, kTryFor - waited));
  }
}

bool Win32Clipboard::PutText(std::string_view text) {
  const std::wstring wide = WideFromGbk(text);
  const std::string ansi = InAnsiCodePage(wide);
  // The blocks are made before the clipboard is opened, so that a lack of memory leaves the
  // clipboard as it was. CF_TEXT is a courtesy: without it the text is still there.
  HGLOBAL unicode = MakeBlock(wide.data(), wide.size() * sizeof(wchar_t), sizeof(wchar_t));
  HGLOBAL narrow = MakeBlock(ansi.data(), ansi.size(), 1);
  // The window owns the clipboard while it is open: after an owner-less open, EmptyClipboard
  // leaves no owner and SetClipboardData would fail.
  if (unicode == nullptr || !Open()) {
    if (unicode != nullptr) GlobalFree(unicode);
    if (narrow != nullptr) GlobalFree(narrow);
    return false;
  }
  EmptyClipboard();
  const bool ok = SetBlock(CF_UNICODETEXT, unicode);
  if (ok) {
    SetBlock(CF_TEXT, narrow);
  } else if (narrow != nullptr) {
    GlobalFree(narrow);
  }
  CloseClipboard();
  return ok;
}

}  // namespace quillora

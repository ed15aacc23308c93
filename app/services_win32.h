// The Win32 tick count and clipboard behind the core's interfaces.
#pragma once

#include <windows.h>

#include "platform/clipboard.h"
#include "platform/clock.h"

namespace quillora {

class Win32Clock : public Clock {
 public:
  std::uint32_t TickCount() override { return GetTickCount(); }
};

// Puts the text on the clipboard as CF_UNICODETEXT, every character as the window shows it, and
// as CF_TEXT in the system's ANSI code page, for programs that read only that (they get what
// the code page can show).
class Win32Clipboard : public Clipboard {
 public:
  explicit Win32Clipboard(HWND owner) : owner_(owner) {}
  bool PutText(std::string_view text) override;

 private:
  HWND owner_;
};

}  // namespace quillora

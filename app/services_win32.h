// The Win32 tick count and clipboard behind the core's interfaces.
#pragma once

#include <windows.h>

#include <functional>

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
  // Lets the window answer for the milliseconds given: the clipboard waits through it between
  // its tries.
  using Pause = std::function<void(DWORD milliseconds)>;

  // How long the clipboard is tried when another program holds it.
  static constexpr DWORD kTryFor = 2000;

  Win32Clipboard(HWND owner, Pause pause) : owner_(owner), pause_(std::move(pause)) {}
  bool PutText(std::string_view text) override;

 private:
  bool Open();

  HWND owner_;
  Pause pause_;
};

}  // namespace quillora

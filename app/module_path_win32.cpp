#include "app/module_path_win32.h"

#include <windows.h>

namespace quillora {

Path ModuleFileName() {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  // Long paths ("\\?\" form) are at most 32 767 characters; stop growing well past that.
  constexpr DWORD kLimit = 1 << 16;
  for (DWORD size = MAX_PATH; size <= kLimit; size *= 2) {
    Path buffer(size, u'\0');
    const DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer.data()), size);
    if (n == 0) return {};
    if (n < size) {  // n == size means the name was cut to fit
      buffer.resize(n);
      return buffer;
    }
  }
  return {};
}

}  // namespace quillora

// quillora_show_probe.exe: quillora.exe with a probe that records what the user first sees.
// The moment the main window is about to turn visible (WM_SHOWWINDOW, seen by a hook of the
// GUI thread before the window itself handles it), the texts of its edit boxes go into
// "shown.txt" beside the executable: UTF-16, each text ended by a NUL, in layout order. Only
// the test of the first picture starts it.
#include <windows.h>

#include <string>

#include "app/layout.h"
#include "app/shell.h"

namespace {

HHOOK g_hook = nullptr;
bool g_recorded = false;

bool IsEditBox(quillora::layout::Kind kind) {
  return kind == quillora::layout::Kind::kEditSingleLine ||
         kind == quillora::layout::Kind::kEditMultiLine;
}

void RecordEditBoxes(HWND window) {
  std::wstring all;
  const auto& controls = quillora::layout::Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (!IsEditBox(controls[i].kind)) continue;
    HWND box = GetDlgItem(window, 100 + static_cast<int>(i));  // IDs are 100 + layout index
    const int length = box ? GetWindowTextLengthW(box) : 0;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    if (length > 0) text.resize(static_cast<std::size_t>(GetWindowTextW(box, text.data(), length + 1)));
    else text.clear();
    all += text;
    all += L'\0';
  }
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path = path.substr(0, path.find_last_of(L'\\')) + L"\\shown.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, all.data(), static_cast<DWORD>(all.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

LRESULT CALLBACK BeforeWindowProc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && !g_recorded) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    wchar_t cls[64] = {};
    if (call->message == WM_SHOWWINDOW && call->wParam && GetParent(call->hwnd) == nullptr &&
        GetClassNameW(call->hwnd, cls, 64) && std::wstring(cls) == L"QuilloraMainWindow") {
      g_recorded = true;
      RecordEditBoxes(call->hwnd);
    }
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  g_hook = SetWindowsHookExW(WH_CALLWNDPROC, BeforeWindowProc, nullptr, GetCurrentThreadId());
  return quillora::StartProgram();
}

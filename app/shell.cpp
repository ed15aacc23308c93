#include "app/shell.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/file_system_win32.h"
#include "app/gbk_win32.h"
#include "app/main_window.h"
#include "app/module_path_win32.h"
#include "app/services_win32.h"
#include "generator/headlines.h"
#include "generator/random.h"
#include "settings/edit_boxes.h"
#include "settings/paths.h"

namespace quillora {

namespace {

// One count for the process. The fatal error stop raises it for good.
int g_event_hold = 0;

// Holds events while the window is being built: no handler runs while the count is above 0.
void HoldEvents() { ++g_event_hold; }
void ReleaseEvents() { --g_event_hold; }

// What the handlers work with, for the whole run.
class Program {
 public:
  explicit Program(Path executable_directory)
      : executable_directory_(std::move(executable_directory)),
        window_([this](std::string_view source, Event event) { RaiseEvent(source, event); }) {}

  bool LoadWindow(HINSTANCE instance);
  int RunMessageLoop();

  // The handlers, bound to their events in kBindings.
  void OnMainWindowCreated() {
    Path path = SettingsFilePath(executable_directory_);
    RestoreEditBoxes(window_, path, files_, executable_directory_, &stored_);
  }
  void OnMainWindowDestroying() { SaveSettings(kCloseTryMs, true); }
  // Nothing may run after the answer, so the lists are saved now, exactly as a close would,
  // but tried for a shorter time and with no question: Windows waits only a few seconds for an
  // answer, and nobody may be there to give one.
  void OnSessionEnding() { SaveSettings(kSessionEndTryMs, false); }
  void OnGenerateClicked() {
    if (GenerateHeadlines(window_, clock_, *clipboard_, ProcessRandomGenerator()) ==
        ClipboardResult::kFailed) {
      while (AskToRetryTheClipboard() && !CopyResultToClipboard(window_, *clipboard_)) {
      }
    }
  }
  void OnRestoreDefaultsClicked() { RestoreDefaultLists(window_); }

 private:
  // Runs the handler bound to the source (a control name, or the empty name for the main
  // window) and event, unless events are held or nothing is bound.
  void RaiseEvent(std::string_view source, Event event);

  // Dispatches one message as the loop does, the window's own keys first.
  void Dispatch(const MSG& msg);

  // Runs the message loop for a while inside a handler, so that the window goes on answering
  // (painting, typing, other programs' messages) while the handler waits.
  void KeepAnswering(DWORD milliseconds);

  // The headlines are in the result box but not on the clipboard: says so. True when the user
  // asks to try again.
  bool AskToRetryTheClipboard();

  // How long a save that fails is tried again: another program (a sync tool, a virus scanner,
  // an editor) often holds config.ini only for a moment.
  static constexpr ULONGLONG kCloseTryMs = 3000;
  static constexpr ULONGLONG kSessionEndTryMs = 1500;
  static constexpr DWORD kTryPauseMs = 100;

  // Saves the boxes this copy changed; when that still fails after `try_ms`, and `ask`, the
  // user is told why and may try again or close without saving.
  void SaveSettings(ULONGLONG try_ms, bool ask);
  SaveResult SaveTrying(ULONGLONG try_ms, Path& path);

  Path executable_directory_;
  StoredTexts stored_;  // what the boxes held when last read from or written to config.ini
  MainWindow window_;
  Win32Clock clock_;
  std::unique_ptr<Win32Clipboard> clipboard_;
  Win32FileSystem files_;
  bool handler_running_ = false;
  std::vector<std::string> waiting_clicks_;  // buttons clicked while a handler ran
};

struct Binding {
  std::string_view source;  // a control name; empty for the main window
  Event event;
  void (Program::*handler)();
};

// The only events that run anything.
const Binding kBindings[] = {
    {"", Event::kCreated, &Program::OnMainWindowCreated},
    {"", Event::kDestroying, &Program::OnMainWindowDestroying},
    {"", Event::kSessionEnding, &Program::OnSessionEnding},
    {"按钮_生成", Event::kClicked, &Program::OnGenerateClicked},
    {"按钮1", Event::kClicked, &Program::OnRestoreDefaultsClicked},
};

SaveResult Program::SaveTrying(ULONGLONG try_ms, Path& path) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    path = SettingsFilePath(executable_directory_);
    SaveResult result =
        SaveEditBoxes(window_, path, kUnsavedBoxes, files_, executable_directory_, &stored_);
    // Keys missing from a file that cannot be written (a read-only one, say) are not worth a
    // wait or a word: nothing the user changed is lost.
    if (result.saved || !result.edits || GetTickCount64() - start >= try_ms) return result;
    Sleep(kTryPauseMs);
  }
}

// The message box's own buttons speak the language of Windows; these speak the window's.
HHOOK g_button_hook = nullptr;

LRESULT CALLBACK NameTheButtons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    const HWND box = reinterpret_cast<HWND>(wparam);
    SetDlgItemTextW(box, IDRETRY, L"重试");
    SetDlgItemTextW(box, IDCANCEL, L"取消");
    UnhookWindowsHookEx(g_button_hook);
    g_button_hook = nullptr;
    return 0;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A warning with 重试 and 取消, owned by `owner` (or by no window, with `flags` such as
// MB_TASKMODAL); true for 重试.
bool AskRetryOrCancel(HWND owner, const wchar_t* text, UINT flags) {
  g_button_hook = SetWindowsHookExW(WH_CBT, NameTheButtons, nullptr, GetCurrentThreadId());
  const int answer =
      MessageBoxW(owner, text, L"Quillora", MB_RETRYCANCEL | MB_ICONWARNING | flags);
  if (g_button_hook != nullptr) UnhookWindowsHookEx(g_button_hook);
  g_button_hook = nullptr;
  return answer == IDRETRY;
}

// Tells the user that the lists could not be saved, where and why; true for 重试.
bool AskToTryAgain(const Path& path, const std::string& reason) {
  std::wstring text = L"没能把列表和标题数保存到\n";
  text.append(reinterpret_cast<const wchar_t*>(path.c_str()), path.size());
  text += L"\n\n原因：";
  text += WideFromUtf8(reason);
  text += L"。\n\n点“重试”再保存一次；点“取消”关闭窗口，这次的修改不保存。";
  return AskRetryOrCancel(nullptr, text.c_str(), MB_TASKMODAL | MB_SETFOREGROUND);
}

void Program::SaveSettings(ULONGLONG try_ms, bool ask) {
  for (;;) {
    Path path;
    const SaveResult result = SaveTrying(try_ms, path);
    if (result.saved || !result.edits || !ask || !AskToTryAgain(path, result.reason)) return;
  }
}

void DispatchPlainly(const MSG& msg) {
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Dispatches every message waiting in the queue. The quit message ends it, false, and is posted
// again for the loop that waits for it.
template <typename Handle>
bool DispatchWaitingMessages(Handle dispatch) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    dispatch(msg);
  }
  return true;
}

const Binding* BindingOf(std::string_view source, Event event) {
  for (const Binding& b : kBindings) {
    if (b.source == source && b.event == event) return &b;
  }
  return nullptr;
}

void Program::RaiseEvent(std::string_view source, Event event) {
  if (g_event_hold > 0) return;
  const Binding* binding = BindingOf(source, event);
  if (binding == nullptr) return;
  if (handler_running_) {
    // The running handler waits with the message loop running (for the clipboard, for an
    // answer in a message box). A click meanwhile runs when it has ended, as it would have
    // waited in the queue; clicking the same button again adds nothing. The saves run at
    // once: they lose nothing, and the end of a session does not wait.
    if (event != Event::kClicked) {
      (this->*binding->handler)();
    } else if (std::find(waiting_clicks_.begin(), waiting_clicks_.end(), source) ==
               waiting_clicks_.end()) {
      waiting_clicks_.emplace_back(source);
    }
    return;
  }
  handler_running_ = true;
  window_.HoldCloses();
  (this->*binding->handler)();
  // A click that waited for a handler of the window's end has nothing left to work on.
  if (event == Event::kDestroying) waiting_clicks_.clear();
  while (!waiting_clicks_.empty()) {
    const std::string clicked = waiting_clicks_.front();
    waiting_clicks_.erase(waiting_clicks_.begin());
    if (const Binding* waited = BindingOf(clicked, Event::kClicked)) (this->*waited->handler)();
  }
  handler_running_ = false;
  window_.ReleaseCloses();
}

void Program::Dispatch(const MSG& msg) {
  if (!window_.PreTranslate(msg)) DispatchPlainly(msg);
}

void Program::KeepAnswering(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (!DispatchWaitingMessages([this](const MSG& msg) { Dispatch(msg); })) return;
    const DWORD waited = GetTickCount() - start;
    if (waited >= milliseconds) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - waited, QS_ALLINPUT);
  }
}

bool Program::AskToRetryTheClipboard() {
  return AskRetryOrCancel(window_.hwnd(),
                          L"标题已在结果框中，但没有放到剪贴板上：剪贴板被另一个程序占用，"
                          L"一直没能打开。\n\n"
                          L"点“重试”再放一次；点“取消”，剪贴板保持原样，标题仍可从结果框中复制。",
                          0);
}


bool Program::LoadWindow(HINSTANCE instance) {
  DispatchWaitingMessages(DispatchPlainly);
  HoldEvents();
  const bool created = window_.Create(instance);
  DispatchWaitingMessages(DispatchPlainly);
  ReleaseEvents();
  if (!created) return false;
  clipboard_ = std::make_unique<Win32Clipboard>(
      window_.hwnd(), [this](DWORD milliseconds) { KeepAnswering(milliseconds); });
  RaiseEvent("", Event::kCreated);
  if (window_.hwnd() != nullptr) window_.Show();
  return true;
}

int Program::RunMessageLoop() {
  MSG msg;
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) FatalErrorStop("消息循环出错");
    Dispatch(msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

void FatalErrorStop(std::string_view message) {
  ++g_event_hold;  // never lowered again
  // The message may be about memory, so the text is built on the stack without allocating.
  wchar_t text[1024] = L"运行时错误，程序已终止。\r\n\r\n";
  const int used = lstrlenW(text);
  const int room = static_cast<int>(sizeof text / sizeof text[0]) - used - 1;
  const int length = static_cast<int>(std::min<std::size_t>(message.size(), 512));
  const int written =
      MultiByteToWideChar(kGbkCodePage, 0, message.data(), length, text + used, room);
  text[used + (written > 0 ? written : 0)] = L'\0';
  MessageBoxW(nullptr, text, L"Quillora", MB_OK | MB_ICONERROR);
  ExitProcess(static_cast<UINT>(-1));
}

int StartProgram() {
  const Path directory = ExecutableDirectoryFromModulePath(ModuleFileName());
  // "C:" alone would name the drive's current directory, not its root.
  Path current = directory;
  if (!current.empty() && current.back() == u':') current += u'\\';
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(current.c_str()));

  Program program(directory);
  if (!program.LoadWindow(GetModuleHandleW(nullptr))) FatalErrorStop("无法创建主窗口或其控件");
  return program.RunMessageLoop();
}

}  // namespace quillora

/*
 * Builds the main window and its child controls from the layout table, sends the window's messages
 * to small handlers and serves the Form interface by finding each control by its layout name.
 * Create registers the class and creates the window, passing `this` so WindowProc can bind the
 * object during WM_NCCREATE; CreateControls then fills controls_, whose index is the layout index.
 * Events leave through raise_: clicks carry the button's layout name, while destruction and
 * session end carry an empty source. A close waits while HoldCloses counts are outstanding, and
 * WM_NCDESTROY clears all state and ends the message loop.
 */
#include "app/main_window.h"

#include <commctrl.h>

#include "app/gbk_win32.h"
#include "app/layout.h"
#include "app/resource.h"

namespace quillora {

namespace {

constexpr wchar_t kWindowClass[] = L"QuilloraMainWindow";
constexpr int kFirstControlId = 100;  // control IDs are kFirstControlId + layout index

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                               WS_CLIPCHILDREN;

// The window class and the kind-specific styles for one layout kind; CreateControls adds the
// child, clipping and tab-stop styles.
struct ControlClass {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

ControlClass ClassOf(layout::Kind kind) {
  switch (kind) {
    case layout::Kind::kEditSingleLine:
      return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case layout::Kind::kEditMultiLine:
      return {L"EDIT", ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE};
    case layout::Kind::kLabel:
      return {L"STATIC", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0};
    case layout::Kind::kButton:
      return {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 0};
  }
  // Reached only for a kind value outside the enumerators, which then gets a plain static.
  return {L"STATIC", 0, 0};
}

bool IsEdit(layout::Kind kind) {
  return kind == layout::Kind::kEditSingleLine || kind == layout::Kind::kEditMultiLine;
}

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

bool MainWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  // Registering the same class name again fails, so Create succeeds at most once per process.
  if (!RegisterClassExW(&wc)) return false;

  const layout::Point origin =
      layout::CentredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // Passing `this` lets WindowProc bind the object in WM_NCCREATE, before CreateWindowExW returns,
  // so messages sent during creation already reach HandleMessage.
  hwnd_ = CreateWindowExW(0, kWindowClass, WideFromGbk(layout::kWindowCaption).c_str(),
                          kWindowStyle, origin.x, origin.y, layout::kWindowWidth,
                          layout::kWindowHeight, nullptr, nullptr, instance, this);
  if (hwnd_ == nullptr) return false;

  RECT outer;
  GetWindowRect(hwnd_, &outer);
  // The layout's sizes are for the whole outer window; if the system made it another size, it is
  // set again at the same origin.
  if (outer.right - outer.left != layout::kWindowWidth ||
      outer.bottom - outer.top != layout::kWindowHeight) {
    SetWindowPos(hwnd_, nullptr, origin.x, origin.y, layout::kWindowWidth, layout::kWindowHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // One 32×32 image serves as both the big and the small icon.
  HICON icon = static_cast<HICON>(
      LoadImageW(instance, kIconResourceName, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);

  return CreateControls(instance);
}

bool MainWindow::CreateControls(HINSTANCE instance) {
  const auto& table = layout::Controls();
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Every slot exists before the reverse loop fills it from the end; the loop `i-- > 0` runs from
  // the last index down to 0 and does nothing for an empty table.
  controls_.assign(table.size(), nullptr);

  // Created in reverse layout order, hidden, each with its text from the start.
  for (std::size_t i = table.size(); i-- > 0;) {
    const layout::Control& c = table[i];
    const ControlClass cls = ClassOf(c.kind);
    // There is no WS_VISIBLE, so each control stays hidden until the showing loop below.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | cls.style | (c.tab_stop ? WS_TABSTOP : 0);
    HWND h = CreateWindowExW(cls.ex_style, cls.window_class, WideFromGbk(c.initial_text).c_str(),
                             style, c.left, c.top, c.width, c.height, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
                             instance, nullptr);
    if (h == nullptr) return false;
    controls_[i] = h;
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (IsEdit(c.kind)) {
      SendMessageW(h, EM_LIMITTEXT, 0, 0);  // no limit of the box's own
      // Caret at the start and scrolled there, so a long initial text shows its beginning.
      SendMessageW(h, EM_SETSEL, 0, 0);
      SendMessageW(h, EM_SCROLLCARET, 0, 0);
    }
  }

  // Stacking from the top follows the layout order: each control goes just below the one
  // before it.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // The first control goes to the top and each later one under its predecessor, so controls 0,
    // 1, 2 end stacked in that order from the top.
    SetWindowPos(controls_[i], i == 0 ? HWND_TOP : controls_[i - 1], 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // SW_SHOWNA shows a control without activating it; only rows marked visible appear.
    if (table[i].visible) ShowWindow(controls_[i], SW_SHOWNA);
  }
  return true;
}

void MainWindow::Show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Until this binding, GWLP_USERDATA is zero and any earlier message goes to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<MainWindow*>(cs->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return self->HandleMessage(msg, wparam, lparam);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels show nothing but their text on the window's own face colour.
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      // A stock brush, so the control draws with it and nothing has to free it.
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_ACTIVATE:
      OnActivate(wparam);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_HELP:
      return TRUE;  // the window has no help
    case WM_CLOSE:
      // The close is only remembered; ReleaseCloses posts WM_CLOSE again once the last hold is
      // gone.
      if (close_holds_ > 0) {
        close_waiting_ = true;
        return 0;
      }
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      // Reaches the window before any control is destroyed, so every text can still be read.
      raise_("", Event::kDestroying);
      return 0;
    case WM_NCDESTROY:
      OnNcDestroy();
      return 0;
    case WM_ENDSESSION:
      // The session really ends: this process may be ended once we return, with no
      // WM_DESTROY, so the lists are saved here.
      if (wparam) raise_("", Event::kSessionEnding);
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wparam, lparam);
  }
}

void MainWindow::OnCommand(WPARAM wparam, LPARAM lparam) {
  // Only button clicks that name a control pass; menu and accelerator commands have a zero lparam.
  if (HIWORD(wparam) != BN_CLICKED || lparam == 0) return;
  const int index = LayoutIndexOf(reinterpret_cast<HWND>(lparam));
  if (index < 0) return;
  const auto& control = layout::Controls()[static_cast<std::size_t>(index)];
  // The kind check keeps controls other than buttons from raising a click.
  if (control.kind == layout::Kind::kButton) raise_(control.name, Event::kClicked);
}

void MainWindow::OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    // Remembers the focused child when the window loses activation, so OnSetFocus can return focus
    // there later.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd_, focus)) focus_when_deactivated_ = focus;
  }
  DefWindowProcW(hwnd_, WM_ACTIVATE, wparam, 0);
}

void MainWindow::OnSetFocus() {
  HWND target = focus_when_deactivated_;
  // If the remembered control is gone or hidden, focus goes to the control at the front of the
  // layout's Tab ring.
  if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target)) {
    target = controls_.empty() ? nullptr : controls_[layout::TabRing().front()];
  }
  if (target != nullptr) SetFocus(target);
}

void MainWindow::OnNcDestroy() {
  // With the pointer cleared, any later message for this handle goes straight to DefWindowProcW.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
  controls_.clear();
  focus_when_deactivated_ = nullptr;
  // No window of the program is left: end the message loop.
  PostQuitMessage(0);
}

bool MainWindow::PreTranslate(const MSG& msg) {
  // Only key presses aimed at this window or one of its children are looked at.
  if (hwnd_ == nullptr || msg.message != WM_KEYDOWN) return false;
  if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
  const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
  switch (msg.wParam) {
    case VK_TAB:
      // Ctrl+Tab and Alt+Tab are left to the focused control and the system.
      if (ctrl || alt) return false;
      MoveFocus(!shift);
      return true;
    case VK_ESCAPE:
      if (shift || ctrl || alt) return false;
      // Esc goes through WM_CLOSE, so an outstanding hold delays it like any other close.
      SendMessageW(hwnd_, WM_CLOSE, 0, 0);
      return true;
    case VK_RETURN: {
      if (shift || ctrl || alt) return false;
      // A multi-line box takes Enter as a line break; anywhere else it does nothing.
      const int index = LayoutIndexOf(GetFocus());
      // Returning true swallows Enter; with a multi-line box focused it returns false and the box
      // receives the key.
      return index < 0 ||
             layout::Controls()[static_cast<std::size_t>(index)].kind != layout::Kind::kEditMultiLine;
    }
    // F1 is swallowed, in line with WM_HELP, since the window has no help.
    case VK_F1:
      return true;
    default:
      return false;
  }
}

void MainWindow::ReleaseCloses() {
  // With two holds and a close waiting, the first release leaves one hold and returns; the second
  // reaches zero and posts the close.
  if (--close_holds_ > 0 || !close_waiting_) return;
  close_waiting_ = false;
  // Posted, so that the handler that held it returns first.
  if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::MoveFocus(bool forward) {
  const int current = LayoutIndexOf(GetFocus());
  // With no control focused, the table size, which is no control's index, is passed as the current
  // position.
  const std::size_t next = layout::NextInTabRing(
      current < 0 ? layout::Controls().size() : static_cast<std::size_t>(current), forward);
  SetFocus(controls_[next]);
}

// A null handle or one not among the controls yields -1.
int MainWindow::LayoutIndexOf(HWND control) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i] == control) return static_cast<int>(i);
  }
  return -1;
}

// The loop is bounded by controls_, so before creation or after WM_NCDESTROY every name yields
// null.
HWND MainWindow::ControlByName(std::string_view name) const {
  const auto& table = layout::Controls();
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (table[i].name == name) return controls_[i];
  }
  return nullptr;
}

std::string MainWindow::Text(std::string_view control) {
  HWND h = ControlByName(control);
  if (h == nullptr) return {};
  const int length = GetWindowTextLengthW(h);
  if (length <= 0) return {};
  // One extra character for the terminator that GetWindowTextW writes; the text is then cut to
  // what was actually copied, which may be shorter if it changed meanwhile.
  std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(h, wide.data(), length + 1);
  wide.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return GbkFromWide(wide);
}

void MainWindow::SetText(std::string_view control, std::string_view text) {
  if (HWND h = ControlByName(control)) SetWindowTextW(h, WideFromGbk(text).c_str());
}

void MainWindow::SetTextUndoably(std::string_view control, std::string_view text) {
  HWND h = ControlByName(control);
  if (h == nullptr) return;
  // WM_SETTEXT empties the box's undo; replacing the whole selection with the undo flag on is
  // an edit that Ctrl+Z takes back, until the box is edited again.
  SendMessageW(h, EM_SETSEL, 0, -1);
  SendMessageW(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WideFromGbk(text).c_str()));
  // Caret back at the start, as when the box was created.
  SendMessageW(h, EM_SETSEL, 0, 0);
  SendMessageW(h, EM_SCROLLCARET, 0, 0);
}

void MainWindow::AppendText(std::string_view control, std::string_view text) {
  HWND h = ControlByName(control);
  if (h == nullptr) return;
  // The end is counted in UTF-16 units; the empty selection there makes the replacement an append,
  // and FALSE keeps it out of the undo.
  const int end = GetWindowTextLengthW(h);
  SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
  SendMessageW(h, EM_SCROLLCARET, 0, 0);
  SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideFromGbk(text).c_str()));
}

std::vector<ControlInfo> MainWindow::Controls() {
  std::vector<ControlInfo> out;
  const auto& table = layout::Controls();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Every layout row appears, even before creation or after destruction, with both flags false
    // then.
    HWND h = i < controls_.size() ? controls_[i] : nullptr;
    out.push_back({std::string(table[i].name), std::string(layout::KindName(table[i].kind)),
                   h != nullptr && IsWindow(h) != FALSE,
                   h != nullptr && hwnd_ != nullptr && IsChild(hwnd_, h) != FALSE});
  }
  return out;
}

}  // namespace quillora

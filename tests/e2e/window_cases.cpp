// The window, its controls, both commands, the keys and the ways of closing.
#include <cstdio>
#include <cwchar>
#include <utility>

#include "app/layout.h"
#include "generator/default_lists.h"
#include "tests/e2e/cases.h"
#include "tests/e2e/program_checks.h"

namespace e2e {

namespace {

namespace layout = quillora::layout;

// Formats a style or exit value as "0x" and eight uppercase hex digits, for example 0x50010000, so
// a failure message shows exactly which bits differ; the 16-byte buffer holds those ten characters
// and the terminator.
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

// Shows a rectangle as its top-left corner and its size, so {235,127,788,641} prints as "(235,127)
// 553x514" and a wrong position is easy to tell from a wrong size.
std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ") " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Style bits a control must have and must not have, by kind.
struct StyleRule {
  // Compared without regard to case against what GetClassNameW reports for the control.
  const wchar_t* window_class;
  // Every one of these bits must be set in GWL_STYLE.
  DWORD required;
  // None of these bits may be set in GWL_STYLE.
  DWORD forbidden;
  // The same pair of rules for GWL_EXSTYLE.
  DWORD ex_required;
  DWORD ex_forbidden;
};

// All edit boxes share kEditForbidden. A multi-line box must also lack ES_AUTOHSCROLL, so its long
// lines wrap instead of scrolling sideways. A single-line box must lack ES_MULTILINE and
// ES_WANTRETURN.
StyleRule RuleFor(layout::Kind kind) {
  constexpr DWORD kEditForbidden = WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_DISABLED | ES_READONLY |
                                   ES_PASSWORD | ES_UPPERCASE | ES_LOWERCASE | ES_NUMBER |
                                   ES_CENTER | ES_RIGHT | ES_NOHIDESEL;
  switch (kind) {
    case layout::Kind::kEditMultiLine:
      return {L"Edit", WS_CHILD | WS_CLIPSIBLINGS | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
              kEditForbidden | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 0};
    case layout::Kind::kEditSingleLine:
      return {L"Edit", WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL,
              kEditForbidden | ES_MULTILINE | ES_WANTRETURN, WS_EX_CLIENTEDGE, 0};
    // A label may carry no border, no sunken edge and neither edged extended style.
    case layout::Kind::kLabel:
      return {L"Static", WS_CHILD | WS_CLIPSIBLINGS | SS_CENTERIMAGE,
              WS_BORDER | WS_DISABLED | SS_SUNKEN, 0, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE};
    case layout::Kind::kButton:
      return {L"Button", WS_CHILD | WS_CLIPSIBLINGS | BS_CENTER | BS_VCENTER | BS_MULTILINE,
              WS_DISABLED | BS_BITMAP | BS_ICON, 0, 0};
  }
  // A kind not in the switch gets an empty class name, so the class check fails for that control
  // instead of passing unnoticed.
  return {L"", 0, 0, 0, 0};
}

// Compares the child at stacking place `index` with layout::Controls()[index]: ID, class, style
// bits, tab stop, visibility, rectangle and starting text. Each difference is its own Check, so a
// single run reports all of them.
void CheckControl(const App& app, HWND h, std::size_t index) {
  const layout::Control& expected = layout::Controls()[index];
  const std::string name = Show(expected.name);
  const int id = GetDlgCtrlID(h);
  // IDs are 100 plus the table index, so index 2 expects ID 102; any other ID means the stacking
  // order differs from the table.
  if (id != 100 + static_cast<int>(index)) {
    Check(false, "stacking place " + std::to_string(index + 1) + ": expected " + name + " (ID " +
                     std::to_string(100 + index) + "), found ID " + std::to_string(id));
    return;  // another control: its details would only repeat the same fault
  }

  const StyleRule rule = RuleFor(expected.kind);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  Check(_wcsicmp(cls, rule.window_class) == 0,
        name + ": class " + Gbk(cls) + ", expected " + Gbk(rule.window_class));

  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE));
  Check((style & rule.required) == rule.required,
        name + ": style " + Hex(style) + " lacks " + Hex(rule.required & ~style));
  Check((style & rule.forbidden) == 0,
        name + ": style " + Hex(style) + " has unwanted " + Hex(style & rule.forbidden));
  Check((ex_style & rule.ex_required) == rule.ex_required && (ex_style & rule.ex_forbidden) == 0,
        name + ": extended style " + Hex(ex_style));
  if (expected.kind == layout::Kind::kLabel) {
    // One line, flush left, never wrapped.
    const DWORD type = style & SS_TYPEMASK;
    // Both left-aligned label types pass; the type is masked out first because SS_TYPEMASK values
    // are not single bits.
    Check(type == SS_LEFTNOWORDWRAP || type == SS_LEFT,
          name + ": label type " + Hex(type) + " is not a left-aligned text label");
  }
  if (expected.kind == layout::Kind::kButton) {
    // BS_TYPEMASK is also a value field, so a default push button or a check box is caught here
    // even though no single bit tells them apart.
    Check((style & BS_TYPEMASK) == BS_PUSHBUTTON,
          name + ": button type " + Hex(style & BS_TYPEMASK) + " is not a plain push button");
  }
  // Tab stops must match the table both ways, because an extra or missing stop changes the Tab
  // order that Keys walks.
  Check(((style & WS_TABSTOP) != 0) == expected.tab_stop,
        name + ": WS_TABSTOP is " + ((style & WS_TABSTOP) ? "set" : "clear"));
  Check((IsWindowVisible(h) != FALSE) == expected.visible,
        name + (expected.visible ? ": hidden, expected visible" : ": visible, expected hidden"));

  RECT r;
  GetWindowRect(h, &r);
  // GetWindowRect gives screen coordinates. Mapping from the desktop (nullptr) into app.window()
  // turns the RECT, read as two POINTs, into client coordinates of the main window, which are the
  // coordinates the layout table uses.
  MapWindowPoints(nullptr, app.window(), reinterpret_cast<POINT*>(&r), 2);
  const RECT want = {expected.left, expected.top, expected.left + expected.width,
                     expected.top + expected.height};
  Check(EqualRect(&r, &want) != FALSE,
        name + ": rectangle " + RectText(r) + ", expected " + RectText(want));

  // The table holds GBK text, so the control's UTF-16 text is turned into GBK bytes before the
  // comparison.
  CheckBytes(name + " text", expected.initial_text, Gbk(app.WideText(h)));
}

}  // namespace

void WindowAndControls(const Args&) {
  TempDir dir("window");
  App app(dir);
  const HWND w = app.window();

  const std::string caption = Gbk(app.WideText(w));
  // "Quillorav1.2 " is 13 characters, so a size above 13 demands at least one character of tag
  // after the space.
  Check(caption.rfind("Quillorav1.2 ", 0) == 0 && caption.size() > 13,
        "caption " + Show(caption) + " is not \"Quillorav1.2 \" and a tag");

  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  // The expected placement depends on the screen size, so a wrong session size fails here with its
  // own message instead of as a puzzling rectangle.
  Check(screen_w == 1024 && screen_h == 768, "the test screen is " + std::to_string(screen_w) +
                                                 "x" + std::to_string(screen_h) +
                                                 ", the session should give 1024x768");
  RECT r;
  GetWindowRect(w, &r);
  // A centred 553x514 window: on 1024x768 the left edge is (1024-553)/2 = 235 (integer division
  // drops the half) and the top is (768-514)/2 = 127, giving (235,127) to (788,641).
  const RECT want = {(screen_w - 553) / 2, (screen_h - 514) / 2, (screen_w - 553) / 2 + 553,
                     (screen_h - 514) / 2 + 514};
  Check(EqualRect(&r, &want) != FALSE,
        "window rectangle " + RectText(r) + ", expected " + RectText(want));

  const DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  constexpr DWORD kRequired = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  // The window must be a top-level window that is neither a child nor a popup, with no sizing
  // border and no maximize box.
  constexpr DWORD kForbidden = WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CHILD | WS_POPUP;
  Check((style & kRequired) == kRequired,
        "window style " + Hex(style) + " lacks " + Hex(kRequired & ~style));
  Check((style & kForbidden) == 0,
        "window style " + Hex(style) + " has " + Hex(style & kForbidden));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE));
  Check((ex_style & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) == 0, "window is topmost or a tool window");
  Check(GetWindow(w, GW_OWNER) == nullptr, "window has an owner");
  Check(GetMenu(w) == nullptr, "window has a menu bar");
  // Icons and fonts are not checked: Wine answers WM_GETICON and WM_GETFONT from another
  // process with nothing.

  // The children from the top of the stacking down follow the layout table.
  std::size_t index = 0;
  // Walks the children from the top of the z-order downward. `index` counts every child, even
  // those past the table's end, so extra children are counted for the final check without being
  // inspected.
  for (HWND h = GetWindow(w, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT), ++index) {
    if (index < layout::Controls().size()) CheckControl(app, h, index);
  }
  Check(index == layout::Controls().size(),
        "the window has " + std::to_string(index) + " child windows, expected 13");

  CloseAndCheckExitCode(app);
}

void Generate(const Args&) {
  TempDir dir("generate");
  App app(dir);

  // Emptying the clipboard first means CheckClipboardHolds can only pass if this click put the
  // headlines there.
  EmptyTheClipboard();
  app.SetText(kCountBox, "5");
  app.Click(kGenerateButton);
  std::string result = app.Text(kResultBox);
  CheckHeadlines("count 5, built-in lists", result, 5, quillora::kDefaultPrefixList,
                 quillora::kDefaultConnectorList, quillora::kDefaultSuffixList);
  CheckClipboardHolds("count 5", result);

  // Full-width digits, and lists the user typed: the fields come from the boxes as they stand.
  const std::string prefixes = "甲一\r\n乙二\r\n丙三 带空格";
  const std::string connectors = "赵钱\r\n孙李\r\nWOW 2024";
  const std::string suffixes = "！结尾一\r\n…结尾二";
  app.SetText(kPrefixBox, prefixes);
  app.SetText(kConnectorBox, connectors);
  app.SetText(kSuffixBox, suffixes);
  // Full-width digits count as 10, and the count box keeps them exactly as typed.
  app.SetText(kCountBox, "１０");
  app.Click(kGenerateButton);
  result = app.Text(kResultBox);
  CheckHeadlines("count \"１０\", typed lists", result, 10, prefixes, connectors, suffixes);
  CheckClipboardHolds("count \"１０\"", result);
  CheckBytes("count box after generating", "１０", app.Text(kCountBox));

  // A click that makes no headline empties the result box and leaves the clipboard alone.
  for (const char* count : {"十", "0", ""}) {
    // None of these counts yields a headline. `result` still holds the ten headlines from "１０", so
    // the clipboard check proves that a failed click leaves the clipboard as it was.
    Step step("count " + Show(count));
    app.SetText(kCountBox, count);
    app.Click(kGenerateButton);
    CheckBytes("result box", "", app.Text(kResultBox));
    CheckClipboardHolds("clipboard", result);
  }

  // A list pasted from another system ends its lines in LF or CR: the box shows them as lines,
  // and every headline takes one of them. The settings file keeps the bytes as the box holds
  // them.
  const std::string pasted = "甲一\n乙二\r丙三\r\n丁四";
  // LF, CR and CR LF line ends are mixed. The box keeps these bytes, and the headlines treat them
  // as four lines, just as if each line had ended in CR LF.
  app.SetText(kPrefixBox, pasted);
  CheckBytes("prefix box with LF and CR line ends", pasted, app.Text(kPrefixBox));
  app.SetText(kCountBox, "40");
  app.Click(kGenerateButton);
  CheckHeadlines("prefixes with LF and CR line ends", app.Text(kResultBox), 40,
                 "甲一\r\n乙二\r\n丙三\r\n丁四", connectors, suffixes);

  CloseAndCheckExitCode(app);
  const auto lines = ConfigLines(dir);
  // Each kind of line end is stored in its own way: a lone LF as "><lf><", a lone CR as "><cr><"
  // and CR LF as "><br><". This lets the next start restore the same bytes.
  CheckBytes("stored prefix list with LF and CR line ends", "甲一><lf><乙二><cr><丙三><br><丁四",
             lines ? RawValue(*lines, kPrefixBox).value_or("(missing)") : "(no config.ini)");
}

namespace {

// Moves the keyboard focus to `control` with Tab, from wherever in the window it is.
void MoveFocusTo(const App& app, std::string_view control) {
  const HWND target = app.Control(control);
  const auto& controls = layout::Controls();
  // At most one Tab per control, so a Tab order that never reaches `target` ends the loop instead
  // of cycling forever.
  for (std::size_t presses = 0; presses < controls.size() && app.Focus() != target; ++presses) {
    const HWND from = app.Focus();
    // The focused control's ID minus 100 gives its table index, and from that the name PressKeyIn
    // needs. Focus on anything other than one of the window's listed children fails at once.
    const int index = GetDlgCtrlID(from) - 100;
    if (GetParent(from) != app.window() || index < 0 ||
        index >= static_cast<int>(controls.size())) {
      Fail("the focus is outside the window's controls: " + app.FocusName());
    }
    app.PressKeyIn(controls[static_cast<std::size_t>(index)].name, VK_TAB);
    // The wait's result is ignored. If the focus did not move, the next pass presses Tab again,
    // and the check after the loop reports a target that was never reached.
    WaitUntil([&] { return app.Focus() != from; }, 20000);
  }
  if (app.Focus() != target) Fail("Tab did not reach " + Show(control) + "; " + app.Seen());
}

}  // namespace

void EventAndRestoreDefaults(const Args&) {
  TempDir dir("event");
  App app(dir);

  const std::string event = "小区门口刚刚发生的一幕";
  app.SetText(kEventBox, event);
  app.SetText(kCountBox, "6");
  app.Click(kGenerateButton);
  const std::string result = app.Text(kResultBox);
  CheckHeadlines("with an event", result, 6, quillora::kDefaultPrefixList, event,
                 quillora::kDefaultSuffixList);
  // A command run with an event writes the event into the connector box, and the event is then the
  // only connector in the headlines.
  CheckBytes("connector box after generating with an event", event, app.Text(kConnectorBox));

  // The user's edits of the other two lists go as well.
  app.SetText(kPrefixBox, "用户改过的前缀");
  app.SetText(kSuffixBox, "用户改过的后缀\r\n第二行");
  // Restore resets only the three lists. The event, the result, the count and the clipboard are
  // all checked below as unchanged.
  app.Click(kRestoreButton);
  CheckBytes("prefix box after restore", quillora::kDefaultPrefixList, app.Text(kPrefixBox));
  CheckBytes("connector box after restore", quillora::kDefaultConnectorList,
             app.Text(kConnectorBox));
  CheckBytes("suffix box after restore", quillora::kDefaultSuffixList, app.Text(kSuffixBox));
  CheckBytes("event box after restore", event, app.Text(kEventBox));
  CheckBytes("result box after restore", result, app.Text(kResultBox));
  CheckBytes("count box after restore", "6", app.Text(kCountBox));
  CheckClipboardHolds("clipboard after restore", result);

  // Ctrl+Z in each list box takes the restore back (the box's own undo, so only until that
  // box is edited again); restoring again puts the built-in lists back.
  const std::pair<const char*, std::string> undone[] = {
      {kPrefixBox, "用户改过的前缀"},
      {kConnectorBox, event},
      {kSuffixBox, "用户改过的后缀\r\n第二行"},
  };
  app.BringToFront();
  for (const auto& [box, before] : undone) {
    Step step("Ctrl+Z in " + Show(box));
    MoveFocusTo(app, box);
    app.PressKeyIn(box, 'Z', {VK_CONTROL});
    Check(WaitUntil([&] { return app.Text(box) == before; }, 20000),
          "holds " + Show(app.Text(box)) + ", expected " + Show(before));
  }
  // The Ctrl+Z presses brought the user's texts back, so this second restore is needed before the
  // next command can be checked against the built-in prefixes and suffixes.
  app.Click(kRestoreButton);

  // The event is still there, so the next command puts it into the connector box again.
  app.Click(kGenerateButton);
  CheckBytes("connector box after the next command", event, app.Text(kConnectorBox));
  CheckHeadlines("next command", app.Text(kResultBox), 6, quillora::kDefaultPrefixList, event,
                 quillora::kDefaultSuffixList);

  CloseAndCheckExitCode(app);
}

namespace {

// Presses a key in `from`, which must have the focus, and checks that the focus goes to `to`.
// The wait ends as soon as the focus has left `from`; a key that is handled late only makes it
// longer.
void PressAndExpectFocus(const App& app, const char* from, WORD vk,
                         std::initializer_list<WORD> modifiers, const char* to) {
  // Taken before the key press, so the wait can tell when the focus has left `from`.
  const HWND before = app.Control(from);
  app.PressKeyIn(from, vk, modifiers);
  // The wait also returns on timeout; the Check that follows then names where the focus actually
  // is.
  WaitUntil([&] { return app.Focus() != before; }, 20000);
  Check(app.Focus() == app.Control(to), "expected " + Show(to) + ", got " + app.FocusName());
}

}  // namespace

void Keys(const Args&) {
  TempDir dir("keys");
  App app(dir);
  app.BringToFront();

  const HWND result = app.Control(kResultBox);
  // The focus must start in the result box. The Tab ring below, and the key walks in CloseWays,
  // start from there.
  Check(WaitUntil([&] { return app.Focus() == result; }, 20000),
        "first focus: expected the result box, got " + app.FocusName());

  {
    Step step("Enter in the result box");
    app.PressKeyIn(kResultBox, VK_RETURN);
    // In the multi-line result box, Enter types a line break. The box then holds exactly CR LF,
    // and later checks expect just that, which proves no Tab was typed into it.
    Check(WaitUntil([&] { return app.Text(kResultBox) == "\r\n"; }, 20000),
          "gave " + Show(app.Text(kResultBox)) + ", expected CR LF");
  }

  // The Tab order, ending where it began, so Tab walks the whole loop and Shift+Tab walks it back.
  const char* const ring[] = {kResultBox,    kGenerateButton, kCountBox,      kSuffixBox,
                              kConnectorBox, kPrefixBox,      kRestoreButton, kResultBox};
  // 8 entries minus 1 gives 7 steps, one per pair of neighbours.
  const std::size_t steps = sizeof ring / sizeof ring[0] - 1;
  for (std::size_t i = 1; i <= steps; ++i) {
    Step step("Tab from " + Show(ring[i - 1]));
    PressAndExpectFocus(app, ring[i - 1], VK_TAB, {}, ring[i]);
  }
  // The loop stops once i reaches 1, before any decrement to 0, so the unsigned index never wraps
  // around.
  for (std::size_t i = steps; i >= 1; --i) {
    Step step("Shift+Tab from " + Show(ring[i]));
    PressAndExpectFocus(app, ring[i], VK_TAB, {VK_SHIFT}, ring[i - 1]);
  }
  CheckBytes("result box after the Tab ring (no Tab typed)", "\r\n", app.Text(kResultBox));

  // Enter on the generate button and in the count box: nothing happens. The Tab after each
  // Enter shows that the Enter has been handled by then (input is handled in order), and it
  // is sent only while the focus is still where the Enter was pressed.
  {
    Step step("Enter on the generate button");
    PressAndExpectFocus(app, kResultBox, VK_TAB, {}, kGenerateButton);
    app.PressKeyIn(kGenerateButton, VK_RETURN);
    PressAndExpectFocus(app, kGenerateButton, VK_TAB, {}, kCountBox);
  }
  {
    Step step("Enter in the count box");
    app.PressKeyIn(kCountBox, VK_RETURN);
    PressAndExpectFocus(app, kCountBox, VK_TAB, {}, kSuffixBox);
  }
  // "10" is the count box's starting text; Enter left it untouched.
  CheckBytes("count box after Enter", "10", app.Text(kCountBox));
  CheckBytes("result box after Enter on the button and in the count box (no command ran)", "\r\n",
             app.Text(kResultBox));

  CloseAndCheckExitCode(app);
}

void CloseWays(const Args&) {
  struct Way {
    const char* name;
    void (*close)(App& app);
  };
  // The window starts with the focus in the result box; the keys walk it from there.
  const Way ways[] = {
      {"the system menu's Close command",
       [](App& app) { PostMessageW(app.window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](App& app) { app.PressKeyIn(kResultBox, VK_F4, {VK_MENU}); }},
      {"Esc in the prefix box with a selection",
       [](App& app) {
         // Shift+Tab from the result box goes to the restore button, and a second one goes to the
         // prefix box, following the ring checked in Keys.
         app.PressKeyIn(kResultBox, VK_TAB, {VK_SHIFT});
         app.PressKeyIn(kRestoreButton, VK_TAB, {VK_SHIFT});
         const HWND prefix = app.Control(kPrefixBox);
         Check(WaitUntil([&] { return app.Focus() == prefix; }, 20000),
               "Shift+Tab twice from the result box reached " + app.FocusName() +
                   ", not the prefix box");
         // Selects the first six characters, so Esc arrives while the box holds a selection. The
         // run still expects the window to close, exit with 0 and save.
         app.Send(prefix, EM_SETSEL, 0, 6);
         app.PressKeyIn(kPrefixBox, VK_ESCAPE);
       }},
      {"Esc in the count box",
       [](App& app) {
         // Tab from the result box goes to the generate button, and from there to the count box,
         // where Esc is pressed.
         app.PressKeyIn(kResultBox, VK_TAB);
         app.PressKeyIn(kGenerateButton, VK_TAB);
         app.PressKeyIn(kCountBox, VK_ESCAPE);
       }},
  };
  // Each way saves its own count, from 3 to 6. Every one differs from the starting 10, so the
  // saved value proves this run's edit reached config.ini.
  int count = 3;
  for (const Way& way : ways) {
    Step step(way.name);
    TempDir dir("close");
    App app(dir);
    const std::string count_text = std::to_string(count++);
    app.SetText(kCountBox, count_text);
    way.close(app);
    const DWORD code = app.WaitForExit();
    Check(code == 0, "exit code " + std::to_string(code));
    const auto lines = ConfigLines(dir);
    Check(lines.has_value(), "no config.ini written");
    // Without a file, the value checks would only repeat the same failure.
    if (!lines) continue;
    Check(RawValue(*lines, kCountBox) == count_text, "count not saved as " + count_text);
    Check(RawValue(*lines, kPrefixBox) == Stored(quillora::kDefaultPrefixList),
          "prefix list not saved unchanged");
  }
}

void CommandLineAndCurrentDirectory(const Args&) {
  TempDir dir("cmdline");
  TempDir elsewhere("cwd");
  App::Options options;
  // Arguments that look like a reset option, a different settings file and a key assignment. The
  // program must ignore all of them: the boxes show their layout texts, the count is saved beside
  // the program, nothing is written to the working directory and no other.ini appears.
  options.arguments = L"/reset --config other.ini 编辑框_前缀=x";
  options.current_directory = elsewhere.path();
  App app(dir, options);

  for (const std::string& box : EditBoxes()) {
    CheckBytes(Show(box) + " with arguments", LayoutText(box), app.Text(box));
  }
  app.SetText(kCountBox, "8");
  CloseAndCheckExitCode(app);

  const auto lines = ConfigLines(dir);
  Check(lines && RawValue(*lines, kCountBox) == "8",
        "config.ini beside the program lacks the count 8");
  Check(FilesIn(elsewhere.path()).empty(),
        "the program wrote into the directory it was started from");
  Check(!FileExists(dir.File(L"other.ini")), "the program used a file named on its command line");
}

void UnicodeTexts(const Args& args) {
  // The code page comes from the first argument, or 936 when there is none; an argument that is
  // not a number makes std::stoul throw.
  const UINT expected_acp = args.empty() ? 936 : static_cast<UINT>(std::stoul(args[0]));
  Check(GetACP() == expected_acp, "ANSI code page under Wine is " + std::to_string(GetACP()) +
                                      ", this run is meant for " + std::to_string(expected_acp));

  TempDir dir("unicode");
  const std::string prefixes = "恢复的前缀甲\r\n恢复的前缀乙";
  // config.ini restores only the prefix list and the result, so every other control is expected to
  // show its layout text.
  WriteFileBytes(dir.File(L"config.ini"),
                 "[编辑框]\r\n编辑框_前缀=" + Stored(prefixes) + "\r\n编辑框_结果=上次的结果\r\n");
  App app(dir);

  // Every text reaches the window as the right Unicode, whatever the ANSI code page.
  Check(app.WideText(app.window()).rfind(L"Quillorav1.2 ", 0) == 0, "caption");
  Check(app.WideText(app.Control("标签1")) == L"标题数：", "label 标签1 is not 标题数：");
  Check(app.WideText(app.Control(kGenerateButton)) == L"生成标题", "generate button caption");
  for (const auto& control : layout::Controls()) {
    std::string expected(control.initial_text);
    if (control.name == kPrefixBox) expected = prefixes;
    if (control.name == kResultBox) expected = "上次的结果";
    const std::wstring shown = app.WideText(app.Control(control.name));
    // The window's UTF-16 text is compared with the expected text turned into UTF-16, so a wrong
    // conversion in the program shows up under any ANSI code page.
    Check(shown == Wide(expected),
          Show(control.name) + " shows " + Show(Gbk(shown)) + ", expected " + Show(expected));
  }

  EmptyTheClipboard();
  app.SetText(kCountBox, "5");
  app.Click(kGenerateButton);
  const std::string result = app.Text(kResultBox);
  CheckHeadlines("generate", result, 5, prefixes, quillora::kDefaultConnectorList,
                 quillora::kDefaultSuffixList);
  CheckClipboardHolds("generate", result);

  app.SetText(kSuffixBox, "改过的后缀");
  CloseAndCheckExitCode(app);
  const auto lines = ConfigLines(dir);
  // Whatever the ANSI code page, the settings file must hold GBK bytes, the same as Stored gives
  // for the restored prefix list.
  Check(lines && RawValue(*lines, kPrefixBox) == Stored(prefixes), "prefix list not saved as GBK");
  Check(lines && RawValue(*lines, kSuffixBox) == "改过的后缀", "suffix not saved as GBK");
}

}  // namespace e2e

// The clipboard held by another program (this driver) while a click wants it: the program
// tries it for a while and answers meanwhile, clicks and closes that come during the wait run
// after it, and when the clipboard stays closed the user is told and may try again.
#include "generator/default_lists.h"
#include "tests/e2e/cases.h"
#include "tests/e2e/program_checks.h"

namespace e2e {

namespace {

// The clipboard opened by this driver, as another program would hold it, until Release.
class ClipboardHold {
 public:
  ClipboardHold() {
    if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 20000)) {
      Fail("cannot open the clipboard to hold it");
    }
  }
  ~ClipboardHold() { Release(); }
  ClipboardHold(const ClipboardHold&) = delete;
  ClipboardHold& operator=(const ClipboardHold&) = delete;

  // What the clipboard holds, read by its holder.
  std::wstring Unicode() const {
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = p;
        GlobalUnlock(data);
      }
    }
    return text;
  }

  void Release() {
    if (held_) CloseClipboard();
    held_ = false;
  }

 private:
  bool held_ = true;
};

// Posts a click of the generate button (the driver holds the clipboard, so a sent click would
// not come back before the program gives up) and waits until the result box shows the
// headlines, which it does before the program turns to the clipboard. A program that waited
// without answering shows them only once it has given up. The box is emptied first, so that
// what it held before the click is not taken for the new headlines.
std::string ClickAndWaitForHeadlines(const App& app) {
  app.SetText(kResultBox, "");
  PostMessageW(app.Control(kGenerateButton), BM_CLICK, 0, 0);
  std::string result;
  if (!WaitUntil([&] { return !(result = app.Text(kResultBox)).empty(); }, 30000)) {
    Fail("the click made no headlines; " + app.Seen());
  }
  return result;
}

// Waits until the clipboard holds the result box's text, which must differ from `not_this`.
void WaitForClipboardToHoldTheResult(const App& app, const std::string& what,
                                     const std::string& not_this = {}) {
  std::string result;
  const bool held = WaitUntil(
      [&] {
        result = app.Text(kResultBox);
        return !result.empty() && result != not_this && ClipboardUnicodeText() == Wide(result);
      },
      20000);
  Check(held, what + ": the clipboard does not hold the result box's text " + Show(result) +
                  " but " + Show(Gbk(ClipboardUnicodeText().value_or(L"(no text)"))));
  for (HWND h : app.OtherTopLevelWindows()) {
    Check(false, what + ": a message box is open: " + Show(Gbk(WindowTextOfTree(h))));
  }
}

const std::wstring kOldClipboard = L"用户之前复制的文字";

}  // namespace

void ClipboardHeld(const Args&) {
  TempDir dir("clipboard-held");
  App app(dir);
  app.SetText(kCountBox, "20");

  {
    Step step("held for a second after the click");
    EmptyTheClipboard();
    ClipboardHold hold;
    const ULONGLONG clicked = GetTickCount64();
    ClickAndWaitForHeadlines(app);
    // The other program lets go a second after the click, well within the time the program
    // keeps trying. Holding on is what this step is about, so it is a wait of fixed length.
    const ULONGLONG held_for = GetTickCount64() - clicked;
    if (held_for < 1000) Sleep(static_cast<DWORD>(1000 - held_for));
    hold.Release();
    WaitForClipboardToHoldTheResult(app, "after the hold");
  }

  {
    Step step("a second click while the first waits");
    std::string first;
    {
      ClipboardHold hold;
      first = ClickAndWaitForHeadlines(app);
      // Sent: it comes back once the program has taken it. Run inside the waiting click, it
      // would itself wait for the clipboard before coming back.
      app.Click(kGenerateButton);
      CheckBytes("result box while the first click waits", first, app.Text(kResultBox));
    }
    // The first click puts its headlines on the clipboard, then the second makes its own.
    WaitForClipboardToHoldTheResult(app, "after both clicks", first);
  }

  {
    Step step("held longer than the program tries, then 重试");
    PutOnClipboard(kOldClipboard);
    ClipboardHold hold;
    ClickAndWaitForHeadlines(app);
    const HWND box = app.WaitForMessageBox();
    const std::string said = Gbk(WindowTextOfTree(box));
    Check(said.find("结果框") != std::string::npos && said.find("剪贴板") != std::string::npos,
          "the message does not say that the headlines are in the result box but not on the "
          "clipboard: " +
              Show(said));
    Check(hold.Unicode() == kOldClipboard,
          "the clipboard changed while another program held it: " + Show(Gbk(hold.Unicode())));
    hold.Release();
    Press(box, IDRETRY);
    WaitForClipboardToHoldTheResult(app, "after 重试");
  }

  {
    Step step("held longer than the program tries, then 取消");
    PutOnClipboard(kOldClipboard);
    std::string result;
    {
      ClipboardHold hold;
      result = ClickAndWaitForHeadlines(app);
      const HWND box = app.WaitForMessageBox();
      hold.Release();
      Press(box, IDCANCEL);
      Check(WaitUntil([&] { return app.OtherTopLevelWindows().empty(); }, 20000),
            "the message box stayed after 取消");
    }
    CheckBytes("result box after 取消", result, app.Text(kResultBox));
    CheckHeadlines("result box after 取消", result, 20, quillora::kDefaultPrefixList,
                   quillora::kDefaultConnectorList, quillora::kDefaultSuffixList);
    Check(ClipboardUnicodeText() == kOldClipboard,
          "after 取消 the clipboard holds " + Show(Gbk(ClipboardUnicodeText().value_or(L""))) +
              ", not what the user had copied");
  }

  CloseAndCheckExitCode(app);
}

void ClipboardHeldAtClose(const Args&) {
  TempDir dir("clipboard-close");
  App app(dir);
  const std::string prefixes = "用户的前缀一\r\n用户的前缀二";
  app.SetText(kPrefixBox, prefixes);
  app.SetText(kCountBox, "4");
  std::string result;
  {
    ClipboardHold hold;
    result = ClickAndWaitForHeadlines(app);
    // The user closes the window while the click waits: the close comes after the click.
    app.Send(app.window(), WM_CLOSE);
    Check(IsWindow(app.window()) && app.Running(), "the window closed under the waiting click");
  }
  const DWORD code = app.WaitForExit();
  Check(code == 0, "exit code " + std::to_string(code));
  Check(ClipboardUnicodeText() == Wide(result),
        "the click that waited did not put its headlines on the clipboard before the close: " +
            Show(Gbk(ClipboardUnicodeText().value_or(L"(no text)"))));
  const auto lines = ConfigLines(dir);
  Check(lines && RawValue(*lines, kPrefixBox) == Stored(prefixes),
        "the close did not save the prefix list");
}

}  // namespace e2e

// Remembering the edit boxes in config.ini beside the program, across real starts and closes.
#include <algorithm>

#include "generator/default_lists.h"
#include "tests/e2e/cases.h"
#include "tests/e2e/program_checks.h"
#include "text/gb18030.h"
#include "text/utf8.h"

namespace e2e {

namespace {

std::string Line(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value);
}

// Checks the texts of the edit boxes against the expected ones, box by box.
void CheckBoxes(const App& app, const std::string& when,
                const std::vector<std::pair<std::string, std::string>>& expected) {
  for (const auto& [box, text] : expected) CheckBytes(Show(box) + " " + when, text, app.Text(box));
}

}  // namespace

void SettingsFirstStartAndRestore(const Args&) {
  TempDir dir("settings");
  Check(!FileExists(dir.File(L"config.ini")), "a fresh folder already holds config.ini");
  {
    App app(dir);
    for (const std::string& box : EditBoxes()) {
      CheckBytes(Show(box) + " at the first start", LayoutText(box), app.Text(box));
    }
    app.SetText(kPrefixBox, "新前缀一\r\n新前缀二\r\n");
    app.SetText(kCountBox, "7");
    app.SetText(kEventBox, "不保存的事件");
    app.SetText(kResultBox, "不保存的结果");
    CloseAndCheckExitCode(app);
  }

  const auto lines = ConfigLines(dir);
  if (!lines) Fail("closing wrote no config.ini beside the program");
  const std::vector<std::string> expected = {
      "[编辑框]",
      Line(kPrefixBox, "新前缀一><br><新前缀二><br><"),
      Line(kConnectorBox, Stored(quillora::kDefaultConnectorList)),
      Line(kSuffixBox, Stored(quillora::kDefaultSuffixList)),
      Line(kCountBox, "7"),
  };
  Check(lines->size() == expected.size(), "config.ini has " + std::to_string(lines->size()) +
                                              " lines, expected the section and four keys");
  for (std::size_t i = 0; i < expected.size() && i < lines->size(); ++i) {
    CheckBytes("config.ini line " + std::to_string(i + 1), expected[i], (*lines)[i]);
  }
  const std::string first_save = ReadFileBytes(dir.File(L"config.ini")).value_or("");

  {
    // The probe build records the boxes' texts the moment the window is about to turn
    // visible, so a window shown before its texts are restored (or restored only once the
    // message loop runs) shows the layout texts there. Asked by messages later, the boxes
    // would hold the restored texts either way.
    const std::vector<std::pair<std::string, std::string>> restored = {
        {kPrefixBox, "新前缀一\r\n新前缀二\r\n"},
        {kCountBox, "7"},
        {kConnectorBox, std::string(quillora::kDefaultConnectorList)},
        {kEventBox, ""},
        {kResultBox, ""}};
    App::Options probe;
    probe.executable = L"quillora_show_probe.exe";
    App app(dir, probe);
    const std::optional<std::string> shown = ReadFileBytes(dir.File(L"shown.txt"));
    if (!shown) Fail("the probe recorded nothing when the window was shown");
    std::vector<std::wstring> first_picture;
    const std::wstring all(reinterpret_cast<const wchar_t*>(shown->data()),
                           shown->size() / sizeof(wchar_t));
    for (std::size_t pos = 0; pos < all.size();) {
      const std::size_t end = all.find(L'\0', pos);
      first_picture.push_back(all.substr(pos, end - pos));
      pos = end == std::wstring::npos ? all.size() : end + 1;
    }
    Check(first_picture.size() == EditBoxes().size(),
          "the probe recorded " + std::to_string(first_picture.size()) + " edit boxes");
    for (const auto& [box, text] : restored) {
      const std::size_t i = static_cast<std::size_t>(
          std::find(EditBoxes().begin(), EditBoxes().end(), box) - EditBoxes().begin());
      if (i < first_picture.size()) {
        CheckBytes(Show(box) + " in the first picture of the second start", text,
                   Gbk(first_picture[i]));
      }
    }
    CheckBoxes(app, "at the second start", restored);
    CloseAndCheckExitCode(app);
    DeleteFileW(dir.File(L"shown.txt").c_str());
  }
  CheckBytes("config.ini after an unchanged second run", first_save,
             ReadFileBytes(dir.File(L"config.ini")).value_or(""));
}

void SettingsEmptiedCount(const Args&) {
  TempDir dir("empty-count");
  {
    App app(dir);
    app.SetText(kCountBox, "");
    CloseAndCheckExitCode(app);
  }
  const auto lines = ConfigLines(dir);
  Check(lines && RawValue(*lines, kCountBox) == "",
        "the emptied count box is not saved as an empty value");
  App app(dir);
  CheckBytes("count box after an empty value", "10", app.Text(kCountBox));
  CloseAndCheckExitCode(app);
}

void SettingsHandWrittenValues(const Args&) {
  TempDir dir("hand-written");
  const std::string event = "突发新闻";
  const std::string stored_result = "手写的结果一><br><手写的结果二";
  const std::string file =
      "; 手写的注释\r\n"
      "[其他]\r\n"
      "键=值\r\n"
      "\r\n"
      "[编辑框]\r\n"
      "编辑框1=" +
      event +
      "\r\n"
      "编辑框_结果=" +
      stored_result +
      "\r\n"
      "编辑框_标题数=4\r\n"
      "未知的键=保留\r\n";
  WriteFileBytes(dir.File(L"config.ini"), file);

  for (int run = 1; run <= 2; ++run) {
    const std::string when = "at start " + std::to_string(run);
    App app(dir);
    CheckBoxes(
        app, when,
        {{kEventBox, event}, {kResultBox, "手写的结果一\r\n手写的结果二"}, {kCountBox, "4"}});
    app.Click(kGenerateButton);
    CheckHeadlines("with the hand-written event, " + when, app.Text(kResultBox), 4,
                   quillora::kDefaultPrefixList, event, quillora::kDefaultSuffixList);
    CloseAndCheckExitCode(app);

    const auto lines = ConfigLines(dir);
    if (!lines) Fail("config.ini is gone after run " + std::to_string(run));
    CheckBytes("event key after run " + std::to_string(run), event,
               RawValue(*lines, kEventBox).value_or("(missing)"));
    CheckBytes("result key after run " + std::to_string(run), stored_result,
               RawValue(*lines, kResultBox).value_or("(missing)"));
    CheckBytes("connector key after run " + std::to_string(run), event,
               RawValue(*lines, kConnectorBox).value_or("(missing)"));
    const std::string& all = ReadFileBytes(dir.File(L"config.ini")).value_or("");
    for (const char* kept : {"; 手写的注释\r\n", "[其他]\r\n键=值\r\n", "未知的键=保留\r\n"}) {
      Check(all.find(kept) != std::string::npos, "config.ini lost " + Show(kept));
    }
  }
}

void SettingsRoundTrip(const Args&) {
  TempDir dir("round-trip");

  // A stored prefix list of exactly 20 000 bytes: double-byte phrases, ASCII, line breaks.
  std::string stored;
  for (int i = 1; stored.size() < 19900; ++i) {
    stored += "第" + std::to_string(i) + "条：不看后悔 WOW 系列" + "><br><";
  }
  stored += "最后一行";
  stored.append(20000 - stored.size(), 'z');
  const std::string long_text = Replace(stored, "><br><", "\r\n");
  WriteFileBytes(dir.File(L"config.ini"), "[编辑框]\r\n编辑框_前缀=" + stored + "\r\n");

  // Texts that would not come back if written bare: blanks at both ends, a lone LF or CR
  // (either would end the line in the file), a text wrapped in quotes.
  const std::string blanks = "  两端有空格\n单独的换行\r单独的回车  ";
  const std::string quoted = "\"引号包住的衔接\"";

  for (int run = 1; run <= 2; ++run) {
    const std::string when = "at start " + std::to_string(run);
    App app(dir);
    CheckBytes("20 000-byte prefix list " + when, long_text, app.Text(kPrefixBox));
    if (run == 1) {
      app.SetText(kSuffixBox, blanks);
      app.SetText(kConnectorBox, quoted);
    } else {
      CheckBytes("suffix with blanks and lone line breaks " + when, blanks, app.Text(kSuffixBox));
      CheckBytes("connector in quotes " + when, quoted, app.Text(kConnectorBox));
    }
    CloseAndCheckExitCode(app);
    const auto lines = ConfigLines(dir);
    CheckBytes("stored prefix list after run " + std::to_string(run), stored,
               lines ? RawValue(*lines, kPrefixBox).value_or("(missing)") : "(no file)");
  }
}

void SettingsWineProfileFunctions(const Args&) {
  // The platform's functions convert through the ANSI code page, which must be GBK here.
  if (GetACP() != 936)
    Fail("this case needs ANSI code page 936, Wine runs with " + std::to_string(GetACP()));

  TempDir dir("profile");
  const std::string path = Gbk(dir.File(L"config.ini"));
  auto write = [&](const char* section, const std::string& key, const std::string& value) {
    WritePrivateProfileStringA(section, key.c_str(), value.c_str(), path.c_str());
  };
  auto read = [&](const char* section, const std::string& key) {
    std::string buffer(10240, '\0');
    const DWORD n = GetPrivateProfileStringA(section, key.c_str(), "", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), path.c_str());
    buffer.resize(n);
    return buffer;
  };

  // Written by Wine's own writer, as bare values.
  write("其他", "键", "值");
  write(kSection, kPrefixBox, "甲一><br><乙二><br><丙三");
  write(kSection, kConnectorBox, "  带空格的衔接  ");
  write(kSection, kSuffixBox, "\"引号里的后缀\"");
  write(kSection, kCountBox, "3");
  write(kSection, kEventBox, "手写事件");
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // flush Wine's cache

  {
    App app(dir);
    for (const std::string& box : EditBoxes()) {
      const std::string wine_reads = read(kSection, box);
      const std::string expected =
          wine_reads.empty() ? LayoutText(box) : Replace(wine_reads, "><br><", "\r\n");
      CheckBytes(Show(box) + " as the program restored it vs. as Wine reads it", expected,
                 app.Text(box));
    }
    app.SetText(kPrefixBox, "新一\r\n新二");
    app.SetText(kConnectorBox, "\"引号\"");
    app.SetText(kSuffixBox, "  前后空格  ");
    app.SetText(kCountBox, "12");
    CloseAndCheckExitCode(app);
  }

  // The program's file, read by Wine's reader.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  CheckBytes("prefix read by Wine", "新一><br><新二", read(kSection, kPrefixBox));
  CheckBytes("connector read by Wine", "\"引号\"", read(kSection, kConnectorBox));
  CheckBytes("suffix read by Wine", "  前后空格  ", read(kSection, kSuffixBox));
  CheckBytes("count read by Wine", "12", read(kSection, kCountBox));
  CheckBytes("event read by Wine", "手写事件", read(kSection, kEventBox));
  CheckBytes("other section read by Wine", "值", read("其他", "键"));
}

void SettingsFileEncodings(const Args&) {
  // As an editor saves it: a comment, another section, LF line ends after the section header
  // and no final line break; an emoji, 䶮 and the vertical comma (two bytes in GB18030 that
  // code page 936 reads as private-use characters), a private-use character.
  const std::string before =
      u8"; 手写的注释\r\n[其他]\r\n键=值\r\n[编辑框]\n编辑框_前缀=震惊！><br><\U0001F525热点><br><"
      u8"\uFE10\u4DAE\uE000\n编辑框_后缀=旧后缀";
  const std::wstring prefixes = L"震惊！\r\n\U0001F525热点\r\n\uFE10\u4DAE\uE000";
  // The keys the file lacks go after the section's last line, ended as the file's first line.
  std::string connectors;
  quillora::text::WindowTextToUtf8(Stored(quillora::kDefaultConnectorList), connectors);
  const std::string after =
      u8"; 手写的注释\r\n[其他]\r\n键=值\r\n[编辑框]\n编辑框_前缀=震惊！><br><\U0001F525热点><br><"
      u8"\uFE10\u4DAE\uE000\n编辑框_后缀=新后缀\U0001F600\r\n编辑框_衔接=" +
      connectors + u8"\r\n编辑框_标题数=10\r\n";
  const struct {
    const char* name;
    std::string mark;
    bool utf16, big_endian;
  } encodings[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF", false, false},
      {"UTF-8", "", false, false},
      {"UTF-16 LE", "\xFF\xFE", true, false},
      {"UTF-16 BE", "\xFE\xFF", true, true},
  };
  for (const auto& encoding : encodings) {
    Step step(encoding.name);
    auto encode = [&](const std::string& utf8) {
      return encoding.mark +
             (encoding.utf16 ? quillora::text::Utf8ToUtf16(utf8, encoding.big_endian) : utf8);
    };
    TempDir dir("encoding");
    WriteFileBytes(dir.File(L"config.ini"), encode(before));
    {
      App app(dir);
      Check(app.WideText(app.Control(kPrefixBox)) == prefixes,
            "the prefix box shows " + Show(app.Text(kPrefixBox)));
      CheckBytes("the suffix box", "旧后缀", app.Text(kSuffixBox));
      const std::wstring suffix = L"新后缀\U0001F600";
      app.Send(app.Control(kSuffixBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(suffix.c_str()));
      CloseAndCheckExitCode(app);
    }
    // Written back in its own encoding: the changed value and the keys the file lacked, every
    // other byte as it was.
    const std::optional<std::string> saved = ReadFileBytes(dir.File(L"config.ini"));
    if (!saved) Fail("config.ini is gone");
    const std::string expected = encode(after);
    Check(*saved == expected,
          "config.ini after the close is not the file with the suffix and the missing keys: " +
              std::to_string(saved->size()) + " bytes, expected " + std::to_string(expected.size()));
  }
}

void SettingsHeldFile(const Args&) {
  const std::string file = "[编辑框]\r\n编辑框_前缀=旧前缀\r\n编辑框_标题数=3\r\n";
  // Held with sharing for readers (a backup tool): the program reads it, but cannot replace it.
  {
    Step step("held with read sharing, 重试 once it is free");
    TempDir dir("held");
    const std::wstring path = dir.File(L"config.ini");
    WriteFileBytes(path, file);
    App app(dir);
    app.SetText(kPrefixBox, "新前缀");
    HeldFile hold(path, FILE_SHARE_READ);
    PostMessageW(app.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    const HWND box = WaitForSaveQuestion(app);
    CheckSaveQuestion(box, path, L"另一个程序正在使用这个文件");
    CheckBytes("config.ini while the question is open", file, ReadFileBytes(path).value_or(""));
    hold.Release();
    Press(box, IDRETRY);
    Check(app.WaitForExit() == 0, "exit code after 重试 was not 0");
    const auto lines = ConfigLines(dir);
    CheckBytes("the prefix after 重试", "新前缀",
               lines ? RawValue(*lines, kPrefixBox).value_or("(missing)") : "(no file)");
  }
  // Held with no sharing at all (an editor): the program cannot even read it.
  {
    Step step("held with no sharing, 取消");
    TempDir dir("held");
    const std::wstring path = dir.File(L"config.ini");
    WriteFileBytes(path, file);
    App app(dir);
    app.SetText(kPrefixBox, "不保存的前缀");
    HeldFile hold(path, 0);
    PostMessageW(app.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    const HWND box = WaitForSaveQuestion(app);
    CheckSaveQuestion(box, path, L"另一个程序正在使用这个文件");
    Press(box, IDCANCEL);
    Check(app.WaitForExit() == 0, "exit code after 取消 was not 0");
    hold.Release();
    CheckBytes("config.ini after 取消", file, ReadFileBytes(path).value_or("(unreadable)"));
  }
  // Held for a moment only: the program's own tries get it saved, and nothing is asked. The
  // file is let go once the program has tried and failed: it writes config.ini.tmp beside it
  // and removes it again when it cannot put it in place.
  {
    Step step("held for a moment");
    TempDir dir("held");
    const std::wstring path = dir.File(L"config.ini"), temp = dir.File(L"config.ini.tmp");
    WriteFileBytes(path, file);
    App app(dir);
    app.SetText(kPrefixBox, "稍后保存的前缀");
    HeldFile hold(path, FILE_SHARE_READ);
    const HANDLE change =
        FindFirstChangeNotificationW(dir.path().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (change == INVALID_HANDLE_VALUE) Fail("cannot watch the program's folder");
    PostMessageW(app.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    const bool tried = WaitForSingleObject(change, 120000) == WAIT_OBJECT_0 &&
                       WaitUntil([&] { return !FileExists(temp); }, 120000);
    FindCloseChangeNotification(change);
    if (!tried) Fail("the program did not try to save; " + app.Seen());
    const ULONGLONG failed = GetTickCount64();
    hold.Release();
    const ULONGLONG late = GetTickCount64() - failed;
    std::vector<HWND> boxes;
    WaitUntil([&] { return !app.Running() || !(boxes = app.OtherTopLevelWindows()).empty(); },
              120000);
    if (!boxes.empty()) {
      // Only a machine too busy to let go of the file within the program's tries gets here.
      Check(late > 1000, "the program asked although the file was free " +
                             std::to_string(late) + " ms after its first try");
      std::printf("note: the file was let go %llu ms after the first try; the program asked\n",
                  late);
      Press(boxes.front(), IDRETRY);
    }
    Check(app.WaitForExit() == 0, "exit code was not 0");
    const auto lines = ConfigLines(dir);
    CheckBytes("the prefix saved once the file was free", "稍后保存的前缀",
               lines ? RawValue(*lines, kPrefixBox).value_or("(missing)") : "(no file)");
  }
  // At the end of the session nobody may be there to answer: the program tries for a moment
  // and gives up without a word; the close afterwards saves.
  {
    Step step("held at the end of the session");
    TempDir dir("held");
    const std::wstring path = dir.File(L"config.ini");
    WriteFileBytes(path, file);
    App app(dir);
    app.SetText(kPrefixBox, "会话结束时的前缀");
    HeldFile hold(path, 0);
    Check(app.Send(app.window(), WM_QUERYENDSESSION, 0, 0) != 0, "the window refused the log-off");
    const ULONGLONG start = GetTickCount64();
    app.Send(app.window(), WM_ENDSESSION, TRUE, 0);
    std::printf("note: the end of the session was answered after %llu ms\n",
                GetTickCount64() - start);
    Check(app.OtherTopLevelWindows().empty(), "the end of the session asked a question");
    hold.Release();
    CheckBytes("config.ini held through the end of the session", file,
               ReadFileBytes(path).value_or("(unreadable)"));
    CloseAndCheckExitCode(app);
    const auto lines = ConfigLines(dir);
    CheckBytes("the prefix saved by the close", "会话结束时的前缀",
               lines ? RawValue(*lines, kPrefixBox).value_or("(missing)") : "(no file)");
  }
}

void SettingsTwoCopies(const Args&) {
  TempDir dir("two-copies");
  WriteFileBytes(dir.File(L"config.ini"),
                 "[编辑框]\r\n编辑框_前缀=前缀\r\n编辑框_衔接=衔接\r\n编辑框_后缀=后缀\r\n编辑框_标题数=3\r\n");
  {
    App a(dir);
    App b(dir);
    a.SetText(kPrefixBox, "甲改的前缀");
    b.SetText(kSuffixBox, "乙改的后缀");
    a.SetText(kCountBox, "5");
    b.SetText(kCountBox, "6");
    CloseAndCheckExitCode(b);
    CloseAndCheckExitCode(a);
  }
  CheckBytes("config.ini after two copies closed",
             "[编辑框]\r\n编辑框_前缀=甲改的前缀\r\n编辑框_衔接=衔接\r\n编辑框_后缀=乙改的后缀\r\n"
             "编辑框_标题数=5\r\n",
             ReadFileBytes(dir.File(L"config.ini")).value_or("(missing)"));
  App again(dir);
  CheckBytes("the prefix box at the next start", "甲改的前缀", again.Text(kPrefixBox));
  CheckBytes("the suffix box at the next start", "乙改的后缀", again.Text(kSuffixBox));
  CloseAndCheckExitCode(again);
}

void FatalStop(const Args&) {
  TempDir dir("fatal");
  const std::string before = "[编辑框]\r\n编辑框_标题数=7\r\n";
  WriteFileBytes(dir.File(L"config.ini"), before);
  App::Options options;
  options.executable = L"quillora_small_heap.exe";
  App app(dir, options);
  CheckBytes("the restored count", "7", app.Text(kCountBox));
  // 100 000 headlines need some 5 MB, far above this build's 1 MiB allocation ceiling.
  app.SetText(kCountBox, "100000");
  app.SetText(kSuffixBox, "不会保存的后缀");

  // Posted: the click never returns, it ends in the message box.
  PostMessageW(app.Control(kGenerateButton), BM_CLICK, 0, 0);
  std::vector<HWND> boxes;
  if (!WaitUntil([&] { return !(boxes = app.OtherTopLevelWindows()).empty(); }, 20000)) {
    Fail("no message box appeared");
  }
  const HWND box = boxes.front();
  wchar_t cls[64] = {};
  GetClassNameW(box, cls, 64);
  Check(std::wstring_view(cls) == L"#32770",
        "the fatal stop's window is no message box: " + Gbk(cls));
  const HWND ok = GetDlgItem(box, IDOK);
  Check(ok != nullptr && IsWindowVisible(ok), "the message box has no OK button");
  const HWND cancel = GetDlgItem(box, IDCANCEL);
  Check(cancel == nullptr || !IsWindowVisible(cancel), "the message box has a Cancel button");
  Check(app.Running(), "the program ended before OK was pressed");
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));

  const DWORD code = app.WaitForExit();
  Check(code == 0xFFFFFFFFu,
        "exit code after the fatal stop: expected 0xFFFFFFFF, got " + std::to_string(code));
  Check(ReadFileBytes(dir.File(L"config.ini")) == before, "the fatal stop changed config.ini");
}

}  // namespace e2e

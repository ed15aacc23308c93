// Nothing a user types or names is lost: folders GBK cannot name, the euro sign, characters GBK
// lacks (kept in config.ini in GB18030's four-byte form), and the end of the desktop session.
#include <algorithm>

#include "generator/default_lists.h"
#include "tests/e2e/cases.h"
#include "tests/e2e/program_checks.h"

namespace e2e {

namespace {

void SetWideText(const App& app, std::string_view control, const std::wstring& text) {
  app.Send(app.Control(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<std::wstring> WideLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find(L"\r\n", pos);
    lines.push_back(text.substr(pos, end == std::wstring::npos ? end : end - pos));
    if (end == std::wstring::npos) break;
    pos = end + 2;
  }
  return lines;
}

// Every headline is "prefix,connector,suffix" with the prefix a whole line of `prefixes`.
void CheckWholePrefixes(const std::string& what, const std::wstring& result, std::size_t count,
                        const std::wstring& prefixes) {
  const std::vector<std::wstring> lines = WideLines(result);
  Check(lines.size() == count, what + ": " + std::to_string(lines.size()) + " headlines, expected " +
                                   std::to_string(count) + " in " + Show(Gbk(result)));
  Check(result.size() >= 2 && result.compare(result.size() - 2, 2, L"\r\n") == 0,
        what + ": the result does not end with CR LF");
  const std::vector<std::wstring> phrases = WideLines(prefixes);
  for (const std::wstring& line : lines) {
    const std::size_t comma = line.find(L',');
    const std::wstring prefix = line.substr(0, comma);
    const bool whole = std::find(phrases.begin(), phrases.end(), prefix) != phrases.end() &&
                       std::count(line.begin(), line.end(), L',') == 2;
    Check(whole, what + ": headline " + Show(Gbk(line)) + " does not start with a whole phrase");
  }
}

// The prefix list of the cases below: the euro sign before a line break, an emoji, a letter
// GBK lacks, Hangul, and the characters code page 936 reads elsewhere. In config.ini it must
// stand as GBK where GBK has the character (the euro sign is the byte 0x80), in GB18030's
// two-byte codes for the vertical comma, 䶮 and ḿ, as the user-defined code AAA1 for U+E000,
// and in the four-byte form elsewhere (U+E78D, whose two bytes now read as the vertical comma,
// among them).
const std::wstring kPrefixes = L"价格€\r\n🔥震惊\r\nJörg\r\n한국어\r\n\uFE10\u4DAE\u1E3F\uE000\uE78D";
const std::string kStoredPrefixes =
    "\xBC\xDB\xB8\xF1\x80"                              // 价格€
    "><br><\x94\x39\xE6\x37\xD5\xF0\xBE\xAA"            // 🔥震惊
    "><br><J\x81\x30\x8B\x32rg"                         // Jörg
    "><br><\x83\x36\x84\x33\x82\x37\xF4\x30\x83\x32\xEB\x35"  // 한국어
    "><br><\xA6\xD9\xFE\x9F\xA8\xBC\xAA\xA1\x84\x31\x82\x36";

}  // namespace

void FoldersGbkCannotName(const Args&) {
  for (const std::wstring name : {L"Jörg", L"한국어", L"Preis€", L"🔥标题"}) {
    const std::string label = Show(Gbk(name));
    TempDir dir("folder");
    const std::wstring folder = dir.path() + L"\\" + name;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) Fail("cannot create the folder " + label);
    const std::wstring exe = folder + L"\\quillora.exe";
    if (!CopyFileW((DriverDirectory() + L"\\quillora.exe").c_str(), exe.c_str(), TRUE)) {
      Fail("cannot copy quillora.exe into " + label);
    }
    App::Options options;
    options.program = exe;
    {
      App app(dir, options);
      app.SetText(kCountBox, "13");
      CloseAndCheckExitCode(app);
    }
    const std::optional<std::string> config = ReadFileBytes(folder + L"\\config.ini");
    Check(config.has_value(), "in the folder " + label + ": closing wrote no config.ini beside the program");
    if (config) {
      const std::vector<std::string> lines = Lines(*config);
      CheckBytes("in the folder " + label + ": the saved count", "13",
                 RawValue(lines, kCountBox).value_or("(missing)"));
    }
    const std::vector<std::wstring> above = FilesIn(dir.path());
    Check(above.size() == 1 && above[0] == name,
          "in the folder " + label + ": the program wrote beside its folder (" +
              std::to_string(above.size()) + " entries there)");
    App again(dir, options);
    CheckBytes("in the folder " + label + ": the count at the next start", "13",
               again.Text(kCountBox));
    CloseAndCheckExitCode(again);
  }
}

void EveryCharacter(const Args& args) {
  const UINT expected_acp = args.empty() ? 936 : static_cast<UINT>(std::stoul(args[0]));
  Check(GetACP() == expected_acp, "ANSI code page under Wine is " + std::to_string(GetACP()) +
                                      ", this run is meant for " + std::to_string(expected_acp));
  TempDir dir("every-character");
  for (int run = 1; run <= 2; ++run) {
    const std::string when = "at start " + std::to_string(run);
    App app(dir);
    if (run == 1) {
      SetWideText(app, kPrefixBox, kPrefixes);
    } else {
      Check(app.WideText(app.Control(kPrefixBox)) == kPrefixes,
            "prefix box " + when + " shows " + Show(app.Text(kPrefixBox)));
    }
    EmptyTheClipboard();
    app.SetText(kCountBox, "12");
    app.Click(kGenerateButton);
    const std::wstring result = app.WideText(app.Control(kResultBox));
    CheckWholePrefixes("generate " + when, result, 12, kPrefixes);

    const std::optional<std::wstring> unicode = ClipboardUnicodeText();
    Check(unicode == result, "CF_UNICODETEXT " + when + " is not the result box's text");
    const std::optional<std::string> ansi = ClipboardText();
    Check(ansi.has_value(), "no CF_TEXT " + when);
    if (ansi) CheckBytes("CF_TEXT " + when, InCodePage(CP_ACP, result), *ansi);

    CloseAndCheckExitCode(app);
    const auto lines = ConfigLines(dir);
    CheckBytes("stored prefix list after run " + std::to_string(run), kStoredPrefixes,
               lines ? RawValue(*lines, kPrefixBox).value_or("(missing)") : "(no file)");
  }
}

void SessionEnd(const Args&) {
  TempDir dir("session-end");
  App app(dir);
  SetWideText(app, kPrefixBox, kPrefixes);
  app.SetText(kCountBox, "21");

  // A log-off that another program cancels ends nothing and saves nothing.
  Check(app.Send(app.window(), WM_QUERYENDSESSION, 0, 0) != 0, "the window refused the log-off");
  app.Send(app.window(), WM_ENDSESSION, FALSE, 0);
  Check(!FileExists(dir.File(L"config.ini")), "a cancelled end of the session wrote config.ini");

  // The session really ends: when the answer comes back the lists must be on disk, since
  // Windows may end the process at any moment afterwards.
  app.Send(app.window(), WM_ENDSESSION, TRUE, 0);
  const auto lines = ConfigLines(dir);
  Check(lines.has_value(), "the end of the session wrote no config.ini");
  if (lines) {
    CheckBytes("prefix list saved at the end of the session", kStoredPrefixes,
               RawValue(*lines, kPrefixBox).value_or("(missing)"));
    CheckBytes("count saved at the end of the session", "21",
               RawValue(*lines, kCountBox).value_or("(missing)"));
  }
  CloseAndCheckExitCode(app);
}

}  // namespace e2e

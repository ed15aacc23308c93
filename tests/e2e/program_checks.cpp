/*
 * Checks and helpers shared by the cases, built on the harness. They cover the generated headlines
 * against the lines of the three phrase boxes, and the clipboard in both of its formats. They also
 * read config.ini, with empty lines dropped, and pick raw key values from it, and they close the
 * program and check its exit code. The rest handles the retry or cancel message box shown when
 * config.ini cannot be saved, including holding a file open with a chosen share mode.
 */
#include "tests/e2e/program_checks.h"

#include <algorithm>

#include "app/layout.h"

namespace e2e {

// Built on first use and kept; the order is event, prefix, connector, suffix, count, result.
const std::vector<std::string>& EditBoxes() {
  static const std::vector<std::string> boxes = {kEventBox,  kPrefixBox, kConnectorBox,
                                                 kSuffixBox, kCountBox,  kResultBox};
  return boxes;
}

// The initial text the layout table gives the control, found through LayoutIndex.
std::string LayoutText(std::string_view control) {
  return std::string(quillora::layout::Controls()[LayoutIndex(control)].initial_text);
}

namespace {

// Splits at every comma and keeps empty fields: "a,,b" gives "a", "", "b"; "a," gives "a", ""; a
// line without commas gives one field.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t comma = line.find(',', pos);
    fields.emplace_back(line.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
    if (comma == std::string_view::npos) return fields;
    pos = comma + 1;
  }
}

bool Contains(const std::vector<std::string>& lines, const std::string& field) {
  return std::find(lines.begin(), lines.end(), field) != lines.end();
}

}  // namespace

// Each result line must be prefix,connector,suffix, each field a whole line of its box. Headline
// count is taken after Lines drops a trailing CR LF, so "x,y,z\r\n" counts as one. Scanning stops
// once three problems are reported; one headline can add up to three.
void CheckHeadlines(std::string_view what, std::string_view result, int count,
                    std::string_view prefixes, std::string_view connectors,
                    std::string_view suffixes) {
  const std::string where(what);
  const std::vector<std::string> lines = Lines(result);
  Check(static_cast<int>(lines.size()) == count,
        where + ": expected " + std::to_string(count) + " headlines, got " +
            std::to_string(lines.size()) + " in " + Show(result));
  if (count > 0) {
    Check(result.size() >= 2 && result.substr(result.size() - 2) == "\r\n",
          where + ": the last headline does not end with CR LF");
  }
  const std::vector<std::string> lists[3] = {Lines(prefixes), Lines(connectors), Lines(suffixes)};
  const char* const list_names[3] = {"prefix", "connector", "suffix"};
  int reported = 0;
  for (std::size_t i = 0; i < lines.size() && reported < 3; ++i) {
    const std::vector<std::string> fields = Fields(lines[i]);
    // A box line holding a comma would split into extra fields and land here.
    if (fields.size() != 3) {
      Check(false, where + ": headline " + std::to_string(i + 1) + " " + Show(lines[i]) +
                       " does not have three comma-separated fields");
      ++reported;
      continue;
    }
    for (int f = 0; f < 3; ++f) {
      if (!Contains(lists[f], fields[f])) {
        Check(false, where + ": headline " + std::to_string(i + 1) + ": " + Show(fields[f]) +
                         " is not a line of the " + list_names[f] + " box");
        ++reported;
      }
    }
  }
}

void CheckClipboardHolds(std::string_view what, std::string_view text) {
  const std::string where(what);
  const std::optional<std::string> ansi = ClipboardText();
  // CF_TEXT is compared with the text as the ANSI code page renders it, so characters it lacks are
  // expected in their converted form. CF_UNICODETEXT must equal the text exactly.
  Check(ansi.has_value(), where + ": no CF_TEXT on the clipboard");
  // CF_TEXT holds what the ANSI code page can show of it.
  if (ansi) CheckBytes(where + ": CF_TEXT on the clipboard", InCodePage(CP_ACP, Wide(text)), *ansi);
  const std::optional<std::wstring> unicode = ClipboardUnicodeText();
  Check(unicode.has_value(), where + ": no CF_UNICODETEXT on the clipboard");
  if (unicode) {
    Check(*unicode == Wide(text), where + ": CF_UNICODETEXT on the clipboard is " +
                                      Show(Gbk(*unicode)) + ", not the text " + Show(text));
  }
}

// The form config.ini keeps multi-line texts in: "a\r\nb" becomes "a><br><b".
std::string Stored(std::string_view text) {
  return Replace(text, "\r\n", "><br><");
}

// Nothing when config.ini cannot be read; otherwise its lines without the empty ones.
std::optional<std::vector<std::string>> ConfigLines(const TempDir& dir) {
  const std::optional<std::string> bytes = ReadFileBytes(dir.File(L"config.ini"));
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string& line : Lines(*bytes)) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// First line starting with "key=", compared case-sensitively; the rest is returned as it stands,
// so "Count= 5" gives " 5".
std::optional<std::string> RawValue(const std::vector<std::string>& lines, std::string_view key) {
  const std::string start = std::string(key) + "=";
  for (const std::string& line : lines) {
    if (line.compare(0, start.size(), start) == 0) return line.substr(start.size());
  }
  return std::nullopt;
}

void CloseAndCheckExitCode(App& app) {
  // Posted, not sent, so the driver does not block in the close; WaitForExit then notices a lost
  // close or a stall.
  PostMessageW(app.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  const DWORD code = app.WaitForExit();
  Check(code == 0, "exit code after closing: expected 0, got " + std::to_string(code));
}

// ---- When config.ini cannot be saved --------------------------------------------------------

namespace {

// The buffer starts zeroed, so a timed-out or failed WM_GETTEXT leaves an empty string; texts
// beyond 4096 characters are cut.
std::wstring TextOf(HWND h) {
  std::wstring text(4096, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, 5000, &got);
  text.resize(wcslen(text.c_str()));
  return text;
}

}  // namespace

HWND WaitForSaveQuestion(App& app) {
  // Two minutes, well above the default wait of WaitForMessageBox.
  return app.WaitForMessageBox(120000);
}

void CheckSaveQuestion(HWND box, const std::wstring& path, std::wstring_view reason) {
  std::wstring message;
  // Every child other than the two buttons adds to the message, joined without separators, so path
  // and reason may sit in any static text.
  for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) != IDRETRY && GetDlgCtrlID(c) != IDCANCEL) message += TextOf(c);
  }
  Check(message.find(path) != std::wstring::npos,
        "the message box does not name " + Show(Gbk(path)) + ": " + Show(Gbk(message)));
  Check(message.find(reason) != std::wstring::npos,
        "the message box does not say " + Show(Gbk(std::wstring(reason))) + ": " +
            Show(Gbk(message)));
  const HWND retry = GetDlgItem(box, IDRETRY), cancel = GetDlgItem(box, IDCANCEL);
  Check(retry != nullptr && TextOf(retry) == L"重试",
        "the message box has no button 重试: " + (retry ? Show(Gbk(TextOf(retry))) : "none"));
  Check(cancel != nullptr && TextOf(cancel) == L"取消",
        "the message box has no button 取消: " + (cancel ? Show(Gbk(TextOf(cancel))) : "none"));
}

// Posts the button's click notification so the call returns at once while the modal box handles
// it.
void Press(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// Opens an existing file for reading with the given share mode, so that the program's own access
// to it can be refused; the case stops if it cannot be opened.
HeldFile::HeldFile(const std::wstring& path, DWORD share)
    : handle_(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE) Fail("cannot open " + Show(Gbk(path)) + " to hold it");
}

// Can be called more than once; after the first call the handle is already invalid.
void HeldFile::Release() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

}  // namespace e2e

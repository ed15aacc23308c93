// The program as a user gets it: unpacked from the release zip into a folder of their choosing
// and started where it lies, not copied beside the driver.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <utility>

#include "generator/default_lists.h"
#include "tests/e2e/cases.h"
#include "tests/e2e/program_checks.h"

namespace e2e {

namespace {

// The path argument as the system passed it, in UTF-16: the folder's name may hold characters
// that the ANSI code page cannot.
std::wstring WideArgument(int index) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) Fail("cannot read the command line");
  std::wstring arg = index < count ? args[index] : L"";
  LocalFree(args);
  return arg;
}

}  // namespace

void Shipped(const Args&) {
  // quillora_e2e.exe shipped <full path of quillora.exe>
  const std::wstring exe = WideArgument(2);
  if (exe.empty() || exe.find(L'\\') == std::wstring::npos) {
    Fail("usage: quillora_e2e shipped <full Windows path of quillora.exe>");
  }
  if (!FileExists(exe)) Fail("no program at " + Show(Gbk(exe)));
  const std::wstring config = exe.substr(0, exe.find_last_of(L'\\')) + L"\\config.ini";
  Check(!FileExists(config), "config.ini is there before the first start");

  TempDir elsewhere("shipped-cwd");
  App::Options options;
  options.program = exe;
  options.current_directory = elsewhere.path();
  App app(elsewhere, options);

  EmptyTheClipboard();
  app.SetText(kCountBox, "10");
  app.Click(kGenerateButton);
  const std::string result = app.Text(kResultBox);
  CheckHeadlines("one click, built-in lists", result, 10, quillora::kDefaultPrefixList,
                 quillora::kDefaultConnectorList, quillora::kDefaultSuffixList);
  CheckClipboardHolds("one click", result);
  CloseAndCheckExitCode(app);

  const std::optional<std::string> saved = ReadFileBytes(config);
  Check(saved.has_value(), "no config.ini beside the program after closing it");
  if (saved) {
    const std::vector<std::string> lines = Lines(*saved);
    Check(RawValue(lines, kCountBox) == "10", "config.ini does not hold the count 10");
    Check(RawValue(lines, kPrefixBox) == Stored(quillora::kDefaultPrefixList),
          "config.ini does not hold the built-in prefix list");
  }
  Check(FilesIn(elsewhere.path()).empty(),
        "the program wrote into the directory it was started from");
}

// What a quillora.exe shows of the config.ini beside it, for a test outside this driver (the
// page's settings file, carried to the window and back): the program is started where it lies,
// its three lists and its count are written to a file as UTF-16LE, each as
// "<key>\t<length in UTF-16 units>\n<text>\n", and the window is closed, which saves its
// config.ini again.
void BoxesOf(const Args&) {
  // quillora_e2e.exe boxes_of <full path of quillora.exe> <full path of the file to write>
  const std::wstring exe = WideArgument(2);
  const std::wstring out = WideArgument(3);
  if (exe.find(L'\\') == std::wstring::npos || out.find(L'\\') == std::wstring::npos) {
    Fail("usage: quillora_e2e boxes_of <full Windows path of quillora.exe> <full path of the "
         "file to write>");
  }
  if (!FileExists(exe)) Fail("no program at " + Show(Gbk(exe)));
  const std::wstring config = exe.substr(0, exe.find_last_of(L'\\')) + L"\\config.ini";
  if (!FileExists(config)) Fail("no config.ini beside " + Show(Gbk(exe)));

  TempDir elsewhere("boxes-cwd");
  App::Options options;
  options.program = exe;
  options.current_directory = elsewhere.path();
  App app(elsewhere, options);

  std::wstring dump;
  const std::pair<const wchar_t*, const char*> boxes[] = {
      {L"prefixes", kPrefixBox}, {L"connectors", kConnectorBox}, {L"suffixes", kSuffixBox},
      {L"count", kCountBox}};
  for (const auto& [key, control] : boxes) {
    const std::wstring text = app.WideText(app.Control(control));
    dump += std::wstring(key) + L"\t" + std::to_wstring(text.size()) + L"\n" + text + L"\n";
  }
  WriteFileBytes(out, std::string(reinterpret_cast<const char*>(dump.data()),
                                  dump.size() * sizeof(wchar_t)));
  // The program has read its settings; the file it leaves is the one it writes on closing.
  Check(DeleteFileW(config.c_str()) != 0, "cannot remove config.ini while the program runs");
  CloseAndCheckExitCode(app);
  Check(FileExists(config), "no config.ini beside the program after closing it");
}

}  // namespace e2e

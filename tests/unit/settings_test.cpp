/*
 * Tests how the main window's edit boxes are saved to and restored from the settings file, using a
 * fake form and a fake file system in place of the real window and disk. MainWindow builds the
 * form from the layout, and FindEditBoxes picks out its live edit boxes. SaveEditBoxes reads any
 * existing file, rewrites only its [编辑框] keys and reports a SaveResult. RestoreEditBoxes fills
 * boxes from non-empty values and returns how many edit boxes it found. When a StoredTexts is
 * passed, restore records what it read, and a later save writes only what changed since then, so
 * that two open copies keep each other's edits. The Path argument is in and out: an empty one is
 * replaced by the fallback under data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layout.h"
#include "settings/control_names.h"
#include "generator/default_lists.h"
#include "settings/edit_boxes.h"
#include "settings/paths.h"
#include "settings/settings_file.h"
#include "text/utf8.h"
#include "tests/unit/fakes.h"

namespace quillora {
namespace {

using testing::FakeFileSystem;
using testing::FakeForm;

// ---- Executable directory and settings paths ------------------------------------------------

TEST(SettingsPath, ExecutableDirectoryIsCutAtTheLastBackslash) {
  const struct {
    const char* what;
    Path module_path, want;
  } cases[] = {
      {"ordinary path", u"D:\\Apps\\tool.exe", u"D:\\Apps"},
      {"drive root", u"C:\\tool.exe", u"C:"},
      {"no backslash", u"tool.exe", u""},
      {"empty", u"", u""},
      {"Chinese directory names", u"D:\\工具\\标题\\tool.exe", u"D:\\工具\\标题"},
      {"names GBK cannot hold", u"C:\\Users\\Jörg\\한국어\\\U0001F525标题\\tool.exe",
       u"C:\\Users\\Jörg\\한국어\\\U0001F525标题"},
      // In GBK, 0xB1 0x5C is one character whose second byte is the backslash byte; the
      // character is U+725C, which holds no backslash in UTF-16.
      {"U+725C before the last backslash", u"C:\\\u725C\\tool.exe", u"C:\\\u725C"},
  };
  for (const auto& c : cases) {
    // Path is compared with == inside EXPECT_TRUE, so a failure reports only the case name and not
    // the two paths.
    EXPECT_TRUE(ExecutableDirectoryFromModulePath(c.module_path) == c.want) << c.what;
  }
}

TEST(SettingsPath, FilesLieBesideTheExecutable) {
  FakeFileSystem fs;
  // Only a single backslash is put between the directory and the file name, so a bare drive "C:"
  // gives "C:\config.ini".
  EXPECT_TRUE(SettingsFilePath(u"D:\\Apps") == u"D:\\Apps\\config.ini");
  EXPECT_TRUE(SettingsFilePath(u"C:") == u"C:\\config.ini");
  // DefaultSettingsPath takes the file system because it creates the data folder when that folder
  // is absent; this fake starts with none, so exactly one creation is recorded.
  EXPECT_TRUE(DefaultSettingsPath(fs, u"C:") == u"C:\\data\\setsoft.ini");
  EXPECT_TRUE(fs.created == std::vector<Path>{u"C:\\data"});
}

TEST(SettingsPath, DefaultPathCreatesDataOnlyWhenMissing) {
  FakeFileSystem fs;
  // With data already present, the same call must not create anything.
  fs.directories.insert(u"D:\\Apps\\data");
  EXPECT_TRUE(DefaultSettingsPath(fs, u"D:\\Apps") == u"D:\\Apps\\data\\setsoft.ini");
  EXPECT_TRUE(fs.created.empty());

  FakeFileSystem empty;
  EXPECT_TRUE(DefaultSettingsPath(empty, u"D:\\工具") == u"D:\\工具\\data\\setsoft.ini");
  EXPECT_TRUE(empty.created == std::vector<Path>{u"D:\\工具\\data"});
  EXPECT_TRUE(empty.DirectoryExists(u"D:\\工具\\data"));
  EXPECT_TRUE(empty.files.empty());  // the file itself comes with the first save
}

// ---- Exclusion list -------------------------------------------------------------------------

TEST(SettingsExclusion, NameIsLookedUpAtCharacterStartsOfTheList) {
  const struct {
    std::string name;
    bool excluded;
  } cases[] = {
      {"编辑框1", true},       {"编辑框_结果", true}, {"编辑框", true},
      {"结果", true},          {"_结果", true},       {"1", true},
      {"|", true},             {"编辑框10", false},   {"编辑框_前缀", false},
      {"编辑框_标题数", false}, {"编辑框_衔接", false}, {"编辑框_后缀", false},
  };
  // A name counts as excluded when it appears anywhere in the list at a character start. So
  // fragments such as 结果, 1 or even the separator | match, while 编辑框10, which is longer than any
  // entry, does not.
  for (const auto& c : cases) {
    EXPECT_EQ(IsExcluded(c.name, kUnsavedBoxes), c.excluded) << c.name;
  }
  // A piece that starts at the second byte of a character is no match.
  EXPECT_FALSE(IsExcluded("\x8B", "\xB1\x8B"));
  EXPECT_FALSE(IsExcluded("ABC", "abc"));  // byte for byte, so Latin letters keep their case
}

// ---- Saving and restoring -------------------------------------------------------------------

constexpr char16_t kExeDir[] = u"D:\\Apps";
// The file SettingsFilePath gives for kExeDir; tests that pass it keep the fallback path out of
// play.
constexpr char16_t kConfig[] = u"D:\\Apps\\config.ini";

// The main window's 13 controls in layout order, each with its layout text.
FakeForm MainWindow() {
  FakeForm form;
  for (const auto& control : layout::Controls()) {
    // The kind name becomes the fake control's class, which FindEditBoxes checks, and the initial
    // text is what a box keeps when restore finds an empty value.
    form.Add(std::string(control.name), std::string(layout::KindName(control.kind)),
             std::string(control.initial_text));
  }
  return form;
}

void SetBoxTexts(FakeForm& form) {
  // The suffix has blanks at both ends and a lone LF, and the count is empty; the next test's
  // expected file shows how each of these is stored.
  form.SetText(names::kEvent, "event");
  form.SetText(names::kPrefixList, "P1\r\nP2");
  form.SetText(names::kConnectorList, "C1\r\nC2\r\n");
  form.SetText(names::kSuffixList, " S1\nS2 ");
  form.SetText(names::kCount, "");
  form.SetText(names::kResult, "R1\r\nR2");
}

TEST(SettingsSaveRestore, FirstSaveWritesTheFourKeysInOrder) {
  FakeForm form = MainWindow();
  SetBoxTexts(form);
  FakeFileSystem fs;
  Path path = kConfig;
  // Six edit boxes are found, but 编辑框1 and 编辑框_结果 are in kUnsavedBoxes, so only four keys are
  // written. The non-empty path is kept as given.
  const SaveResult result = SaveEditBoxes(form, path, kUnsavedBoxes, fs, kExeDir);
  EXPECT_EQ(result.boxes, 6);
  EXPECT_TRUE(result.saved);
  EXPECT_TRUE(path == kConfig);
  ASSERT_EQ(fs.files.size(), 1u);
  EXPECT_EQ(fs.files[kConfig],
            "[编辑框]\r\n"
            "编辑框_前缀=P1><br><P2\r\n"
            "编辑框_衔接=C1><br><C2><br><\r\n"
            "编辑框_后缀=\" S1><lf><S2 \"\r\n"
            "编辑框_标题数=\r\n");
  EXPECT_TRUE(fs.created.empty());
}

TEST(SettingsSaveRestore, SaveLeavesEverythingElseInTheFile) {
  FakeForm form = MainWindow();
  SetBoxTexts(form);
  FakeFileSystem fs;
  fs.files[kConfig] =
      "; notes\r\n"
      "[其他]\r\n"
      "编辑框_前缀=elsewhere\r\n"
      "[编辑框]\r\n"
      "编辑框1=hand event\r\n"
      "编辑框_结果=hand result\r\n"
      "旧框=unknown\r\n"
      "编辑框_标题数=5\r\n";
  Path path = kConfig;
  EXPECT_TRUE(SaveEditBoxes(form, path, kUnsavedBoxes, fs, kExeDir).saved);
  // Other sections, comments, hand-written excluded keys and unknown keys stay byte for byte. The
  // existing count is replaced where it stands, and the missing keys follow the last line of the
  // section in prefix, connector, suffix order.
  EXPECT_EQ(fs.files[kConfig],
            "; notes\r\n"
            "[其他]\r\n"
            "编辑框_前缀=elsewhere\r\n"
            "[编辑框]\r\n"
            "编辑框1=hand event\r\n"
            "编辑框_结果=hand result\r\n"
            "旧框=unknown\r\n"
            "编辑框_标题数=\r\n"
            "编辑框_前缀=P1><br><P2\r\n"
            "编辑框_衔接=C1><br><C2><br><\r\n"
            "编辑框_后缀=\" S1><lf><S2 \"\r\n");
}

TEST(SettingsSaveRestore, RestoreFillsBoxesWithNonEmptyValues) {
  FakeForm form = MainWindow();
  FakeFileSystem fs;
  fs.files[kConfig] =
      "[编辑框]\r\n"
      "编辑框1=hand event\r\n"
      "编辑框_结果=R1><br><R2\r\n"
      "编辑框_前缀=P1><br><P2\r\n"
      "编辑框_标题数=\r\n"
      "标签1=not a box\r\n"
      "旧框=unknown\r\n";
  Path path = kConfig;
  // Restore takes no exclusion list: 编辑框1 and 编辑框_结果 are filled from the file like any other box.
  EXPECT_EQ(RestoreEditBoxes(form, path, fs, kExeDir), 6);
  EXPECT_EQ(form.Text(names::kEvent), "hand event");
  EXPECT_EQ(form.Text(names::kResult), "R1\r\nR2");
  EXPECT_EQ(form.Text(names::kPrefixList), "P1\r\nP2");
  EXPECT_EQ(form.Text(names::kCount), "10");  // empty value: the layout text stays
  // A key the file lacks leaves the layout's default list in the box.
  EXPECT_EQ(form.Text(names::kConnectorList), kDefaultConnectorList);
  EXPECT_EQ(form.Text("标签1"), "标题数：");
  // Three calls, for 编辑框1, 编辑框_结果 and the prefix list; the empty count, the label's key and the
  // unknown key cause none.
  EXPECT_EQ(form.set_text_calls, 3);
}

TEST(SettingsSaveRestore, MissingFileLeavesEveryBox) {
  FakeForm form = MainWindow();
  FakeFileSystem fs;
  Path path = kConfig;
  EXPECT_EQ(RestoreEditBoxes(form, path, fs, kExeDir), 6);
  // With no file there is nothing to set, yet all six boxes are still counted.
  EXPECT_EQ(form.set_text_calls, 0);
}

TEST(SettingsSaveRestore, AFileThatCannotBeReadOrReplacedIsLeftAndTheReasonGiven) {
  FakeForm form = MainWindow();
  SetBoxTexts(form);
  FakeFileSystem held;
  held.unreadable.insert(kConfig);
  Path path = kConfig;
  // The fake refuses to read the file: the save stops with the reason "held" and creates nothing
  // over it.
  SaveResult result = SaveEditBoxes(form, path, kUnsavedBoxes, held, kExeDir);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.reason, "held");
  EXPECT_TRUE(held.files.empty()) << "a save must not replace what it could not read";

  FakeFileSystem full;
  full.files[kConfig] = "[编辑框]\r\n编辑框_标题数=3\r\n";
  full.fail_writes = true;
  // Writes fail: the reason is "no room" and the old bytes stay as they were.
  result = SaveEditBoxes(form, path, kUnsavedBoxes, full, kExeDir);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.reason, "no room");
  EXPECT_EQ(full.files[kConfig], "[编辑框]\r\n编辑框_标题数=3\r\n");

  // Marked as UTF-16, but not: written over, it would be lost.
  FakeFileSystem odd;
  // The explicit length of 4 keeps the NUL byte. FF FE followed by an odd number of bytes is no
  // UTF-16, so the save refuses before any write.
  odd.files[kConfig] = std::string("\xFF\xFE[\0", 4) + "x";
  result = SaveEditBoxes(form, path, kUnsavedBoxes, odd, kExeDir);
  EXPECT_FALSE(result.saved);
  EXPECT_NE(result.reason.find("UTF-16"), std::string::npos);
  EXPECT_EQ(odd.writes, 0);
}

TEST(SettingsSaveRestore, TwoCopiesKeepEachOthersEdits) {
  FakeFileSystem fs;
  fs.files[kConfig] = "[编辑框]\r\n编辑框_前缀=P\r\n编辑框_衔接=C\r\n编辑框_后缀=S\r\n编辑框_标题数=3\r\n";
  FakeForm a = MainWindow(), b = MainWindow();
  StoredTexts a_read, b_read;
  Path path = kConfig;
  RestoreEditBoxes(a, path, fs, kExeDir, &a_read);
  RestoreEditBoxes(b, path, fs, kExeDir, &b_read);
  a.SetText(names::kPrefixList, "A's prefix");
  b.SetText(names::kSuffixList, "B's suffix");
  a.SetText(names::kCount, "5");
  b.SetText(names::kCount, "6");

  // b saves first: only its suffix and count differ from b_read, so only those keys are replaced,
  // and edits reports a change by the user.
  const SaveResult b_saved = SaveEditBoxes(b, path, kUnsavedBoxes, fs, kExeDir, &b_read);
  ASSERT_TRUE(b_saved.saved);
  EXPECT_TRUE(b_saved.edits);
  // a then rewrites only its own changed keys, prefix and count, over b's file, so b's suffix
  // stays and the count ends as a's 5.
  ASSERT_TRUE(SaveEditBoxes(a, path, kUnsavedBoxes, fs, kExeDir, &a_read).saved);
  // Both edits are there; where both changed the same box, the later close wins.
  EXPECT_EQ(fs.files[kConfig],
            "[编辑框]\r\n编辑框_前缀=A's prefix\r\n编辑框_衔接=C\r\n编辑框_后缀=B's suffix\r\n"
            "编辑框_标题数=5\r\n");

  // A save with nothing changed writes nothing; a second save of the same edit neither.
  const int writes = fs.writes;
  EXPECT_TRUE(SaveEditBoxes(a, path, kUnsavedBoxes, fs, kExeDir, &a_read).saved);
  EXPECT_EQ(fs.writes, writes);
}

TEST(SettingsSaveRestore, KeysTheFileLacksAreWrittenEvenUnchanged) {
  FakeFileSystem fs;
  FakeForm form = MainWindow();
  StoredTexts read;
  Path path = kConfig;
  RestoreEditBoxes(form, path, fs, kExeDir, &read);  // no file yet
  // The file appears only after the restore, as if another copy had saved in between.
  fs.files[kConfig] = "[编辑框]\r\n编辑框_标题数=4\r\n";  // another copy wrote the count
  const SaveResult result = SaveEditBoxes(form, path, kUnsavedBoxes, fs, kExeDir, &read);
  ASSERT_TRUE(result.saved);
  EXPECT_FALSE(result.edits) << "only missing keys: nothing the user changed";
  const SettingsValue count = SettingsFile::Read(fs.files[kConfig])->Get(settings_keys::kCount);
  EXPECT_EQ(count.text, "4");  // unchanged here: the other copy's count stays
  // The three keys the file lacked are added, holding the form's unchanged texts.
  for (const char* key : {settings_keys::kPrefixes, settings_keys::kConnectors,
                          settings_keys::kSuffixes}) {
    EXPECT_TRUE(SettingsFile::Read(fs.files[kConfig])->Get(key).present) << key;
  }
}

TEST(SettingsSaveRestore, AFileIsWrittenBackInItsEncoding) {
  const std::string before = u8"[编辑框]\r\n编辑框_前缀=甲><br><乙\r\n编辑框_后缀=丙\r\n";
  const std::string after =
      u8"[编辑框]\r\n编辑框_前缀=甲><br><\U0001F525\r\n编辑框_后缀=丙\r\n编辑框_衔接=x\r\n编辑框_标题数=10\r\n";
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"UTF-8", before, after},
      {"UTF-16 LE", "\xFF\xFE" + text::Utf8ToUtf16(before, false),
       "\xFF\xFE" + text::Utf8ToUtf16(after, false)},
  };
  for (const auto& c : cases) {
    FakeFileSystem fs;
    fs.files[kConfig] = c.before;
    FakeForm form = MainWindow();
    StoredTexts read;
    Path path = kConfig;
    RestoreEditBoxes(form, path, fs, kExeDir, &read);
    EXPECT_EQ(form.Text(names::kPrefixList), "甲\r\n乙") << c.what;
    form.SetText(names::kPrefixList, "甲\r\n\x94\x39\xE6\x37");  // \U0001F525 in the window's form
    form.SetText(names::kConnectorList, "x");
    ASSERT_TRUE(SaveEditBoxes(form, path, kUnsavedBoxes, fs, kExeDir, &read).saved);
    // The prefix is replaced where it stands; the connector and the count, absent before, are
    // added after the last key. All of it is written in the file's own encoding, without a
    // byte-order mark for UTF-8.
    EXPECT_EQ(fs.files[kConfig], c.after) << c.what;
  }
}

TEST(SettingsSaveRestore, AValueWithBadBytesIsShownAndLeftAsItWas) {
  FakeFileSystem fs;
  const std::string file = "[编辑框]\r\n编辑框_前缀=甲\xFF\r\n编辑框_后缀=乙\r\n";
  fs.files[kConfig] = file;
  FakeForm form = MainWindow();
  StoredTexts read;
  Path path = kConfig;
  RestoreEditBoxes(form, path, fs, kExeDir, &read);
  EXPECT_EQ(form.Text(names::kPrefixList), "甲\x84\x31\xA4\x37");  // U+FFFD, four bytes
  form.SetText(names::kSuffixList, "新");
  ASSERT_TRUE(SaveEditBoxes(form, path, kUnsavedBoxes, fs, kExeDir, &read).saved);
  // The bytes up to near the end of the suffix line match the original, so the prefix value with
  // its FF byte was not rewritten from the U+FFFD the box showed.
  EXPECT_EQ(fs.files[kConfig].substr(0, file.size() - 11), file.substr(0, file.size() - 11));
  EXPECT_NE(fs.files[kConfig].find("编辑框_后缀=新\r\n"), std::string::npos);
}

TEST(SettingsSaveRestore, TextsSurviveARoundTrip) {
  std::string long_text;
  while (long_text.size() < 20000) long_text += "震惊！\r\n";
  FakeForm before = MainWindow();
  before.SetText(names::kPrefixList, long_text);
  before.SetText(names::kConnectorList, "\"quoted\"");
  before.SetText(names::kSuffixList, "\ta\rb\nc><br><d ");
  before.SetText(names::kCount, "7");
  FakeFileSystem fs;
  Path path = kConfig;
  // With no StoredTexts passed, every box that is not excluded is written, as in the first-save
  // test.
  SaveEditBoxes(before, path, kUnsavedBoxes, fs, kExeDir);

  FakeForm after = MainWindow();
  RestoreEditBoxes(after, path, fs, kExeDir);
  EXPECT_EQ(after.Text(names::kPrefixList), long_text);
  EXPECT_EQ(after.Text(names::kConnectorList), "\"quoted\"");
  // The lone CR, the lone LF and the tab come back unchanged; only the typed ><br>< becomes CR LF.
  EXPECT_EQ(after.Text(names::kSuffixList), "\ta\rb\nc\r\nd ");  // a typed token turns back
  EXPECT_EQ(after.Text(names::kCount), "7");
}

TEST(SettingsSaveRestore, EmptyPathIsReplacedByTheFallback) {
  FakeForm form = MainWindow();
  FakeFileSystem fs;
  Path path;
  EXPECT_EQ(SaveEditBoxes(form, path, kUnsavedBoxes, fs, kExeDir).boxes, 6);
  // The empty path was filled in with the fallback, and the save wrote the file there.
  EXPECT_TRUE(path == u"D:\\Apps\\data\\setsoft.ini");
  EXPECT_TRUE(fs.created == std::vector<Path>{u"D:\\Apps\\data"});
  EXPECT_EQ(fs.files.count(u"D:\\Apps\\data\\setsoft.ini"), 1u);

  FakeForm restored = MainWindow();
  restored.SetText(names::kCount, "3");
  Path restore_path;
  EXPECT_EQ(RestoreEditBoxes(restored, restore_path, fs, kExeDir), 6);
  EXPECT_TRUE(restore_path == u"D:\\Apps\\data\\setsoft.ini");
  // The 3 typed into the form gives way to the 10 that the save wrote from the untouched layout
  // text.
  EXPECT_EQ(restored.Text(names::kCount), "10");
  EXPECT_EQ(fs.created.size(), 1u);  // "data" existed by then
}

TEST(SettingsSaveRestore, OnlyLiveEditBoxesInsideTheWindowCount) {
  FakeForm form = MainWindow();
  form.Find(names::kSuffixList)->info.exists = false;
  form.Find(names::kCount)->info.inside = false;
  form.Add("编辑框10", "编辑框", "ten").Add("编辑框_x", "编辑框 ", "kind with a blank");
  // Neither the suffix (no longer existing) nor the count (outside the window) is found, and
  // neither is the control whose kind has a trailing blank. 编辑框10 has the exact kind, so it is
  // found.
  EXPECT_EQ(FindEditBoxes(form),
            (std::vector<std::string>{names::kEvent, names::kPrefixList, names::kConnectorList,
                                      names::kResult, "编辑框10"}));

  FakeFileSystem fs;
  Path path = kConfig;
  EXPECT_EQ(SaveEditBoxes(form, path, kUnsavedBoxes, fs, kExeDir).boxes, 5);
  const std::optional<SettingsFile> saved = SettingsFile::Read(fs.files[kConfig]);
  ASSERT_TRUE(saved.has_value());
  // 编辑框10 is not in kUnsavedBoxes, so it is saved under its own name as the key.
  EXPECT_EQ(saved->Get(u8"编辑框10").text, "ten");
  EXPECT_FALSE(saved->Get(settings_keys::kSuffixes).present);
  EXPECT_FALSE(saved->Get(u8"编辑框_x").present);
}

}  // namespace
}  // namespace quillora

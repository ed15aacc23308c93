// Remembering the texts of a window's edit boxes in the settings file: one key per edit box,
// named like the box, in section "编辑框", read and written through SettingsFile.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/form.h"

namespace quillora {

// The boxes the main window never writes: the event box and the result box.
inline constexpr char kUnsavedBoxes[] = "编辑框1|编辑框_结果";

// Whether a box is left out by the exclusion list: its name occurs in the list at a character
// start of the list, byte for byte. A plain substring test, so any piece of the list that
// begins at a character start counts (with "编辑框1|编辑框_结果", also "结果" or "1").
bool IsExcluded(std::string_view box_name, std::string_view exclusions);

// Names of the window's edit boxes in layout order: controls of kind "编辑框" that exist and
// lie inside the window.
std::vector<std::string> FindEditBoxes(Form& form);

// What each edit box (by name) held when this copy of the program last read the settings file
// or wrote the box to it. A save writes only the boxes that changed since, so that two copies
// editing different boxes keep both edits.
using StoredTexts = std::map<std::string, std::string>;

// Fills each edit box that has a non-empty value in the settings file; the others keep their
// text. A value with bytes that are no character is shown with U+FFFD there. An empty
// `settings_path` is first replaced by DefaultSettingsPath. Afterwards `stored`, if given,
// holds the text of every box. Returns the number of edit boxes found, whatever the file
// holds.
int RestoreEditBoxes(Form& form, Path& settings_path, FileSystem& fs, PathView exe_dir,
                     StoredTexts* stored = nullptr);

struct SaveResult {
  int boxes = 0;       // edit boxes found, excluded ones included
  bool saved = true;   // false: the file stays as it was
  std::string reason;  // why not, in words for the user (UTF-8)
  bool edits = false;  // the save was to write a box the user changed (not only missing keys)
};

// Reads the settings file again and writes into it the text of each edit box that the
// exclusion list does not name (an empty text as an empty value) and that either changed since
// `stored` (all of them without it) or has no key in the file yet. The file keeps its encoding,
// and every other line stays byte for byte; it is replaced in one step, or not at all: a file
// that exists but cannot be read, or cannot be replaced, is left as it was and the result says
// why. `stored` then holds the texts written. An empty `settings_path` is first replaced by
// DefaultSettingsPath.
SaveResult SaveEditBoxes(Form& form, Path& settings_path, std::string_view exclusions,
                         FileSystem& fs, PathView exe_dir, StoredTexts* stored = nullptr);

}  // namespace quillora

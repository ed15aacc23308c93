#include "settings/edit_boxes.h"

#include <optional>

#include "settings/control_names.h"
#include "settings/paths.h"
#include "settings/settings_file.h"
#include "text/gb18030.h"
#include "text/gbk.h"

namespace quillora {
namespace {

void UseFallbackPathIfEmpty(Path& settings_path, FileSystem& fs, PathView exe_dir) {
  if (settings_path.empty()) settings_path = DefaultSettingsPath(fs, exe_dir);
}

// The window's texts and names are its own GBK form; the settings file takes Unicode.
std::string Unicode(std::string_view window_text) {
  return text::WindowTextToUtf8Lenient(window_text);
}

std::string WindowText(std::string_view utf8) {
  std::string text;
  text::Utf8ToWindowText(utf8, text);
  return text;
}

}  // namespace

bool IsExcluded(std::string_view box_name, std::string_view exclusions) {
  return text::ContainsAtCharStart(exclusions, box_name);
}

std::vector<std::string> FindEditBoxes(Form& form) {
  std::vector<std::string> boxes;
  for (const ControlInfo& control : form.Controls()) {
    if (control.kind_name == names::kKindEditBox && control.exists && control.inside) {
      boxes.push_back(control.name);
    }
  }
  return boxes;
}

int RestoreEditBoxes(Form& form, Path& settings_path, FileSystem& fs, PathView exe_dir,
                     StoredTexts* stored) {
  UseFallbackPathIfEmpty(settings_path, fs, exe_dir);
  const std::vector<std::string> boxes = FindEditBoxes(form);
  const std::optional<std::string> bytes = fs.ReadFile(settings_path);
  const std::optional<SettingsFile> file =
      bytes ? SettingsFile::Read(*bytes) : std::optional<SettingsFile>();
  for (const std::string& box : boxes) {
    if (file) {
      const SettingsValue value = file->Get(Unicode(box));
      if (!value.text.empty()) form.SetText(box, WindowText(value.text));
    }
    // What the box holds now, as the window gives it back, is what a save compares with.
    if (stored) (*stored)[box] = form.Text(box);
  }
  return static_cast<int>(boxes.size());
}

SaveResult SaveEditBoxes(Form& form, Path& settings_path, std::string_view exclusions,
                         FileSystem& fs, PathView exe_dir, StoredTexts* stored) {
  UseFallbackPathIfEmpty(settings_path, fs, exe_dir);
  SaveResult result;
  const std::vector<std::string> boxes = FindEditBoxes(form);
  result.boxes = static_cast<int>(boxes.size());

  struct Box {
    const std::string* name;
    std::string text;
    bool changed;  // since this copy last read or wrote it
  };
  std::vector<Box> saved_boxes;
  for (const std::string& box : boxes) {
    if (IsExcluded(box, exclusions)) continue;
    std::string text = form.Text(box);
    const auto it = stored ? stored->find(box) : StoredTexts::iterator();
    const bool changed = !stored || it == stored->end() || it->second != text;
    result.edits = result.edits || changed;
    saved_boxes.push_back({&box, std::move(text), changed});
  }

  // Read again: another copy of the program may have saved meanwhile. A file that is there but
  // cannot be read is left alone, since writing our keys alone over it would throw away
  // whatever else it holds.
  std::string reason;
  const std::optional<std::string> bytes = fs.ReadFile(settings_path, &reason);
  if (!bytes && fs.PathExists(settings_path)) {
    result.saved = false;
    result.reason = reason.empty() ? u8"无法读取这个文件" : reason;
    return result;
  }
  std::optional<SettingsFile> file = bytes ? SettingsFile::Read(*bytes) : SettingsFile();
  if (!file) {
    result.saved = false;
    result.reason =
        u8"文件开头标明是 UTF-16 编码，内容却不是有效的 UTF-16 文字；为了不损坏它，没有写入";
    return result;
  }

  std::vector<const Box*> written;
  for (const Box& box : saved_boxes) {
    const std::string key = Unicode(*box.name);
    if (!box.changed && file->Has(key)) continue;
    file->Set(key, Unicode(box.text));
    written.push_back(&box);
  }
  if (written.empty()) return result;  // nothing to write: the file stays untouched
  if (!fs.ReplaceFile(settings_path, file->Bytes(), &reason)) {
    result.saved = false;
    result.reason = reason.empty() ? u8"无法写入这个文件" : reason;
    return result;
  }
  if (stored) {
    for (const Box* box : written) (*stored)[*box->name] = box->text;
  }
  return result;
}

}  // namespace quillora

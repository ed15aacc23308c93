// Small fakes of the platform interfaces for the unit tests.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/form.h"

namespace quillora::testing {

// A window made of named controls in layout order; texts are plain byte strings.
class FakeForm : public Form {
 public:
  struct Entry {
    ControlInfo info;
    std::string text;
    std::optional<std::string> undo;  // what the box's undo brings back
  };

  // Adds a control at the end of the layout order.
  FakeForm& Add(std::string name, std::string kind_name, std::string text = {}) {
    entries_.push_back(
        {{std::move(name), std::move(kind_name), true, true}, std::move(text), std::nullopt});
    return *this;
  }

  Entry* Find(std::string_view name) {
    for (auto& e : entries_) {
      if (e.info.name == name) return &e;
    }
    return nullptr;
  }

  std::string Text(std::string_view control) override {
    Entry* e = Find(control);
    return e ? e->text : std::string();
  }
  void SetText(std::string_view control, std::string_view text) override {
    if (Entry* e = Find(control)) {
      e->text = std::string(text);
      e->undo.reset();  // as WM_SETTEXT empties an edit control's undo
    }
    ++set_text_calls;
  }
  void SetTextUndoably(std::string_view control, std::string_view text) override {
    if (Entry* e = Find(control)) {
      e->undo = e->text;
      e->text = std::string(text);
    }
  }
  // The edit control's one step of undo (Ctrl+Z); false when there is nothing to undo.
  bool Undo(std::string_view control) {
    Entry* e = Find(control);
    if (e == nullptr || !e->undo) return false;
    std::swap(e->text, *e->undo);
    return true;
  }
  void AppendText(std::string_view control, std::string_view text) override {
    if (Entry* e = Find(control)) e->text.append(text);
  }
  std::vector<ControlInfo> Controls() override {
    std::vector<ControlInfo> out;
    for (const auto& e : entries_) out.push_back(e.info);
    return out;
  }

  int set_text_calls = 0;

 private:
  std::vector<Entry> entries_;
};

// A clock that reads a fixed tick count unless a test moves it.
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::uint32_t tick = 0) : tick(tick) {}
  std::uint32_t TickCount() override { return tick; }
  std::uint32_t tick;
};

class FakeClipboard : public Clipboard {
 public:
  bool PutText(std::string_view text) override {
    ++puts;
    if (held_by_another_program) return false;
    content = std::string(text);
    return true;
  }
  std::optional<std::string> content;
  int puts = 0;
  bool held_by_another_program = false;
};

// An in-memory file system: files and directories keyed by their full path.
class FakeFileSystem : public FileSystem {
 public:
  std::optional<std::string> ReadFile(PathView path, std::string* reason = nullptr) override {
    if (unreadable.count(Path(path)) != 0) {
      if (reason) *reason = "held";
      return std::nullopt;
    }
    auto it = files.find(Path(path));
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  bool ReplaceFile(PathView path, std::string_view content,
                   std::string* reason = nullptr) override {
    if (fail_writes) {
      if (reason) *reason = "no room";
      return false;
    }
    files[Path(path)] = std::string(content);
    ++writes;
    return true;
  }
  bool PathExists(PathView path) override {
    return files.count(Path(path)) != 0 || unreadable.count(Path(path)) != 0 ||
           DirectoryExists(path);
  }
  bool DirectoryExists(PathView path) override { return directories.count(Path(path)) != 0; }
  bool CreateDirectories(PathView path) override {
    created.emplace_back(path);
    directories.insert(Path(path));
    return true;
  }

  std::map<Path, std::string> files;
  std::set<Path> directories;
  std::set<Path> unreadable;  // exist, but ReadFile fails on them ("held")
  std::vector<Path> created;
  bool fail_writes = false;  // ReplaceFile fails ("no room")
  int writes = 0;
};

}  // namespace quillora::testing

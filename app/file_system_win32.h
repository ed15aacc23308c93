// The settings code's file operations on the wide Win32 file functions, which take the UTF-16
// paths as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quillora {

class Win32FileSystem : public FileSystem {
 public:
  // The whole file, however large; nothing when it is missing, a directory or unreadable
  // (held by a program that shares it with no reader, say).
  std::optional<std::string> ReadFile(PathView path, std::string* reason = nullptr) override;

  // Writes "<path>.tmp", flushes it to disk and moves it over `path` in one step. On any
  // failure the temporary file is removed and the old file stays as it was. A read-only file
  // is refused.
  bool ReplaceFile(PathView path, std::string_view content,
                   std::string* reason = nullptr) override;

  bool PathExists(PathView path) override;
  bool DirectoryExists(PathView path) override;

  // Creates each missing directory along the path, from the root down. A trailing backslash
  // is allowed. True when the whole path is a directory afterwards.
  bool CreateDirectories(PathView path) override;
};

}  // namespace quillora

// The few file operations the settings code needs. Paths are UTF-16, as the system names files,
// so that a folder GBK cannot name works like any other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

using Path = std::u16string;
using PathView = std::u16string_view;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole content of a file, or nothing when it cannot be read; `reason`, if given, then
  // says why in words for the user (UTF-8), and stays empty when there is no such file.
  virtual std::optional<std::string> ReadFile(PathView path, std::string* reason = nullptr) = 0;

  // Replaces the file's content in one step: the new content is written beside it first and
  // then moved over it, so a failed write leaves the old file as it was. False on failure,
  // and `reason`, if given, says why.
  virtual bool ReplaceFile(PathView path, std::string_view content,
                           std::string* reason = nullptr) = 0;

  // Whether anything (a file or a directory) exists under the path.
  virtual bool PathExists(PathView path) = 0;

  // Whether the path names an existing directory (a plain file of that name does not count).
  virtual bool DirectoryExists(PathView path) = 0;

  // Creates every missing directory along the path, the last component included.
  // True when all of them exist afterwards.
  virtual bool CreateDirectories(PathView path) = 0;
};

}  // namespace quillora

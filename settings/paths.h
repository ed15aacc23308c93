// Where the settings file lives: beside the executable ("config.ini"), or, for a caller that
// hands over no path, in a "data" directory beside it ("data\\setsoft.ini"). Paths are UTF-16
// with backslashes and no trailing backslash.
#pragma once

#include "platform/file_system.h"

namespace quillora {

// The directory part of the executable's full file name: everything before its last
// backslash. Empty when the name holds no backslash. "C:\\tool.exe" gives "C:".
Path ExecutableDirectoryFromModulePath(PathView module_path);

// exe_dir + "\\config.ini".
Path SettingsFilePath(PathView exe_dir);

// exe_dir + "\\data\\setsoft.ini". Creates the "data" directory first when it is missing; if
// that fails, the path is returned all the same (reads then find nothing, writes fail).
Path DefaultSettingsPath(FileSystem& fs, PathView exe_dir);

}  // namespace quillora

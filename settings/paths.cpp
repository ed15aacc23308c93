#include "settings/paths.h"

namespace quillora {

Path ExecutableDirectoryFromModulePath(PathView module_path) {
  // A backslash is one UTF-16 unit that no other character contains.
  const std::size_t cut = module_path.rfind(u'\\');
  if (cut == PathView::npos) return {};
  return Path(module_path.substr(0, cut));
}

Path SettingsFilePath(PathView exe_dir) {
  Path path(exe_dir);
  path += u"\\config.ini";
  return path;
}

Path DefaultSettingsPath(FileSystem& fs, PathView exe_dir) {
  Path data_dir(exe_dir);
  data_dir += u"\\data";
  if (!fs.DirectoryExists(data_dir)) fs.CreateDirectories(data_dir);  // a failure is not reported
  return data_dir + u"\\setsoft.ini";
}

}  // namespace quillora

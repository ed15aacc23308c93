/*
 * Decides where each of the three phrase lists comes from and decodes it. A list file named for a
 * list wins, then that list from the settings file, then the built-in text, and an event text
 * finally replaces the connectors. Files are read only through the caller's FileReader. Any
 * failure stops at once and leaves one message in `error`.
 */
#include "batch/list_sources.h"

#include <string_view>
#include <utility>

#include "generator/default_lists.h"

namespace quillora {

namespace {

struct ListSource {
  const char* name;          // as --stats shows it
  const char* settings_key;  // UTF-8 key name for messages
  std::string_view built_in;
};

// Indexed like the lists: 0 prefixes, 1 connectors, 2 suffixes. The names label the built-in
// lists, and the keys go into the message for a settings file without lists.
const std::array<ListSource, 3> kSources = {{
    {"prefixes", u8"编辑框_前缀", kDefaultPrefixList},
    {"connectors", u8"编辑框_衔接", kDefaultConnectorList},
    {"suffixes", u8"编辑框_后缀", kDefaultSuffixList},
}};

std::optional<std::string> Read(const FileReader& read, const std::string& path,
                                std::string& error) {
  std::string reason;
  std::optional<std::string> bytes = read(path, reason);
  if (!bytes) error = "cannot read " + path + ": " + reason;
  return bytes;
}

}  // namespace

bool GatherLists(const ListSources& sources, const FileReader& read,
                 std::array<PhraseList, 3>& lists, std::string& error) {
  // A --config file takes the place of the config.ini found beside the program.
  const std::string settings_path =
      sources.config_file.empty() ? sources.beside_config : sources.config_file;
  SettingsLists settings;
  // The settings file is opened only when some list still has no file of its own. With all three
  // list files given, an unreadable or broken settings file is never touched.
  if (!settings_path.empty() && (sources.list_files[0].empty() || sources.list_files[1].empty() ||
                                 sources.list_files[2].empty())) {
    const std::optional<std::string> bytes = Read(read, settings_path, error);
    if (!bytes) return false;
    std::optional<SettingsLists> read_lists = ReadSettingsLists(*bytes, settings_path, error);
    if (!read_lists) return false;
    settings = std::move(*read_lists);
    // Only a file asked for by name must hold a list key; a config.ini beside the program that has
    // none falls back to the built-in lists without complaint.
    if (!sources.config_file.empty() && !settings.has_any_key) {
      error = settings_path + ": no list in section [" + u8"编辑框" + "] (" +
              kSources[0].settings_key + ", " + kSources[1].settings_key + ", " +
              kSources[2].settings_key + "); is it a settings file the window saved?";
      return false;
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    std::optional<PhraseList> list;
    if (!sources.list_files[i].empty()) {
      const std::optional<std::string> bytes = Read(read, sources.list_files[i], error);
      if (!bytes) return false;
      list = DecodeListFile(*bytes, sources.input_encoding, sources.list_files[i], error);
    } else if (settings.lists[i]) {
      list = std::move(settings.lists[i]);
    } else {
      list = DecodeWindowList(kSources[i].built_in, std::string("built-in ") + kSources[i].name,
                              error);
    }
    if (!list) return false;
    lists[i] = std::move(*list);
  }
  // A non-empty --event replaces the connectors even when --connectors named a file, while the
  // settings file's event applies only when no connector file was given.
  if (sources.event && !sources.event->empty()) {
    std::string event;
    if (!CommandLineTextToUtf8(*sources.event, event)) {
      error = "--event: the text is neither UTF-8 nor GBK";
      return false;
    }
    lists[1] = *DecodeListFile(event, InputEncoding::kUtf8, "--event", error);
  } else if (settings.event && sources.list_files[1].empty()) {
    // The window's event box takes the place of its connector list, as it does in the window.
    lists[1] = *DecodeListFile(*settings.event, InputEncoding::kUtf8,
                               settings_path + " [" + u8"编辑框" + "] " + u8"编辑框1", error);
  }
  return true;
}

}  // namespace quillora

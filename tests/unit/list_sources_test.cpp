// Which lists a batch takes, from files read through a fake: a list file before the settings
// file asked for, before config.ini beside the program, before the built-in lists; the event in
// place of the connectors; files that are not needed are not read.
#include "batch/list_sources.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>

#include "settings/settings_file.h"

namespace quillora {
namespace {

// A settings file as the window writes it.
std::string WindowSettings(const char* prefixes, const char* suffixes,
                           const char* event = nullptr) {
  SettingsFile file;
  if (prefixes) file.Set(settings_keys::kPrefixes, prefixes);
  if (suffixes) file.Set(settings_keys::kSuffixes, suffixes);
  if (event) file.Set(settings_keys::kEvent, event);
  return file.Bytes();
}

TEST(ListSources, WhereEachListComesFrom) {
  const std::map<std::string, std::string> files = {
      {"p.txt", "p1\np2\n"},
      {"c.txt", "c1\n"},
      {"asked.ini", WindowSettings("a1\r\na2", nullptr)},
      {"beside.ini", WindowSettings("b1", "b2")},
      {"event.ini", WindowSettings("e1", nullptr, u8"事件")},
      {"other.ini", "[x]\r\ny=1\r\n"},
  };
  struct Case {
    const char* what;
    ListSources sources;
    std::array<const char*, 3> first_lines;  // or the error's start
    std::set<std::string> read;
  };
  ListSources p_file;
  p_file.list_files[0] = "p.txt";
  p_file.beside_config = "beside.ini";
  ListSources asked;
  asked.config_file = "asked.ini";
  asked.beside_config = "beside.ini";
  ListSources beside;
  beside.beside_config = "beside.ini";
  beside.event = "ev";
  ListSources all_files;
  all_files.list_files[0] = all_files.list_files[2] = "p.txt";
  all_files.list_files[1] = "c.txt";
  all_files.config_file = "missing.ini";
  ListSources not_settings;
  not_settings.config_file = "other.ini";
  ListSources missing;
  missing.list_files[1] = "missing.txt";
  ListSources empty_event;
  empty_event.event = "";
  ListSources settings_event;  // the window's event box in place of its connectors
  settings_event.config_file = "event.ini";
  ListSources event_and_connectors;  // ... but not in place of a list file's
  event_and_connectors.config_file = "event.ini";
  event_and_connectors.list_files[1] = "c.txt";
  ListSources both_events;  // --event before the file's
  both_events.config_file = "event.ini";
  both_events.event = "ev";
  const Case cases[] = {
      {"list file, then beside", p_file, {"p1", u8"女人勿入", "b2"}, {"p.txt", "beside.ini"}},
      {"asked before beside", asked, {"a1", u8"女人勿入", nullptr}, {"asked.ini"}},
      {"beside and an event", beside, {"b1", "ev", "b2"}, {"beside.ini"}},
      {"list files only", all_files, {"p1", "c1", "p1"}, {"p.txt", "c.txt"}},
      {"not a settings file",
       not_settings,
       {"other.ini: no list", nullptr, nullptr},
       {"other.ini"}},
      {"unreadable", missing, {"cannot read missing.txt: gone", nullptr, nullptr}, {"missing.txt"}},
      {"empty event", empty_event, {nullptr, u8"女人勿入", nullptr}, {}},
      {"the file's event", settings_event, {"e1", u8"事件", nullptr}, {"event.ini"}},
      {"the file's event, connectors from a file", event_and_connectors, {"e1", "c1", nullptr},
       {"event.ini", "c.txt"}},
      {"--event before the file's", both_events, {"e1", "ev", nullptr}, {"event.ini"}},
  };
  for (const Case& k : cases) {
    std::set<std::string> read;
    const FileReader reader = [&](const std::string& path, std::string& reason) {
      read.insert(path);
      const auto it = files.find(path);
      if (it == files.end()) {
        reason = "gone";
        return std::optional<std::string>();
      }
      return std::optional<std::string>(it->second);
    };
    std::array<PhraseList, 3> lists;
    std::string error;
    const bool ok = GatherLists(k.sources, reader, lists, error);
    EXPECT_EQ(read, k.read) << k.what;
    if (!ok) {
      EXPECT_EQ(error.rfind(k.first_lines[0], 0), 0u) << k.what << ": " << error;
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      if (!k.first_lines[i]) continue;
      ASSERT_FALSE(lists[i].lines.empty()) << k.what;
      // The built-in connectors: only their start is checked.
      EXPECT_EQ(lists[i].lines[0].rfind(k.first_lines[i], 0), 0u) << k.what << " list " << i;
    }
  }
}

// The window's config.ini beside the program that holds none of the three lists (the window
// saved only its count, or it is another program's file) is passed over: the built-in lists,
// as without the file. Only a file asked for with --config must hold lists.
TEST(ListSources, ConfigBesideWithoutListsFallsBackToTheBuiltInLists) {
  const FileReader reader = [](const std::string& path, std::string&) {
    return std::optional<std::string>(path == "count.ini" ? "[\xb1\xe0\xbc\xad\xbf\xf2]\r\nx=5\r\n"
                                                          : "not a settings file\n");
  };
  std::array<PhraseList, 3> built_in, lists;
  std::string error;
  ASSERT_TRUE(GatherLists(ListSources{}, reader, built_in, error)) << error;
  for (const char* beside : {"count.ini", "other.ini"}) {
    ListSources sources;
    sources.beside_config = beside;
    ASSERT_TRUE(GatherLists(sources, reader, lists, error)) << beside << ": " << error;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lists[i].lines, built_in[i].lines) << beside;
  }
}

}  // namespace
}  // namespace quillora

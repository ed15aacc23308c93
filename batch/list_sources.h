// Which three lists a batch takes: a list file given for that list; else the settings file
// asked for; else the window's config.ini beside the program; else the built-in lists. A
// non-empty event takes the place of the connector list, as in the window.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "batch/phrase_lists.h"

namespace quillora {

struct ListSources {
  std::string list_files[3];         // prefixes, connectors, suffixes; "" for none
  std::string config_file;           // asked for: a file without lists is an error
  std::string beside_config;         // the window's config.ini beside the program, if any
  std::optional<std::string> event;  // UTF-8 or GBK
  InputEncoding input_encoding = InputEncoding::kAuto;
};

// A file's bytes, or nothing and the system's reason.
using FileReader =
    std::function<std::optional<std::string>(const std::string& path, std::string& reason)>;

// The three lists, or false and one line saying what is wrong.
bool GatherLists(const ListSources& sources, const FileReader& read,
                 std::array<PhraseList, 3>& lists, std::string& error);

}  // namespace quillora

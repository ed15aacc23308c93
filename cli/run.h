// The work of quillora-cli once its options are parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/lengths.h"
#include "batch/output_format.h"
#include "batch/phrase_lists.h"

namespace quillora::cli {

#ifndef QUILLORA_VERSION
#define QUILLORA_VERSION "0"
#endif
inline constexpr char kVersion[] = QUILLORA_VERSION;

struct Options {
  std::uint32_t count = 10;
  std::optional<std::uint32_t> seed;  // none: from the system's random source
  bool unique = false;
  bool stats = false;
  std::string config_file;
  std::string list_files[3];  // prefixes, connectors, suffixes
  std::string event;
  bool has_event = false;
  InputEncoding input_encoding = InputEncoding::kAuto;
  bool gbk_output = false;
  OutputFormat format = OutputFormat::kText;
  std::string output_file;
  LengthLimits limits;
  std::string separator = ",";  // UTF-8, without a line break
};

// The options whose values are checked after parsing, as given.
struct OptionTexts {
  std::string count = "10";
  std::optional<std::string> seed;  // none when --seed was not given
  std::string format = "text";
  std::string encoding = "utf-8";
  std::string input_encoding = "auto";
  std::optional<std::string> max_chars, min_chars;  // none when not given
  std::string separator = ",";  // the bytes given: UTF-8, else GBK
};

// Checks and converts the values given as text; false with one line saying what is wrong.
bool ParseOptionValues(const OptionTexts& texts, Options& options, std::string& problem);

// Writes the headlines (or the figures). The exit code: 0, or 1 after a message.
int Run(const Options& options);

}  // namespace quillora::cli

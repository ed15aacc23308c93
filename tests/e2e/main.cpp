// quillora_e2e.exe <case> [arguments]: runs one end-to-end case against fresh copies of
// quillora.exe and ends with 0 when every check held, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tests/e2e/cases.h"
#include "tests/e2e/harness.h"

namespace {

// One runnable case: the name given as the first argument and the function that runs it with the
// remaining arguments.
struct Case {
  const char* name;
  void (*run)(const e2e::Args&);
};

// Looked up by exact, case-sensitive name; the first entry whose name matches is run, and Usage
// lists them in this order.
const Case kCases[] = {
    {"window", e2e::WindowAndControls},
    {"generate", e2e::Generate},
    {"event_and_restore_defaults", e2e::EventAndRestoreDefaults},
    {"keys", e2e::Keys},
    {"close_ways", e2e::CloseWays},
    {"command_line_and_current_directory", e2e::CommandLineAndCurrentDirectory},
    {"unicode_texts", e2e::UnicodeTexts},
    {"settings_first_start_and_restore", e2e::SettingsFirstStartAndRestore},
    {"settings_emptied_count", e2e::SettingsEmptiedCount},
    {"settings_hand_written_values", e2e::SettingsHandWrittenValues},
    {"settings_round_trip", e2e::SettingsRoundTrip},
    {"settings_wine_profile_functions", e2e::SettingsWineProfileFunctions},
    {"settings_file_encodings", e2e::SettingsFileEncodings},
    {"settings_held_file", e2e::SettingsHeldFile},
    {"settings_two_copies", e2e::SettingsTwoCopies},
    {"fatal_stop", e2e::FatalStop},
    {"bad_config_contents", e2e::BadConfigContents},
    {"bad_config_large_value", e2e::BadConfigLargeValue},
    {"bad_config_unwritable", e2e::BadConfigUnwritable},
    {"bad_counts", e2e::BadCounts},
    {"bad_phrase_boxes", e2e::BadPhraseBoxes},
    {"shipped", e2e::Shipped},
    {"folders_gbk_cannot_name", e2e::FoldersGbkCannotName},
    {"every_character", e2e::EveryCharacter},
    {"session_end", e2e::SessionEnd},
    {"clipboard_held", e2e::ClipboardHeld},
    {"clipboard_held_at_close", e2e::ClipboardHeldAtClose},
    {"boxes_of", e2e::BoxesOf},
};

// Printed when no case is named or the name matches no entry.
void Usage() {
  std::printf("usage: quillora_e2e <case> [arguments]\ncases:\n");
  for (const Case& c : kCases) std::printf("  %s\n", c.name);
}

}  // namespace

// Exit codes: 2 when no case is named or the name is unknown, 1 when a check failed, 0 when every
// check held.
int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 2;
  }
  for (const Case& c : kCases) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    std::printf("case %s (ANSI code page %u)\n", c.name, GetACP());
    e2e::SetCaseName(c.name);
    try {
      // Everything after the case name is passed on; with only a case name the Args are empty.
      c.run(e2e::Args(argv + 2, argv + argc));
    } catch (const std::exception& stop) {
      std::printf("FAIL: %s\n", stop.what());
    }
    const int failures = e2e::FailureCount();
    // One failure prints "FAIL: 1 failed check"; none prints "PASS: 0 failed checks".
    std::printf("%s: %d failed check%s\n", failures == 0 ? "PASS" : "FAIL", failures,
                failures == 1 ? "" : "s");
    return failures == 0 ? 0 : 1;
  }
  std::printf("unknown case %s\n", argv[1]);
  Usage();
  return 2;
}

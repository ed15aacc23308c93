// quillora-cli: headlines from the same lists as the window, for scripts and batches.
// Parses the options, gathers the three lists, and streams the headlines to the output.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "batch/headline_space.h"
#include "batch/lengths.h"
#include "cli/run.h"
#include "cli/system.h"

#ifdef _WIN32
#include "cli/wide.h"
#endif

namespace quillora::cli {
namespace {

constexpr char kProgram[] = "quillora-cli";

// Usage problems go to the error stream with a hint to --help and end with status 2, which the
// help and version paths never return.
int UsageError(const std::string& what) {
  WriteError(std::string(kProgram) + ": " + what + "\n" + "Try '" + kProgram +
             " --help' for more information.\n");
  return 2;
}

// Options takes the values CLI11 can store directly. OptionTexts holds raw strings that
// ParseOptionValues checks and converts after parsing, and any problem it finds ends as a usage
// error.
int Main(std::vector<std::string> args) {
  CLI::App app{"Headlines joined from three phrase lists, as the Quillora window makes them:\n"
               "prefix,connector,suffix, each phrase picked independently and uniformly.",
               kProgram};
  Options o;
  OptionTexts t;
  // Held as text and copied into t only when --seed appears, so an absent seed stays unset while
  // an empty one reaches ParseOptionValues.
  std::string seed;
  app.add_option("-n,--count", t.count, "headlines to write (default 10); 0 writes none")
      ->type_name("N");
  app.add_option("--seed", seed,
                 "reproducible: N (0..4294967295) seeds the generator; without it the seed "
                 "comes from the system's random source (an empty N is an error)")
      ->type_name("N");
  app.add_flag("--unique", o.unique,
               "no headline text twice in the output; written as drawn, remembering at most " +
                   std::to_string(HeadlineSpace::kBytesPerPick) + " bytes a headline asked for")
      ->disable_flag_override();
  app.add_option("--config", o.config_file,
                 u8"take the three lists from this settings file (section [编辑框])")
      ->type_name("FILE");
  app.add_option("--prefixes", o.list_files[0], "take the prefixes from a text file, one a line")
      ->type_name("FILE");
  app.add_option("--connectors", o.list_files[1], "take the connectors from a text file")
      ->type_name("FILE");
  app.add_option("--suffixes", o.list_files[2], "take the suffixes from a text file")
      ->type_name("FILE");
  app.add_option("--event", o.event, "takes the place of the connector list")->type_name("TEXT");
  app.add_option("--input-encoding", t.input_encoding,
                 "of the list files: auto, gbk or utf-8. auto: UTF-8 when the file has the "
                 "byte-order mark, or is valid UTF-8 with a character from U+0800 up, or is "
                 "valid UTF-8 but no valid GBK; else GBK")
      ->type_name("ENC");
  app.add_option("--encoding", t.encoding, "of the output: utf-8 (default) or gbk")
      ->type_name("ENC");
  app.add_option("--format", t.format,
                 "text (default; a line break inside a phrase is written as a space), csv or "
                 "jsonl")->type_name("FORMAT");
  app.add_option("-o,--output", o.output_file, "write there instead of standard output")
      ->type_name("FILE");
  // Both limits are read as strings and passed on only when given, so an absent limit stays unset
  // rather than becoming 0.
  std::string max_chars, min_chars;
  const std::string limit_range = "(0.." + std::to_string(kMaxLengthLimit) + ")";
  app.add_option("--max-chars", max_chars,
                 "only headlines of at most N characters " + limit_range +
                     ", each equally likely. A headline's length is its Unicode code points as "
                     "the text format writes it, the two separators included, without the line "
                     "end: a Chinese character, a letter, a digit, a punctuation mark and an "
                     u8"emoji of one code point (😀) each count one; an emoji of several code "
                     u8"points counts each: ❤️ 2, 👍🏻 2, 🇨🇳 2, 👨‍👩‍👧 5")
      ->type_name("N");
  app.add_option("--min-chars", min_chars,
                 "only headlines of at least N characters " + limit_range +
                     ", counted as for --max-chars")
      ->type_name("N");
  app.add_option("--separator", t.separator,
                 "what joins the three phrases in the text format and in jsonl's headline "
                 u8"(default \",\"); may be empty, full-width (\"，\") or several characters; "
                 "it counts in the length")
      ->type_name("TEXT");
  app.add_flag("--stats", o.stats,
               "print what the lists can make, instead of headlines: the headlines that fit "
               "the limits and a histogram of their lengths")
      ->disable_flag_override();
  app.set_version_flag("--version", std::string(kProgram) + " " + kVersion);

  // CLI11 takes a C-style argv. The pointers point into args, which lives until Main returns, so
  // they stay valid for the whole parse.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // Through our own output, so that a Windows console shows the help's Chinese right.
    return OpenStandardOutput()->Write(app.help(), false) == Output::Status::kFailed ? 1 : 0;
  } catch (const CLI::CallForVersion& e) {
    return OpenStandardOutput()->Write(std::string(e.what()) + "\n", false) ==
                   Output::Status::kFailed
               ? 1
               : 0;
  } catch (const CLI::ParseError& e) {
    // Any other parse error, such as an unknown option or a missing value, ends as a usage error.
    return UsageError(e.what());
  }
  // Whether --event appeared is recorded apart from its text.
  o.has_event = app.count("--event") > 0;
  // CLI11 leaves these strings empty when the option is absent, so only options that appeared are
  // copied into t. That keeps "not given" apart from "given empty".
  if (app.count("--seed") > 0) t.seed = seed;
  if (app.count("--max-chars") > 0) t.max_chars = max_chars;
  if (app.count("--min-chars") > 0) t.min_chars = min_chars;
  std::string problem;
  // Value checks run only after a clean parse, and they fill `o` from the texts in `t`.
  if (!ParseOptionValues(t, o, problem)) {
    return UsageError(problem);
  }
  // Run's result is the process exit status.
  return Run(o);
}

}  // namespace
}  // namespace quillora::cli

#ifdef _WIN32
// Arguments come in as wide characters, so that an event in Chinese works on any Windows.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  // Each wide argument becomes UTF-8 before Main sees it, so Main takes the same UTF-8 arguments
  // here as elsewhere.
  for (int i = 0; i < argc; ++i) args.push_back(quillora::cli::Utf8FromWide(argv[i]));
  return quillora::cli::Main(std::move(args));
}
#else
int main(int argc, char** argv) {
  // The arguments are passed as bytes, unchanged. CommandLineTextToUtf8 later takes them as UTF-8
  // or as GBK.
  return quillora::cli::Main(std::vector<std::string>(argv, argv + argc));
}
#endif

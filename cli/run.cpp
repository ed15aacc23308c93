#include "cli/run.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "batch/list_sources.h"
#include "batch/pcg32.h"
#include "cli/output_writer.h"
#include "cli/system.h"
#include "text/encoding.h"
#include "text/utf8.h"

namespace quillora::cli {

namespace {

constexpr char kProgram[] = "quillora-cli";

void Fail(const std::string& message) { WriteError(std::string(kProgram) + ": " + message + "\n"); }

bool ParseWholeNumber(const std::string& text, std::uint64_t max, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > max) return false;
  }
  return true;
}

// ---- The lists -----------------------------------------------------------------------------

bool GatherLists(const Options& o, std::array<PhraseList, 3>& lists) {
  ListSources sources;
  for (int i = 0; i < 3; ++i) sources.list_files[i] = o.list_files[i];
  sources.config_file = o.config_file;
  const std::string beside = ExecutableDirectory() + "config.ini";
  if (!ExecutableDirectory().empty() && PathExists(beside)) sources.beside_config = beside;
  if (o.has_event) sources.event = o.event;
  sources.input_encoding = o.input_encoding;
  std::string error;
  if (quillora::GatherLists(sources, ReadWholeFile, lists, error)) return true;
  Fail(error);
  return false;
}

// ---- Writing -------------------------------------------------------------------------------

// Turns a piece of the output (UTF-8) into GBK; false when GBK cannot hold one of its
// characters. GBK's user-defined codes stand for private-use characters with one converter
// and not with another: refused too, so that every system writes the same bytes.
bool PieceToGbk(std::string& piece) {
  std::string gbk;
  if (!text::Utf8ToGbk(piece, gbk) || FindPrivateUse(piece)) return false;
  piece = std::move(gbk);
  return true;
}

// The message for a text that has no GBK form, naming its first such character.
std::string NoGbkForm(const std::string& where, const std::string& utf8) {
  std::size_t bad = 0;
  std::string ignored;
  if (text::Utf8ToGbk(utf8, ignored, &bad)) bad = FindPrivateUse(utf8).value_or(0);
  const text::CodePoint cp = text::DecodeUtf8At(utf8, bad);
  return where + ": " + text::CodePointName(cp.value) + " \"" + utf8.substr(bad, cp.length) +
         "\" has no GBK form; choose --encoding utf-8";
}

// Fails with a message naming the list, the line and the character (or the separator) when
// GBK cannot hold something the output writes.
bool PiecesToGbk(const Options& o, const std::array<PhraseList, 3>& lists, Batch& batch) {
  // Escaping adds only ASCII, which GBK always holds: a character that fails is the phrase's
  // own. (An empty list takes part as one empty piece, which always converts.)
  const std::optional<Batch::Refused> refused = batch.ConvertPieces(PieceToGbk);
  if (refused && refused->list < 3) {
    Fail(NoGbkForm(lists[refused->list].origin + ", line " + std::to_string(refused->line + 1),
                   lists[refused->list].lines[refused->line]));
    return false;
  }
  // CSV has columns of its own: there the separator is written only in the figures of --stats.
  std::string separator = o.separator;
  if (refused || (o.stats && !PieceToGbk(separator))) {
    Fail(NoGbkForm("--separator", o.separator));
    return false;
  }
  return true;
}

std::optional<Pcg32> MakeGenerator(const Options& o) {
  if (o.seed) return Pcg32::FromSeed(*o.seed);
  std::uint64_t state = 0, stream = 0;
  if (!SystemRandom(state) || !SystemRandom(stream)) return std::nullopt;
  return Pcg32(state, stream);
}

int RunWithLists(const Options& o, const std::array<PhraseList, 3>& lists) {
  Batch batch(lists,
              BatchOptions{o.count, o.unique, o.limits, o.separator, o.format, std::string(kLineEnd)});
  if (o.gbk_output && !PiecesToGbk(o, lists, batch)) return 1;
  // Before the output is opened: a run that can make nothing leaves no file behind.
  if (!o.stats && !batch.AnyFits()) {
    Fail(batch.NoFitMessage());
    return 1;
  }
  std::optional<Pcg32> rng = MakeGenerator(o);
  if (!rng) {
    Fail("the system's random source gave nothing; give a --seed");
    return 1;
  }
  // The output is opened before any headline is made: a name that cannot be written fails
  // at once.
  std::unique_ptr<Output> output;
  if (o.output_file.empty()) {
    output = OpenStandardOutput();
  } else {
    std::string reason;
    output = OpenFileOutput(o.output_file, reason);
    if (!output) {
      Fail(reason);
      return 1;
    }
  }
  std::string note;
  try {
    const HeadlineWriter& lines = batch.Writer();
    OutputWriter writer(*output, o.gbk_output, lines.Room());
    if (o.stats) {
      std::string stats = batch.StatsText(kLineEnd);
      if (o.gbk_output && !PieceToGbk(stats)) {
        Fail("a list's name has no GBK form; choose --encoding utf-8");
        return 1;
      }
      writer.Append(stats);
    } else {
      writer.Append(OutputHeader(o.format, kLineEnd));
      if (o.unique) {
        const HeadlineSpace::PickResult picked =
            batch.PickDistinct(o.count, *rng, [&](const LineTriple& choice) {
              writer.Advance(lines.Write(writer.Cursor(), choice));
            });
        bool failed = false;
        note = batch.PickDistinctMessage(picked, failed);
        if (failed) {
          Fail(note);
          return 1;
        }
      } else {
        for (std::uint32_t i = 0; i < o.count; ++i) {
          writer.Advance(lines.Write(writer.Cursor(), batch.PickChoice(*rng)));
        }
      }
    }
    writer.Commit();
    // After the headlines, which it is about.
    if (!note.empty()) Fail(note);
  } catch (const OutputClosed&) {
    return 0;  // the reader has all it wanted
  } catch (const OutputFailed& e) {
    Fail(e.message);
    return 1;
  }
  return 0;
}

}  // namespace

bool ParseOptionValues(const OptionTexts& t, Options& o, std::string& problem) {
  std::uint64_t value = 0;
  if (!ParseWholeNumber(t.count, 2147483647u, value)) {
    problem = "--count: '" + t.count + "' is not a whole number from 0 to 2147483647";
    return false;
  }
  o.count = static_cast<std::uint32_t>(value);
  o.seed.reset();
  if (t.seed) {
    // An empty seed (an unset variable in a script) is a mistake, not a wish for a random one.
    if (!ParseWholeNumber(*t.seed, 4294967295u, value)) {
      problem = "--seed: '" + *t.seed + "' is not a whole number from 0 to 4294967295";
      return false;
    }
    o.seed = static_cast<std::uint32_t>(value);
  }
  if (t.format == "text") {
    o.format = OutputFormat::kText;
  } else if (t.format == "csv") {
    o.format = OutputFormat::kCsv;
  } else if (t.format == "jsonl") {
    o.format = OutputFormat::kJsonl;
  } else {
    problem = "--format: '" + t.format + "' is not one of text, csv, jsonl";
    return false;
  }
  if (t.encoding == "utf-8" || t.encoding == "gbk") {
    o.gbk_output = t.encoding == "gbk";
  } else {
    problem = "--encoding: '" + t.encoding + "' is not one of utf-8, gbk";
    return false;
  }
  if (t.input_encoding == "auto") {
    o.input_encoding = InputEncoding::kAuto;
  } else if (t.input_encoding == "gbk") {
    o.input_encoding = InputEncoding::kGbk;
  } else if (t.input_encoding == "utf-8") {
    o.input_encoding = InputEncoding::kUtf8;
  } else {
    problem = "--input-encoding: '" + t.input_encoding + "' is not one of auto, gbk, utf-8";
    return false;
  }
  o.limits = LengthLimits{};
  // A limit given: a whole number from 0 to kMaxLengthLimit.
  auto limit = [&](const char* name, const std::optional<std::string>& text) {
    if (ParseWholeNumber(*text, kMaxLengthLimit, value)) return true;
    problem = std::string(name) + ": '" + *text + "' is not a whole number from 0 to " +
              std::to_string(kMaxLengthLimit);
    return false;
  };
  if (t.max_chars) {
    if (!limit("--max-chars", t.max_chars)) return false;
    o.limits.max = static_cast<std::uint32_t>(value);
  }
  if (t.min_chars) {
    if (!limit("--min-chars", t.min_chars)) return false;
    o.limits.min = static_cast<std::uint32_t>(value);
  }
  if (o.limits.max && o.limits.min > *o.limits.max) {
    problem = "--min-chars " + std::to_string(o.limits.min) + " is above --max-chars " +
              std::to_string(*o.limits.max) + ": no headline could fit";
    return false;
  }
  // Read as --event is.
  if (!CommandLineTextToUtf8(t.separator, o.separator)) {
    problem = "--separator: the text is neither UTF-8 nor GBK";
    return false;
  }
  // The text format writes one headline a line.
  if (o.separator.find_first_of("\r\n") != std::string::npos) {
    problem = "--separator: a line break cannot join the phrases (one headline a line)";
    return false;
  }
  return true;
}

int Run(const Options& o) {
  try {
    std::array<PhraseList, 3> lists;
    if (!GatherLists(o, lists)) return 1;
    return RunWithLists(o, lists);
  } catch (const std::bad_alloc&) {
    // Whatever was written to a file is gone with it: the output was destroyed on the way.
    Fail("out of memory");
    return 1;
  }
}

}  // namespace quillora::cli

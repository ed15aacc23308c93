#include "cli/run.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/system.h"
#include "generator/default_lists.h"
#include "batch/headline_space.h"
#include "batch/pcg32.h"
#include "text/encoding.h"
#include "text/utf8.h"

namespace quillora::cli {

namespace {

constexpr char kProgram[] = "quillora-cli";
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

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

struct ListSource {
  const char* name;         // as --stats shows it
  const char* settings_key; // UTF-8 key name for messages
  std::string_view built_in;
};

const std::array<ListSource, 3> kSources = {{
    {"prefixes", u8"编辑框_前缀", kDefaultPrefixList},
    {"connectors", u8"编辑框_衔接", kDefaultConnectorList},
    {"suffixes", u8"编辑框_后缀", kDefaultSuffixList},
}};

std::optional<std::string> ReadFileOrFail(const std::string& path) {
  std::string reason;
  std::optional<std::string> bytes = ReadWholeFile(path, reason);
  if (!bytes) Fail("cannot read " + path + ": " + reason);
  return bytes;
}

bool GatherLists(const Options& o, std::array<PhraseList, 3>& lists) {
  // An explicit list file wins; else the settings file asked for; else the window's
  // config.ini beside the program; else the built-in lists.
  std::string settings_path = o.config_file;
  if (settings_path.empty()) {
    const std::string beside = ExecutableDirectory() + "config.ini";
    if (!ExecutableDirectory().empty() && PathExists(beside)) settings_path = beside;
  }
  SettingsLists settings;
  if (!settings_path.empty() &&
      (o.list_files[0].empty() || o.list_files[1].empty() || o.list_files[2].empty())) {
    const std::optional<std::string> bytes = ReadFileOrFail(settings_path);
    if (!bytes) return false;
    settings = ReadSettingsLists(*bytes);
    if (!o.config_file.empty() && !settings.has_any_key) {
      Fail(settings_path + ": no list in section [" + u8"编辑框" + "] (" +
           kSources[0].settings_key + ", " + kSources[1].settings_key + ", " +
           kSources[2].settings_key + "); is it a settings file the window saved?");
      return false;
    }
  }
  const std::optional<std::string>* from_settings[3] = {&settings.prefixes, &settings.connectors,
                                                        &settings.suffixes};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string error;
    std::optional<PhraseList> list;
    if (!o.list_files[i].empty()) {
      const std::optional<std::string> bytes = ReadFileOrFail(o.list_files[i]);
      if (!bytes) return false;
      list = DecodeListFile(*bytes, o.input_encoding, o.list_files[i], error);
    } else if (*from_settings[i]) {
      list = DecodeWindowList(**from_settings[i],
                              settings_path + " [" + u8"编辑框" + "] " + kSources[i].settings_key,
                              error);
    } else {
      list = DecodeWindowList(kSources[i].built_in, std::string("built-in ") + kSources[i].name,
                              error);
    }
    if (!list) {
      Fail(error);
      return false;
    }
    lists[i] = std::move(*list);
  }
  // A non-empty event takes the place of the connector list, as in the window.
  if (o.has_event && !o.event.empty()) {
    std::string event = o.event;
    if (!text::IsValidUtf8(event) && !GbkToUtf8Strict(o.event, event, nullptr)) {
      Fail("--event: the text is neither UTF-8 nor GBK");
      return false;
    }
    std::string error;
    lists[1] = *DecodeListFile(event, InputEncoding::kUtf8, "--event", error);
  }
  return true;
}

// ---- Writing -------------------------------------------------------------------------------

struct OutputClosed {};
struct OutputFailed {
  std::string message;
};

class Writer {
 public:
  Writer(Output& output, bool gbk) : output_(output), gbk_(gbk) { buffer_.reserve(kFlushBytes * 2); }
  std::string& Buffer() { return buffer_; }
  void MaybeFlush() {
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    if (buffer_.empty()) return;
    Check(output_.Write(buffer_, gbk_));
    buffer_.clear();
  }
  void Commit() {
    Flush();
    Check(output_.Commit());
  }

 private:
  void Check(Output::Status status) {
    if (status == Output::Status::kClosed) throw OutputClosed{};
    if (status == Output::Status::kFailed) throw OutputFailed{output_.Failure()};
  }
  Output& output_;
  bool gbk_;
  std::string buffer_;
};

// The phrases of one list as they take part: an empty list is one empty phrase, and each
// phrase is ready for the output (escaped for the format, in the output's encoding).
struct Part {
  std::vector<std::string> phrases;
  std::vector<std::string> pieces;
};

// Fails with a message naming the list, the line and the character when GBK cannot hold it.
bool PreparePart(const PhraseList& list, const Options& o, Part& part) {
  part.phrases = list.lines.empty() ? std::vector<std::string>{std::string()} : list.lines;
  part.pieces.reserve(part.phrases.size());
  for (std::size_t i = 0; i < part.phrases.size(); ++i) {
    std::string piece = EscapePhrase(part.phrases[i], o.format);
    if (o.gbk_output) {
      // Escaping adds only ASCII, which GBK always holds: a character that fails is the
      // phrase's own, and only then is the phrase itself converted, to say which one.
      std::string gbk;
      if (!text::Utf8ToGbk(piece, gbk) || FindPrivateUse(piece)) {
        std::size_t bad = 0;
        if (text::Utf8ToGbk(part.phrases[i], gbk, &bad)) bad = *FindPrivateUse(part.phrases[i]);
        const text::CodePoint cp = text::DecodeUtf8At(part.phrases[i], bad);
        Fail(list.origin + ", line " + std::to_string(i + 1) + ": " +
             text::CodePointName(cp.value) + " \"" + part.phrases[i].substr(bad, cp.length) +
             "\" has no GBK form; choose --encoding utf-8");
        return false;
      }
      piece = std::move(gbk);
    }
    part.pieces.push_back(std::move(piece));
  }
  return true;
}

std::string FiguresLine(const char* name, const PhraseList& list) {
  const ListFigures f = HeadlineSpace::Figures(list.lines);
  return std::string(name) + " (" + list.origin + "): " + std::to_string(f.lines) + " lines, " +
         std::to_string(f.distinct) + " distinct phrases, " + std::to_string(f.empty_lines) +
         " empty lines, " + std::to_string(f.repeated_lines) + " repeated lines";
}

void WriteStats(const Options& o, const std::array<PhraseList, 3>& lists,
                const std::array<Part, 3>& parts, Writer& writer) {
  std::string& out = writer.Buffer();
  for (std::size_t i = 0; i < 3; ++i) {
    out += FiguresLine(kSources[i].name, lists[i]);
    out += kLineEnd;
  }
  const HeadlineSpace space(parts[0].phrases, parts[1].phrases, parts[2].phrases);
  const SpaceSurvey survey = space.Survey(o.count);
  out += "distinct headlines: ";
  if (survey.distinct) {
    out += std::to_string(*survey.distinct);
  } else if (survey.at_least == survey.at_most) {
    out += "more than 9223372036854775807";
  } else {
    out += "from " + std::to_string(survey.at_least) + " to " + std::to_string(survey.at_most) +
           " (too many phrases whose commas could move a cut to count them exactly)";
  }
  out += kLineEnd;
  out += "expected repeated headlines in a batch of " + std::to_string(o.count) +
         " without --unique: ";
  if (survey.expected_repeats) {
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2f", *survey.expected_repeats);
    out += figure;
  } else {
    out += "not worked out (too many phrases whose commas could move a cut)";
  }
  out += kLineEnd;
}

void WriteRandom(const Options& o, const std::array<Part, 3>& parts, Pcg32& rng,
                 Writer& writer) {
  std::string& buffer = writer.Buffer();
  const auto& P = parts[0].pieces;
  const auto& C = parts[1].pieces;
  const auto& S = parts[2].pieces;
  const auto np = static_cast<std::uint32_t>(P.size());
  const auto nc = static_cast<std::uint32_t>(C.size());
  const auto ns = static_cast<std::uint32_t>(S.size());
  for (std::uint32_t i = 0; i < o.count; ++i) {
    const std::uint32_t p = np > 1 ? rng.Below(np) : 0;
    const std::uint32_t c = nc > 1 ? rng.Below(nc) : 0;
    const std::uint32_t s = ns > 1 ? rng.Below(ns) : 0;
    AppendHeadline(buffer, o.format, P[p], C[c], S[s], ",", kLineEnd);
    writer.MaybeFlush();
  }
}

// False when the headlines asked for could not all be found (a message said why).
bool WriteUnique(const Options& o, const std::array<Part, 3>& parts, Pcg32& rng,
                 Writer& writer) {
  std::string& buffer = writer.Buffer();
  const HeadlineSpace space(parts[0].phrases, parts[1].phrases, parts[2].phrases);
  const HeadlineSpace::PickResult picked =
      space.PickDistinct(o.count, rng, [&](const LineTriple& t) {
        AppendHeadline(buffer, o.format, parts[0].pieces[t.prefix],
                       parts[1].pieces[t.connector], parts[2].pieces[t.suffix], ",", kLineEnd);
        writer.MaybeFlush();
      });
  switch (picked.end) {
    case HeadlineSpace::PickEnd::kCount: return true;
    case HeadlineSpace::PickEnd::kAllThereAre:
      Fail("the lists make only " + std::to_string(*picked.distinct) +
           " distinct headlines; all of them were written");
      return true;
    case HeadlineSpace::PickEnd::kGaveUp: break;
  }
  Fail("found only " + std::to_string(picked.emitted) + " of " + std::to_string(o.count) +
       " distinct headlines within the time bound: too many texts come from more than one "
       "choice of phrases (phrases whose commas could move a cut)");
  return false;
}

std::optional<Pcg32> MakeGenerator(const Options& o) {
  if (o.seed) return Pcg32::FromSeed(*o.seed);
  std::uint64_t state = 0, stream = 0;
  if (!SystemRandom(state) || !SystemRandom(stream)) return std::nullopt;
  return Pcg32(state, stream);
}

int RunWithLists(const Options& o, const std::array<PhraseList, 3>& lists) {
  std::array<Part, 3> parts;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!PreparePart(lists[i], o, parts[i])) return 1;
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
  try {
    Writer writer(*output, o.gbk_output);
    if (o.stats) {
      WriteStats(o, lists, parts, writer);
      std::string gbk;
      if (o.gbk_output) {
        if (!text::Utf8ToGbk(writer.Buffer(), gbk)) {
          Fail("a list's name has no GBK form; choose --encoding utf-8");
          return 1;
        }
        writer.Buffer() = std::move(gbk);
      }
    } else {
      writer.Buffer() += OutputHeader(o.format, kLineEnd);
      if (o.unique) {
        if (!WriteUnique(o, parts, *rng, writer)) return 1;
      } else {
        WriteRandom(o, parts, *rng, writer);
      }
    }
    writer.Commit();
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

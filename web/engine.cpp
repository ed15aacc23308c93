// The page's engine: quillora-cli's batch engine behind a small C interface for the script.
//
// Texts cross the boundary as NUL-terminated UTF-8 (a batch's headlines as UTF-16, see
// WebBatch); lists are the page's text areas (lines cut at CR LF, LF or CR, as quillora-cli
// cuts a list file). The settings file crosses as its bytes and is read and written by the
// same code as the window's and quillora-cli's.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/headline_space.h"
#include "batch/pcg32.h"
#include "batch/phrase_lists.h"
#include "generator/count.h"
#include "generator/default_lists.h"
#include "generator/headlines.h"
#include "settings/settings_file.h"
#include "text/encoding.h"
#include "text/utf8.h"

namespace {

using quillora::LineTriple;
using quillora::Pcg32;

quillora::PhraseList Lines(const char* text, const char* origin) {
  quillora::PhraseList list;
  list.origin = origin;
  for (std::string_view line : quillora::CutListFileLines(text)) list.lines.emplace_back(line);
  return list;
}

// One click's batch, handed out in pieces so that the page can show progress between them.
// The lists live here, beside the engine's batch that reads them.
//
// The headlines cross to the script as UTF-16 (little-endian), the form of a JavaScript string:
// the browser turns that into a string with a plain copy, where decoding UTF-8 took most of the
// time of a large batch. The phrases are turned into UTF-16 once, before the first headline.
struct WebBatch {
  std::array<quillora::PhraseList, 3> lists;
  std::unique_ptr<quillora::Batch> batch;
  Pcg32 rng{0, 0};
  std::uint32_t count = 0, made = 0;
  std::vector<LineTriple> picked;  // the whole batch when unique
  bool gave_up = false;            // unique: fewer found than exist, within the work bound
  std::uint64_t max_bytes = 0;     // the cap on the result's UTF-8 bytes
  bool capped = false;             // stopped before the result passed it
  std::string message;             // why nothing or fewer were made, or ""
  std::string lengths;             // the headline lengths as JSON
  std::string survey;              // the distinct headlines as JSON, once counted
  // The UTF-8 size of each phrase as written and of the separator: the cap counts the bytes of
  // the result as 下载 saves it (UTF-8, LF after each headline).
  std::array<std::vector<std::uint32_t>, 3> utf8_sizes;
  std::uint32_t separator_utf8 = 0;
  std::uint64_t utf8_made = 0;
  std::string chunk;
};

// The survey as JSON: the distinct headlines in all and within the limits, each exact or as
// bounds, decimal strings (they pass 2^53).
std::string SurveyJson(const quillora::SpaceSurvey& s) {
  const auto field = [](const char* name, std::uint64_t value) {
    return std::string("\"") + name + "\":\"" + std::to_string(value) + '"';
  };
  return "{\"exact\":" + std::string(s.distinct ? "true" : "false") + ',' +
         field("atLeast", s.at_least) + ',' + field("atMost", s.at_most) +
         ",\"fittingExact\":" + (s.fitting ? "true" : "false") + ',' +
         field("fittingAtLeast", s.fitting_at_least) + ',' +
         field("fittingAtMost", s.fitting_at_most) + '}';
}

// The lengths of the headlines over all choices as a JSON object; counts as numbers (exact up
// to 2^53, which is more than a bar chart needs).
std::string LengthsJson(const quillora::LengthFigures& f) {
  std::string json = "{\"choices\":" + std::to_string(f.choices) +
                     ",\"fittingChoices\":" + std::to_string(f.fitting_choices) +
                     ",\"tooMany\":" + (f.too_many ? "true" : "false") +
                     ",\"shortest\":" + std::to_string(f.shortest) +
                     ",\"median\":" + std::to_string(f.median) +
                     ",\"longest\":" + std::to_string(f.longest) + ",\"histogram\":[";
  for (std::size_t i = 0; i < f.histogram.size(); ++i) {
    if (i) json += ',';
    json += '[' + std::to_string(f.histogram[i].first) + ',' +
            std::to_string(f.histogram[i].second) + ']';
  }
  return json + "]}";
}

std::string Gbk(const char* utf8) {
  std::string gbk;
  quillora::text::Utf8ToGbk(utf8, gbk);
  return gbk;
}

// The values the page reads and writes, in the order of q_settings_value.
const char* const kSettingsKeys[5] = {
    quillora::settings_keys::kPrefixes, quillora::settings_keys::kConnectors,
    quillora::settings_keys::kSuffixes, quillora::settings_keys::kCount,
    quillora::settings_keys::kEvent};

std::optional<quillora::SettingsFile> g_read;     // the file q_read_settings read last
quillora::SettingsValue g_values[5];
quillora::SettingsFile g_written;                 // the file q_settings_set fills
std::string g_bytes;

}  // namespace

extern "C" {

// The built-in lists (0 prefixes, 1 connectors, 2 suffixes), lines separated by LF.
EMSCRIPTEN_KEEPALIVE const char* q_default_list(int which) {
  static std::string texts[3];
  const std::string_view lists[3] = {quillora::kDefaultPrefixList,
                                     quillora::kDefaultConnectorList,
                                     quillora::kDefaultSuffixList};
  if (texts[which].empty()) {
    for (std::string_view line : quillora::CutListFileLines(lists[which])) {
      if (!texts[which].empty()) texts[which] += '\n';
      texts[which] += line;
    }
  }
  return texts[which].c_str();
}

// The count box's text read as the window reads it: full-width digits too, at most
// kMaxHeadlinesPerClick, nothing below zero.
EMSCRIPTEN_KEEPALIVE int q_count(const char* text) {
  const std::int32_t n = quillora::ParseCount(Gbk(text));
  if (n < 0) return 0;
  return n > quillora::kMaxHeadlinesPerClick ? quillora::kMaxHeadlinesPerClick : n;
}

// A batch of `count` headlines from the lists, as quillora-cli --seed `seed` [--unique]
// [--event] [--min-chars] [--max-chars] --separator makes it. A non-empty event takes the place
// of the connector list; a limit below 0 is no limit. The result stops before its UTF-8 bytes
// pass `max_bytes` (below 0: no cap; the page keeps to kMaxResultBytes, as the window does).
// The distinct headlines are counted only
// when asked (q_batch_survey), after the headlines: on lists whose phrases hold the separator
// that walk may take seconds.
EMSCRIPTEN_KEEPALIVE WebBatch* q_batch_new(const char* prefixes, const char* connectors,
                                           const char* suffixes, const char* event, int unique,
                                           std::uint32_t seed, std::uint32_t count,
                                           int min_chars, int max_chars, const char* separator,
                                           int max_bytes) {
  auto web = std::make_unique<WebBatch>();
  web->lists[0] = Lines(prefixes, "prefixes");
  web->lists[1] = *event ? Lines(event, "event") : Lines(connectors, "connectors");
  web->lists[2] = Lines(suffixes, "suffixes");
  quillora::BatchOptions options;
  options.count = count;
  options.unique = unique != 0;
  options.separator = separator;
  if (min_chars > 0) options.limits.min = static_cast<std::uint32_t>(min_chars);
  if (max_chars >= 0) options.limits.max = static_cast<std::uint32_t>(max_chars);
  options.line_end = std::string("\n\0", 2);  // LF in UTF-16LE, as the pieces become
  web->batch = std::make_unique<quillora::Batch>(web->lists, options);
  web->rng = Pcg32::FromSeed(seed);
  web->count = count;
  web->max_bytes = max_bytes < 0 ? UINT64_MAX : static_cast<std::uint64_t>(max_bytes);
  web->lengths = LengthsJson(web->batch->Space().Lengths());
  if (!web->batch->AnyFits()) {
    web->count = 0;
    web->message = web->batch->NoFitMessage();
    return web.release();
  }
  // No headline to write (the chart's lengths, a count of 0): nothing to convert.
  if (count == 0) return web.release();
  for (int i = 0; i < 3; ++i) {
    for (const std::string& piece : web->batch->Pieces(i)) {
      web->utf8_sizes[i].push_back(static_cast<std::uint32_t>(piece.size()));
    }
  }
  web->separator_utf8 = static_cast<std::uint32_t>(web->batch->SeparatorPiece().size());
  web->batch->ConvertPieces([](std::string& piece) {
    // The page's texts came from JavaScript strings, so every character has a UTF-16 form.
    piece = quillora::text::Utf8ToUtf16(piece, false);
    return true;
  });
  if (options.unique) {
    const auto result = web->batch->PickDistinct(
        count, web->rng, [&](const LineTriple& t) { web->picked.push_back(t); });
    bool failed = false;
    const std::string message = web->batch->PickDistinctMessage(result, failed);
    if (failed) {
      web->gave_up = true;
      web->message = message;
    }
    web->count = static_cast<std::uint32_t>(web->picked.size());
  }
  return web.release();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t q_batch_count(WebBatch* web) { return web->count; }

// 1: some headline fits the limits; 2: unique picking gave up before it found them all; 4: the
// batch stopped before its result passed its cap (known once q_batch_next ends it).
EMSCRIPTEN_KEEPALIVE int q_batch_flags(WebBatch* web) {
  return (web->batch->AnyFits() ? 1 : 0) | (web->gave_up ? 2 : 0) | (web->capped ? 4 : 0);
}

// The counts of distinct headlines as JSON (see SurveyJson); the walk runs at the first call.
EMSCRIPTEN_KEEPALIVE const char* q_batch_survey(WebBatch* web) {
  if (web->survey.empty()) web->survey = SurveyJson(web->batch->Space().Survey());
  return web->survey.c_str();
}

// What q_batch_new found: 2 the message, 3 the headline lengths as JSON.
EMSCRIPTEN_KEEPALIVE const char* q_batch_text(WebBatch* web, int which) {
  return which == 2 ? web->message.c_str() : web->lengths.c_str();
}

// The next headlines of the batch, at most `most` of them, as UTF-16LE, each ended by LF; none
// at the end. A headline that would take the result past its cap ends the batch.
EMSCRIPTEN_KEEPALIVE const char* q_batch_next(WebBatch* web, std::uint32_t most) {
  web->chunk.clear();
  for (std::uint32_t i = 0; i < most && web->made < web->count; ++i, ++web->made) {
    const LineTriple t = web->picked.empty() ? web->batch->PickChoice(web->rng)
                                             : web->picked[web->made];
    const std::uint64_t size = std::uint64_t{web->utf8_sizes[0][t.prefix]} +
                               web->utf8_sizes[1][t.connector] + web->utf8_sizes[2][t.suffix] +
                               2 * std::uint64_t{web->separator_utf8} + 1;
    if (size > web->max_bytes - web->utf8_made) {
      web->capped = true;
      web->count = web->made;
      break;
    }
    web->utf8_made += size;
    web->batch->AppendHeadline(web->chunk, t);
  }
  return web->chunk.c_str();
}

// The size in bytes of the text q_batch_next gave last.
EMSCRIPTEN_KEEPALIVE std::uint32_t q_batch_chunk_size(WebBatch* web) {
  return static_cast<std::uint32_t>(web->chunk.size());
}

EMSCRIPTEN_KEEPALIVE void q_batch_free(WebBatch* web) { delete web; }

// The window's cap on one click's result, in bytes.
EMSCRIPTEN_KEEPALIVE std::uint32_t q_max_result_bytes() {
  return static_cast<std::uint32_t>(quillora::kMaxResultBytes);
}


// Reads a settings file as the window reads it. 0: read, the values are in q_settings_value;
// 1: a value the page takes is not valid in the file's encoding (q_settings_problem says
// which line and encoding); 2: the file holds none of the three lists; 3: a byte-order mark
// says UTF-16, but the rest is no valid UTF-16.
EMSCRIPTEN_KEEPALIVE int q_read_settings(const char* bytes, int size) {
  g_read = quillora::SettingsFile::Read(std::string_view(bytes, static_cast<std::size_t>(size)));
  if (!g_read) return 3;
  bool any_list = false;
  for (int i = 0; i < 5; ++i) {
    g_values[i] = g_read->Get(kSettingsKeys[i]);
    if (!g_values[i].readable) return 1;
    if (i < 3 && g_values[i].present) any_list = true;
  }
  return any_list ? 0 : 2;
}

// The problem q_read_settings found: "<line> <encoding>" of the first value that is not valid.
EMSCRIPTEN_KEEPALIVE const char* q_settings_problem() {
  static std::string problem;
  problem.clear();
  for (const quillora::SettingsValue& value : g_values) {
    if (value.readable) continue;
    problem = std::to_string(value.line) + " " + quillora::EncodingName(g_read->encoding());
    break;
  }
  return problem.c_str();
}

// A value of the file last read (0 prefixes, 1 connectors, 2 suffixes, 3 count, 4 event) as
// the window's box holds it (UTF-8, CR LF between lines, a lone LF or CR as it is); null when
// the file has none or an empty one, which leaves the box as it is, as in the window.
EMSCRIPTEN_KEEPALIVE const char* q_settings_value(int which) {
  return g_values[which].text.empty() ? nullptr : g_values[which].text.c_str();
}

// Starts a new settings file, as the window writes a new one (GBK).
EMSCRIPTEN_KEEPALIVE void q_settings_new() { g_written = quillora::SettingsFile(); }

// Sets a value of the new file (numbered as in q_settings_value) from a text area's text (LF
// between lines), with the line breaks of `before` (the value as last read, or null) where its
// lines are unchanged. 0 when the text is no valid UTF-8 (a lone surrogate of the script).
EMSCRIPTEN_KEEPALIVE int q_settings_set(int which, const char* lines, const char* before) {
  const std::string text = quillora::BoxTextFromLines(lines, before ? before : "");
  if (!quillora::text::IsValidUtf8(text)) return 0;
  g_written.Set(kSettingsKeys[which], text);
  return 1;
}

// The new file's bytes: their size here, the bytes at q_settings_bytes.
EMSCRIPTEN_KEEPALIVE int q_settings_write() {
  g_bytes = g_written.Bytes();
  return static_cast<int>(g_bytes.size());
}

EMSCRIPTEN_KEEPALIVE const char* q_settings_bytes() { return g_bytes.data(); }

}  // extern "C"

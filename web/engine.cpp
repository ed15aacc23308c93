// The page's engine: quillora-cli's generator behind a small C interface for the script.
//
// Texts cross the boundary as NUL-terminated UTF-8; lists are the page's text areas (lines
// cut at CR LF, LF or CR, as quillora-cli cuts a list file). The settings file crosses as its
// bytes. Under Emscripten the core's string literals are UTF-8 (clang has no GBK execution
// charset), so the settings file's section and key names are turned into GBK here, through
// the page's converter, before the same reader and writer as the window's look for them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/control_names.h"
#include "generator/count.h"
#include "generator/default_lists.h"
#include "batch/headline_space.h"
#include "generator/headlines.h"
#include "batch/output_format.h"
#include "batch/pcg32.h"
#include "batch/phrase_lists.h"
#include "settings/edit_boxes.h"
#include "settings/ini.h"
#include "text/encoding.h"

namespace {

using quillora::LineTriple;
using quillora::Pcg32;

std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  for (std::string_view line : quillora::CutListFileLines(text)) lines.emplace_back(line);
  // An empty list takes part as one empty phrase, as in the window and quillora-cli.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// One click's batch, handed out in pieces so that the page can show progress between them.
struct Batch {
  std::vector<std::string> lists[3];
  Pcg32 rng{0, 0};
  bool unique = false;
  std::uint32_t count = 0, made = 0;
  std::vector<LineTriple> picked;  // the whole batch when unique
  std::string distinct;            // how many distinct headlines the lists make, or ""
  std::string chunk;
};

std::string Gbk(const char* utf8) {
  std::string gbk;
  quillora::text::Utf8ToGbk(utf8, gbk);
  return gbk;
}

const char* const kSettingsKeys[4] = {quillora::names::kPrefixList,
                                      quillora::names::kConnectorList,
                                      quillora::names::kSuffixList, quillora::names::kCount};

std::string g_values[4];
bool g_has_value[4];
std::string g_file;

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
// [--event] makes it. A non-empty event takes the place of the connector list.
EMSCRIPTEN_KEEPALIVE Batch* q_batch_new(const char* prefixes, const char* connectors,
                                        const char* suffixes, const char* event, int unique,
                                        std::uint32_t seed, std::uint32_t count) {
  auto batch = std::make_unique<Batch>();
  batch->lists[0] = Lines(prefixes);
  batch->lists[1] = Lines(*event ? event : connectors);
  batch->lists[2] = Lines(suffixes);
  batch->rng = Pcg32::FromSeed(seed);
  batch->unique = unique != 0;
  batch->count = count;
  const quillora::HeadlineSpace space(batch->lists[0], batch->lists[1], batch->lists[2]);
  const std::optional<std::uint64_t> distinct = space.DistinctHeadlines();
  if (distinct) batch->distinct = std::to_string(*distinct);
  if (batch->unique) {
    space.PickDistinct(count, batch->rng,
                       [&](const LineTriple& t) { batch->picked.push_back(t); });
    batch->count = static_cast<std::uint32_t>(batch->picked.size());
  }
  return batch.release();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t q_batch_count(Batch* batch) { return batch->count; }

EMSCRIPTEN_KEEPALIVE const char* q_batch_distinct(Batch* batch) {
  return batch->distinct.c_str();
}

// The next headlines of the batch, at most `most` of them, each ended by LF; "" at the end.
EMSCRIPTEN_KEEPALIVE const char* q_batch_next(Batch* batch, std::uint32_t most) {
  batch->chunk.clear();
  const auto& P = batch->lists[0];
  const auto& C = batch->lists[1];
  const auto& S = batch->lists[2];
  const auto np = static_cast<std::uint32_t>(P.size());
  const auto nc = static_cast<std::uint32_t>(C.size());
  const auto ns = static_cast<std::uint32_t>(S.size());
  for (std::uint32_t i = 0; i < most && batch->made < batch->count; ++i, ++batch->made) {
    LineTriple t{0, 0, 0};
    if (batch->unique) {
      t = batch->picked[batch->made];
    } else {
      t.prefix = np > 1 ? batch->rng.Below(np) : 0;
      t.connector = nc > 1 ? batch->rng.Below(nc) : 0;
      t.suffix = ns > 1 ? batch->rng.Below(ns) : 0;
    }
    quillora::AppendHeadline(batch->chunk, quillora::OutputFormat::kText, P[t.prefix],
                             C[t.connector], S[t.suffix], ",", "\n");
  }
  return batch->chunk.c_str();
}

// The size in bytes of the text q_batch_next gave last.
EMSCRIPTEN_KEEPALIVE std::uint32_t q_batch_chunk_size(Batch* batch) {
  return static_cast<std::uint32_t>(batch->chunk.size());
}

EMSCRIPTEN_KEEPALIVE void q_batch_free(Batch* batch) { delete batch; }

// Reads a settings file as the window saves it. 0: read, the values are in q_settings_value;
// 1: the bytes are not GBK; 2: the file holds none of the three lists.
EMSCRIPTEN_KEEPALIVE int q_read_settings(const char* bytes, int size) {
  const quillora::IniDocument doc =
      quillora::IniDocument::Parse(std::string_view(bytes, static_cast<std::size_t>(size)));
  const std::string section = Gbk(quillora::kSettingsSection);
  std::string utf8[4];
  bool has[4] = {};
  for (int i = 0; i < 4; ++i) {
    const std::optional<std::string> value = doc.Get(section, Gbk(kSettingsKeys[i]));
    // A missing or empty key leaves its box as it is, as the window does.
    if (!value || value->empty()) continue;
    const std::string text = quillora::UnescapeBoxText(*value);
    if (!quillora::text::GbkToUtf8(text, utf8[i])) return 1;
    has[i] = true;
  }
  if (!has[0] && !has[1] && !has[2]) return 2;
  for (int i = 0; i < 4; ++i) {
    g_values[i] = std::move(utf8[i]);
    g_has_value[i] = has[i];
  }
  return 0;
}

// A value of the file last read (0 prefixes, 1 connectors, 2 suffixes, 3 count), UTF-8 with
// CR LF between lines as the window holds it; null when the file had none.
EMSCRIPTEN_KEEPALIVE const char* q_settings_value(int which) {
  return g_has_value[which] ? g_values[which].c_str() : nullptr;
}

// A settings file as the window writes it: section [编辑框], the three lists and the count
// (UTF-8, lines separated by LF) in the window's encoding and escapes, CR LF line ends.
EMSCRIPTEN_KEEPALIVE int q_write_settings(const char* prefixes, const char* connectors,
                                          const char* suffixes, const char* count) {
  quillora::IniDocument doc;
  const std::string section = Gbk(quillora::kSettingsSection);
  const char* values[4] = {prefixes, connectors, suffixes, count};
  for (int i = 0; i < 4; ++i) {
    // A text area holds LF alone between lines; the window's edit box holds CR LF.
    std::string text;
    for (const char* c = values[i]; *c; ++c) {
      if (*c == '\n' && (c == values[i] || c[-1] != '\r')) text += '\r';
      text += *c;
    }
    std::string gbk;
    if (!quillora::text::Utf8ToGbk(text, gbk)) return 0;
    doc.Set(section, Gbk(kSettingsKeys[i]), quillora::EscapeBoxText(gbk));
  }
  g_file = doc.Serialize();
  return static_cast<int>(g_file.size());
}

EMSCRIPTEN_KEEPALIVE const char* q_settings_bytes() { return g_file.data(); }

}  // extern "C"

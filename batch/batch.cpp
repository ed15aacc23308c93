#include "batch/batch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace quillora {

namespace {

// The phrases of a list as they take part in the headline texts that are told apart: in the
// text format as it writes them (a line break is one space, so "a<LF>b" and "a b" make one
// text), in csv and jsonl as they are (the line breaks stay in the output).
std::vector<std::string> Phrases(const PhraseList& list, OutputFormat format) {
  if (list.lines.empty()) return {std::string()};
  if (format != OutputFormat::kText) return list.lines;
  std::vector<std::string> written;
  written.reserve(list.lines.size());
  for (const std::string& line : list.lines) written.push_back(EscapePhrase(line, format));
  return written;
}

// A share in per cent with one decimal, never rounded to what it is not: a share above 0
// shows as "<0.1%" rather than "0.0%", one below the whole as ">99.9%" rather than "100.0%".
std::string Share(std::uint64_t part, std::uint64_t whole) {
  if (part == 0) return "0.0%";
  if (part >= whole) return "100.0%";
  const double share = static_cast<double>(part) / static_cast<double>(whole);
  if (share < 0.0005) return "<0.1%";
  if (share >= 0.9995) return ">99.9%";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
  return text;
}

// A count of distinct headlines: exact, or its bounds and why there are only bounds.
std::string CountText(const std::optional<std::uint64_t>& exact, std::uint64_t at_least,
                      std::uint64_t at_most, const char* why) {
  if (exact) return std::to_string(*exact);
  if (at_least == at_most) {
    // The counts stop at 2^63.
    return at_most >= (std::uint64_t{1} << 63) ? "more than 9223372036854775807"
                                                : std::to_string(at_most);
  }
  return "from " + std::to_string(at_least) + " to " + std::to_string(at_most) + " (" + why + ")";
}

std::string Characters(std::uint64_t n) {
  return std::to_string(n) + (n == 1 ? " character" : " characters");
}

std::string FiguresLine(const char* name, const PhraseList& list) {
  const ListFigures f = HeadlineSpace::Figures(list.lines);
  return std::string(name) + " (" + list.origin + "): " + std::to_string(f.lines) + " lines, " +
         std::to_string(f.distinct) + " distinct phrases, " + std::to_string(f.empty_lines) +
         " empty lines, " + std::to_string(f.repeated_lines) + " repeated lines";
}

}  // namespace

Batch::Batch(const std::array<PhraseList, 3>& lists, const BatchOptions& options)
    : lists_(lists),
      options_(options),
      phrases_{Phrases(lists[0], options.format), Phrases(lists[1], options.format),
               Phrases(lists[2], options.format)},
      separator_piece_(EscapePhrase(options.separator, options.format)),
      space_(phrases_[0], phrases_[1], phrases_[2], options.separator, options.limits) {
  for (int i = 0; i < 3; ++i) {
    if (options.format == OutputFormat::kText) {
      pieces_[i] = phrases_[i];
      continue;
    }
    pieces_[i].reserve(phrases_[i].size());
    for (const std::string& phrase : phrases_[i]) {
      pieces_[i].push_back(EscapePhrase(phrase, options.format));
    }
  }
  ComposeLines();
}

void Batch::ComposeLines() {
  writer_ = HeadlineWriter(pieces_, LineLayout(options_.format, separator_piece_, options_.line_end));
}

std::optional<Batch::Refused> Batch::ConvertPieces(
    const std::function<bool(std::string&)>& convert) {
  for (int i = 0; i < 3; ++i) {
    for (std::size_t line = 0; line < pieces_[i].size(); ++line) {
      if (!convert(pieces_[i][line])) return Refused{i, line};
    }
  }
  if (options_.format != OutputFormat::kCsv && !convert(separator_piece_)) return Refused{3, 0};
  ComposeLines();
  return std::nullopt;
}

bool Batch::AnyFits() const {
  const LengthFigures& f = space_.Lengths();
  return f.fitting_choices > 0 && !(space_.LimitsCut() && f.too_many);
}

std::string Batch::LimitsText() const {
  const LengthLimits& l = options_.limits;
  if (l.min > 0 && l.max) {
    return "of " + std::to_string(l.min) + " to " + Characters(*l.max);
  }
  if (l.max) return "of at most " + Characters(*l.max);
  return "of at least " + Characters(l.min);
}

std::string Batch::NoFitMessage() const {
  const LengthFigures& f = space_.Lengths();
  if (f.fitting_choices > 0) {
    return "the lists make 2^64 choices or more: too many to pick within length limits; "
           "leave the limits out or use shorter lists";
  }
  return "no headline is " + LimitsText() + ": the lists make headlines of " +
         std::to_string(f.shortest) + " to " + Characters(f.longest);
}

HeadlineSpace::PickResult Batch::PickDistinct(
    std::uint64_t count, Pcg32& rng, const std::function<void(const LineTriple&)>& emit) const {
  return space_.PickDistinct(count, rng, emit);
}

std::string Batch::PickDistinctMessage(const HeadlineSpace::PickResult& result,
                                       bool& failed) const {
  failed = false;
  const std::string within = options_.limits.Limits() ? " " + LimitsText() : "";
  switch (result.end) {
    case HeadlineSpace::PickEnd::kCount:
      if (result.distinct || options_.count == 0) return "";
      // The picks are exact all the same; only the count of all there are is unknown.
      return "note: too many phrases that hold the separator to count the distinct headlines" +
             within + " within the time bound; the " + std::to_string(result.emitted) +
             " written were drawn among them all, each equally likely, and skipped when repeated";
    case HeadlineSpace::PickEnd::kAllThereAre:
    {
      const std::uint64_t all = result.distinct.value_or(result.emitted);
      return "the lists make only " + std::to_string(all) +
             (all == 1 ? " distinct headline" + within + "; it was written"
                       : " distinct headlines" + within + "; all of them were written");
    }
    case HeadlineSpace::PickEnd::kGaveUp:
      break;
  }
  failed = true;
  return "found only " + std::to_string(result.emitted) + " of " + std::to_string(options_.count) +
         " distinct headlines" + within +
         " within the time bound: too many texts come from more than one choice of phrases "
         "(phrases that hold the separator could move a cut)";
}

std::string Batch::StatsText(std::string_view line_end) const {
  static const char* const kNames[3] = {"prefixes", "connectors", "suffixes"};
  std::string out;
  auto line = [&](const std::string& text) {
    out += text;
    out += line_end;
  };
  for (int i = 0; i < 3; ++i) line(FiguresLine(kNames[i], lists_[i]));
  line("separator: \"" + options_.separator + "\" (" +
       Characters(CharacterCount(options_.separator)) + ")");

  const bool limits = options_.limits.Limits();
  const SpaceSurvey survey = space_.Survey(options_.count);
  line("distinct headlines: " +
       CountText(survey.distinct, survey.at_least, survey.at_most,
                 "too many phrases that hold the separator to count them exactly"));
  if (limits) {
    line("distinct headlines " + LimitsText() + ": " +
         CountText(survey.fitting, survey.fitting_at_least, survey.fitting_at_most,
                   "not counted exactly"));
  }

  const LengthFigures& f = space_.Lengths();
  if (f.too_many) {
    line("headline lengths: 2^64 choices of lines or more, too many to count");
  } else {
    line("choices of lines: " + std::to_string(f.choices));
    line("headline length in characters: shortest " + std::to_string(f.shortest) + ", median " +
         std::to_string(f.median) + ", longest " + std::to_string(f.longest));
    if (limits) {
      line("choices " + LimitsText() + ": " + std::to_string(f.fitting_choices) + " (" +
           Share(f.fitting_choices, f.choices) + ")");
    }
  }

  // The batch is one within the limits: they need not be said again.
  std::string repeats = "expected repeated headlines in a batch of " +
                        std::to_string(options_.count) + " without --unique: ";
  if (!AnyFits()) {
    repeats += "none (no headline fits)";
  } else if (survey.expected_repeats) {
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2f", *survey.expected_repeats);
    repeats += figure;
  } else {
    repeats += "not worked out (too many phrases that hold the separator)";
  }
  line(repeats);
  if (!f.too_many) {
    line("");
    out += LengthHistogram(f, options_.limits, line_end);
  }
  return out;
}

std::string LengthHistogram(const LengthFigures& f, const LengthLimits& limits,
                            std::string_view line_end) {
  constexpr std::int64_t kMostRows = 24;  // a console's screen
  constexpr std::size_t kColumns = 79;    // a full 80th column makes some consoles wrap
  // Signed: the first row may start below 0, though no length does.
  const std::int64_t shortest = f.shortest, longest = f.longest;
  const std::int64_t width = (longest - shortest + 1 + kMostRows - 2) / (kMostRows - 1);
  // Rows of several lengths start where the upper limit cuts (else where the lower one does),
  // so that a row is either kept or cut by that limit.
  const std::int64_t anchor = limits.max ? std::int64_t{*limits.max} + 1 : limits.min;
  const std::int64_t start = shortest - ((shortest - anchor) % width + width) % width;
  struct Row {
    std::string label;
    std::uint64_t below = 0, within = 0, above = 0;
    std::uint64_t Total() const { return below + within + above; }
  };
  std::vector<Row> rows(static_cast<std::size_t>((longest - start) / width + 1));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::int64_t row_start = start + static_cast<std::int64_t>(r) * width;
    const std::int64_t first = std::max(row_start, shortest);
    const std::int64_t last = std::min(row_start + width - 1, longest);
    rows[r].label = std::to_string(first);
    if (last != first) rows[r].label += "-" + std::to_string(last);
  }
  for (const auto& [length, n] : f.histogram) {
    Row& row = rows[static_cast<std::size_t>((std::int64_t{length} - start) / width)];
    if (length < limits.min) {
      row.below += n;
    } else if (limits.max && length > *limits.max) {
      row.above += n;
    } else {
      row.within += n;
    }
  }
  std::size_t label_width = 6;  // "length"
  std::uint64_t most = 0;
  for (const Row& row : rows) {
    label_width = std::max(label_width, row.label.size());
    most = std::max(most, row.Total());
  }
  const std::size_t bar_width = kColumns - label_width - 2 - 6 - 2;
  std::string out;
  auto pad = [](const std::string& text, std::size_t to) {
    return std::string(to > text.size() ? to - text.size() : 0, ' ') + text;
  };
  out += pad("length", label_width) + "  " + pad("share", 6);
  out += limits.Limits() ? "  # within the limits, - cut by them" : "  # headlines";
  out += line_end;
  for (const Row& row : rows) {
    out += pad(row.label, label_width) + "  " + pad(Share(row.Total(), f.choices), 6);
    if (row.Total() > 0) {
      // The bar's length shows the row's share against the largest row. Each part of it (cut
      // below, kept, cut above) that holds a choice shows one mark; the marks beyond those
      // follow the parts' sizes, each rounded at its running end, so the parts add up to the
      // whole bar.
      const std::uint64_t parts[3] = {row.below, row.within, row.above};
      const char marks[3] = {'-', '#', '-'};
      std::size_t shown = 0;
      for (const std::uint64_t part : parts) shown += part > 0;
      const auto total_marks = std::max<std::size_t>(
          shown, static_cast<std::size_t>(std::lround(static_cast<double>(row.Total()) *
                                                      static_cast<double>(bar_width) /
                                                      static_cast<double>(most))));
      const double spare = static_cast<double>(total_marks - shown);
      std::string bar;
      std::uint64_t running = 0;
      std::size_t drawn = 0;
      for (int k = 0; k < 3; ++k) {
        if (parts[k] == 0) continue;
        running += parts[k];
        const auto end = static_cast<std::size_t>(std::lround(
            static_cast<double>(running) / static_cast<double>(row.Total()) * spare));
        bar.append(1 + end - drawn, marks[k]);
        drawn = end;
      }
      out += "  " + bar;
    }
    out += line_end;
  }
  return out;
}

}  // namespace quillora

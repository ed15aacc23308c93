#include "batch/batch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace quillora {

namespace {

std::vector<std::string> Phrases(const PhraseList& list) {
  return list.lines.empty() ? std::vector<std::string>{std::string()} : list.lines;
}

std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
  return text;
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
      phrases_{Phrases(lists[0]), Phrases(lists[1]), Phrases(lists[2])},
      separator_piece_(EscapePhrase(options.separator, options.format)),
      space_(phrases_[0], phrases_[1], phrases_[2], options.separator, options.limits) {
  for (int i = 0; i < 3; ++i) {
    pieces_[i].reserve(phrases_[i].size());
    for (const std::string& phrase : phrases_[i]) {
      pieces_[i].push_back(EscapePhrase(phrase, options.format));
    }
  }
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
      return "the lists make only " + std::to_string(result.distinct.value_or(result.emitted)) +
             " distinct headlines" + within + "; all of them were written";
    case HeadlineSpace::PickEnd::kGaveUp:
      break;
  }
  failed = true;
  return "found only " + std::to_string(result.emitted) + " of " + std::to_string(options_.count) +
         " distinct headlines" + within +
         " within the time bound: too many texts come from more than one choice of phrases "
         "(phrases that hold the separator could move a cut)";
}

void Batch::AppendHeadline(std::string& out, const LineTriple& choice,
                           std::string_view line_end) const {
  quillora::AppendHeadline(out, options_.format, pieces_[0][choice.prefix],
                           pieces_[1][choice.connector], pieces_[2][choice.suffix],
                           separator_piece_, line_end);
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
  std::string distinct = "distinct headlines: ";
  if (survey.distinct) {
    distinct += std::to_string(*survey.distinct);
  } else if (survey.at_least == survey.at_most) {
    distinct += "more than 9223372036854775807";
  } else {
    distinct += "from " + std::to_string(survey.at_least) + " to " +
                std::to_string(survey.at_most) +
                " (too many phrases that hold the separator to count them exactly)";
  }
  line(distinct);
  if (limits) {
    std::string fitting = "distinct headlines " + LimitsText() + ": ";
    if (survey.fitting) {
      fitting += std::to_string(*survey.fitting);
    } else {
      fitting += "from " + std::to_string(survey.fitting_at_least) + " to " +
                 std::to_string(survey.fitting_at_most) + " (not counted exactly)";
    }
    line(fitting);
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
           Percent(static_cast<double>(f.fitting_choices) / static_cast<double>(f.choices)) + ")");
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
  constexpr std::uint64_t kMostRows = 24;  // a console's screen
  constexpr std::size_t kColumns = 79;     // a full 80th column makes some consoles wrap
  const std::uint64_t span = std::uint64_t{f.longest} - f.shortest + 1;
  const std::uint64_t width = (span + kMostRows - 2) / (kMostRows - 1);  // lengths a row
  // Rows of several lengths start where the limits start or end, when they can, so that a row
  // is either kept or cut.
  const std::uint64_t anchor = limits.max ? std::uint64_t{*limits.max} + 1 : limits.min;
  const std::uint64_t start =
      f.shortest - (f.shortest + width - anchor % width) % width;  // at or below the shortest
  struct Row {
    std::string label;
    std::uint64_t below = 0, within = 0, above = 0;
    std::uint64_t Total() const { return below + within + above; }
  };
  std::vector<Row> rows((f.longest - start) / width + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::uint64_t first = std::max<std::uint64_t>(start + r * width, f.shortest);
    const std::uint64_t last = std::min<std::uint64_t>(start + (r + 1) * width - 1, f.longest);
    rows[r].label = std::to_string(first);
    if (last != first) rows[r].label += "-" + std::to_string(last);
  }
  for (const auto& [length, n] : f.histogram) {
    Row& row = rows[(length - start) / width];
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
    const double share = static_cast<double>(row.Total()) / static_cast<double>(f.choices);
    out += pad(row.label, label_width) + "  " +
           pad(row.Total() > 0 && share < 0.0005 ? "<0.1%" : Percent(share), 6);
    // The bar's length shows the row's share against the largest row; each part of it is
    // rounded at its running end, so the parts add up to the whole bar. A row with any
    // choice shows at least one mark.
    std::string bar;
    if (row.Total() > 0) {
      const double scale = static_cast<double>(bar_width) / static_cast<double>(most);
      const auto total_marks = std::max<std::size_t>(
          1, static_cast<std::size_t>(std::lround(static_cast<double>(row.Total()) * scale)));
      const std::uint64_t parts[3] = {row.below, row.within, row.above};
      const char marks[3] = {'-', '#', '-'};
      std::uint64_t running = 0;
      std::size_t drawn = 0;
      for (int k = 0; k < 3; ++k) {
        running += parts[k];
        const auto end = static_cast<std::size_t>(
            std::lround(static_cast<double>(running) / static_cast<double>(row.Total()) *
                        static_cast<double>(total_marks)));
        std::size_t n = end > drawn ? end - drawn : 0;
        if (n == 0 && parts[k] > 0 && k == 1) n = 1;  // a sliver that fits still shows
        bar.append(n, marks[k]);
        drawn += n;
      }
      out += "  " + bar;
    }
    out += line_end;
  }
  return out;
}

}  // namespace quillora

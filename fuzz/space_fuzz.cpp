// The distinct headlines of three small lists, with a separator and length limits taken from
// the input, against brute force: every count, and every text picked once when all are asked
// for. The phrases and the separator are made of a few letters and the separator's own
// characters, so that cuts can move often.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "batch/headline_space.h"
#include "batch/lengths.h"
#include "batch/pcg32.h"
#include "fuzz/fuzz_check.h"

namespace {

using quillora::HeadlineSpace;
using quillora::LengthLimits;

// Bytes, read one at a time; past the end, zeros.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool More() const { return at_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

std::string Text(Input& in, std::size_t most) {
  static const char* const kPieces[] = {"a", "b", ",", "|", "\xE3\x80\x81"};  // 、
  std::string text;
  const std::size_t length = in.Next() % (most + 1);
  for (std::size_t i = 0; i < length; ++i) text += kPieces[in.Next() % 5];
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::string separator = Text(in, 3);
  LengthLimits limits;
  limits.min = in.Next() % 12;
  if (in.Next() % 2) limits.max = limits.min + in.Next() % 12;
  std::vector<std::string> lists[3];
  for (auto& list : lists) {
    const std::size_t lines = in.Next() % 6;
    for (std::size_t i = 0; i < lines; ++i) list.push_back(Text(in, 5));
  }
  const std::vector<std::string> one_empty = {""};
  const auto& p = lists[0].empty() ? one_empty : lists[0];
  const auto& c = lists[1].empty() ? one_empty : lists[1];
  const auto& s = lists[2].empty() ? one_empty : lists[2];

  std::set<std::string> all, fitting;
  std::uint64_t fitting_choices = 0;
  for (const auto& x : p)
    for (const auto& y : c)
      for (const auto& z : s) {
        const std::string text = x + separator + y + separator + z;
        all.insert(text);
        const std::uint64_t length = quillora::CharacterCount(x) + quillora::CharacterCount(y) +
                                     quillora::CharacterCount(z) +
                                     2 * quillora::CharacterCount(separator);
        if (limits.Fits(length)) {
          fitting.insert(text);
          ++fitting_choices;
        }
      }

  const std::uint32_t seed = in.Next();
  // Both ways to walk the texts that could coincide: hashed, and cut.
  for (const std::size_t most_hashed : {HeadlineSpace::kMostHashed, std::size_t{0}}) {
    const HeadlineSpace space(p, c, s, separator, limits, HeadlineSpace::kWorkLimit, most_hashed);
    const quillora::SpaceSurvey survey = space.Survey(3);
    FUZZ_CHECK(survey.distinct && *survey.distinct == all.size());
    FUZZ_CHECK(survey.fitting && *survey.fitting == fitting.size());
    FUZZ_CHECK(space.Lengths().fitting_choices == fitting_choices);

    quillora::Pcg32 rng = quillora::Pcg32::FromSeed(seed);
    // Every fitting text when more are asked for, and a third of them (a few of many).
    for (const std::size_t count : {fitting.size() + 1, fitting.size() / 3}) {
      std::set<std::string> picked;
      const auto result = space.PickDistinct(count, rng, [&](const quillora::LineTriple& t) {
        const std::string text =
            p[t.prefix] + separator + c[t.connector] + separator + s[t.suffix];
        FUZZ_CHECK(fitting.count(text) == 1);
        FUZZ_CHECK(picked.insert(text).second);
      });
      FUZZ_CHECK(result.emitted == std::min(count, fitting.size()));
      if (count > fitting.size()) {
        FUZZ_CHECK(result.end == HeadlineSpace::PickEnd::kAllThereAre);
        FUZZ_CHECK(picked == fitting);
      }
    }
    if (fitting_choices > 0) {
      for (int i = 0; i < 8; ++i) {
        const quillora::LineTriple t = space.PickChoice(rng);
        const std::string text =
            p[t.prefix] + separator + c[t.connector] + separator + s[t.suffix];
        FUZZ_CHECK(fitting.count(text) == 1);
      }
    }
  }
  return 0;
}

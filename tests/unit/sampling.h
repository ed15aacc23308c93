// What the unit tests of picking share: the chi-square test of equal chances, and the lists as
// they take part (an empty list is one empty phrase).
#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace quillora::testing {

// Upper critical value of chi-square with `df` degrees of freedom at significance 0.001
// (Wilson-Hilferty; z = 3.0902).
inline double ChiSquareCritical(double df) {
  const double z = 3.0902, a = 2.0 / (9.0 * df);
  return df * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

inline const std::vector<std::string>& Part(const std::vector<std::string>& list) {
  static const std::vector<std::string> kOneEmpty = {""};
  return list.empty() ? kOneEmpty : list;
}

}  // namespace quillora::testing

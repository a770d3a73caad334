// Identifiers for the segment tests, made with the public check algorithms.
#pragma once

#include <string>

namespace halyard {

// A Medicare provider number: six digits, a numeric practice location and the check character.
inline std::string ProviderNumber(const std::string& stem, char location) {
  static const int kWeights[6] = {3, 5, 8, 4, 2, 1};
  int sum = 6 * (location - '0');
  for (int i = 0; i < 6; ++i) sum += (stem[i] - '0') * kWeights[i];
  return stem + location + "YXWTLKJHFBA"[sum % 11];
}

}  // namespace halyard

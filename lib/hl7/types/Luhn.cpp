// The Luhn sum: from the right end the check digit plain, the digit left of it doubled, and so on.
#include "hl7/types/Luhn.h"

#include "core/CharClass.h"

namespace halyard {

namespace {

// Twice the digit with the digits of the product added.
constexpr int kDoubled[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};

}  // namespace

bool LuhnSum(std::string_view text, bool checkDigitAbsent, int& sum) {
  bool allDigits = true;
  bool doubled = (text.size() % 2 == 0) != checkDigitAbsent;
  for (char c : text) {
    if (!IsAsciiDigit(c)) {
      allDigits = false;
    } else {
      const int digit = c - '0';
      sum += doubled ? kDoubled[digit] : digit;
    }
    doubled = !doubled;
  }
  return allDigits;
}

}  // namespace halyard

// The Luhn check (ISO/IEC 7812-1) behind the national healthcare identifiers.
#pragma once

#include <string_view>

namespace halyard {

// Adds the Luhn contribution of every character of `text` to `sum` (the caller starts it at 0).
// With `checkDigitAbsent` the text is a payload whose check digit is still to be computed. False
// when a character is not a digit (it adds nothing, and the walk goes on).
bool LuhnSum(std::string_view text, bool checkDigitAbsent, int& sum);

}  // namespace halyard

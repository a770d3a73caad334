// A phonetic key for words and address texts: a consonant skeleton under which spelling variants
// such as "Smith" and "Smythe" compare as equal.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Upper-cased (ASCII letters), trimmed and without blanks; texts of fewer than three characters
// are their own key. Otherwise "CHR" becomes "CR", "PH" "F" and "Z" "S", and the key is the first
// character followed by every later character that is not a vowel, H, W or Y and differs from
// the last one kept, so consonants separated only by those letters merge, as do repeated digits.
std::string PhoneticKey(std::string_view text);

}  // namespace halyard

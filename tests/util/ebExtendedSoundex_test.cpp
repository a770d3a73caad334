// The phonetic key of words and address texts.
#include "util/ebExtendedSoundex.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

TEST(PhoneticKey, GivesTheConsonantSkeleton) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"Philip", "FLP"},
      {"Smith", "SMT"},
      {"Smythe", "SMT"},
      {"Chris", "CRS"},
      {"Kris", "KRS"},
      {"Total", "TL"},
      {"Jo", "JO"},       // short texts keep their vowels
      {"ph", "PH"},       // and are not replaced
      {"Zoe", "S"},
      {"11SMITHST", "1SMTST"},
      {"1SMITHST", "1SMTST"},
      {"Adam", "ADM"},    // a leading vowel stays
      {"", ""},
      {"  12 High St \t", "12GST"},
      {"a b", "AB"},      // blanks go before the length is judged
      {"CHCHRR", "CR"},    // CHR replaced, then C and C merge across the H
      {"Zürich", "S\xC3\xBC" "RC"},  // bytes outside ASCII count as consonants
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PhoneticKey(c.text), c.key);
  }
}

}  // namespace
}  // namespace halyard

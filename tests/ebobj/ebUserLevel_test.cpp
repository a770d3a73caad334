// User rights levels: both wire text forms, combination of levels and the bit-split upgrade.
#include "ebobj/ebUserLevel.h"

#include <gtest/gtest.h>

#include "core/Exception.h"

namespace halyard {
namespace {

// Starts from the empty level, so `valid` and any field not set here keep that level's values.
// Capability n sits in word n / 32 at bit n % 32, so `word0` carries 0 to 31 and `word1` 32 to 63.
// The default of 41 matches the BitsValid of EmptyUserLevel.
TUserLevel Level(std::uint32_t word0, std::uint32_t word1, std::uint32_t bitsValid = 41) {
  TUserLevel level = EmptyUserLevel();
  level.userlevel[0] = word0;
  level.userlevel[1] = word1;
  level.BitsValid = bitsValid;
  return level;
}

// Compares field by field because UserLevelsEqual asserts on an invalid level, and many
// expectations here are InvalidUserLevel.
void ExpectLevel(const TUserLevel& actual, const TUserLevel& expected) {
  EXPECT_EQ(actual.valid, expected.valid);
  EXPECT_EQ(actual.userlevel[0], expected.userlevel[0]);
  EXPECT_EQ(actual.userlevel[1], expected.userlevel[1]);
  EXPECT_EQ(actual.BitsValid, expected.BitsValid);
}

class UserLevelTest : public testing::Test {
 protected:
  // The split table outlives a test. Pairs left in it would change what UpgradeUserLevel and both
  // readers return in later tests, and would break the check that the table starts empty.
  void TearDown() override { ClearBitSplitTable(); }
};

TEST_F(UserLevelTest, ConstantsAndBuilders) {
  ExpectLevel(EmptyUserLevel(), Level(0, 0));
  // With just `valid` cleared, the words and BitsValid keep their defaults, so InvalidUserLevel
  // must match a default-constructed value in those fields too.
  TUserLevel invalid;
  invalid.valid = false;
  ExpectLevel(InvalidUserLevel(), invalid);
  ExpectLevel(DefaultUserLevel(udEmpty), EmptyUserLevel());
  ExpectLevel(DefaultUserLevel(udInvalid), InvalidUserLevel());
  // Capability 40 lands in the second word at bit 40 - 32 = 8.
  ExpectLevel(SingleCapabilityUserLevel(40), Level(0, 1u << 8));
  ExpectLevel(TwoCapabilityUserLevel(0, 63), Level(1, 0x80000000u));
  ExpectLevel(IncludeCapability(Level(1, 0), 33), Level(1, 2));
  ExpectLevel(ExcludeCapability(Level(3, 2), 0), Level(2, 2));
  EXPECT_TRUE(UserLevelHasCapability(Level(0, 2), 33));
  EXPECT_FALSE(UserLevelHasCapability(Level(0, 2), 32));
  // BitsValid plays no part in this question: 12 instead of 41 still counts as having no
  // capabilities.
  EXPECT_TRUE(UserLevelHasNoCapabilities(Level(0, 0, 12)));
  EXPECT_FALSE(UserLevelHasNoCapabilities(Level(0, 4)));
}

TEST_F(UserLevelTest, WritesTheLegacyAndStoredForms) {
  struct Case {
    TUserLevel level;
    const char* legacy;
    const char* stored;
  };
  // After "v2=" come BitsValid and then the mask bytes, lowest first, with trailing zero bytes
  // dropped but at least one byte kept. Capability 40 is bit 0 of byte 40 / 8 = 5, hence five
  // "$00" before the "$01".
  const Case cases[] = {
      {EmptyUserLevel(), "0", "v1=0;v2=41,$00"},
      {TwoCapabilityUserLevel(0, 3), "9", "v1=9;v2=41,$09"},
      {SingleCapabilityUserLevel(40), "0", "v1=0;v2=41,$00,$00,$00,$00,$00,$01"},
      {SingleCapabilityUserLevel(8), "256", "v1=256;v2=41,$00,$01"},
      // Capability 31 never appears in the legacy mask.
      {Level(0xFFFFFFFFu, 0), "2147483647", "v1=2147483647;v2=41,$FF,$FF,$FF,$FF"},
      {Level(0x00AB0000u, 0, 35), "11206656", "v1=11206656;v2=35,$00,$00,$AB"},
      {Level(0, 0x80000000u), "0", "v1=0;v2=41,$00,$00,$00,$00,$00,$00,$00,$80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(UserLevelToLegacyText(c.level), c.legacy);
    EXPECT_EQ(UserLevelToText(c.level), c.stored);
  }
}

TEST_F(UserLevelTest, ReadsTheStoredForm) {
  struct Case {
    const char* text;
    TUserLevel expected;
  };
  // Keys match in either case, and spaces and surrounding quotes are tolerated; "$" marks
  // hexadecimal, so "$29" is 41. Bytes fill the words from the low end: 1,2,3,4 give 0x04030201
  // and the fifth goes to the second word. A count of 60 comes back as 49, and an eighth byte is
  // ignored.
  const Case cases[] = {
      {"v1=5", Level(5, 0)},
      {"v2=41,$09", Level(9, 0)},
      {"v1=1;v2=41,$09", Level(9, 0)},  // "v1" is not consulted when "v2" is present
      {"V1=3 ; V2=41,$02", Level(2, 0)},
      {"\"v2=41,$01,$02\"", Level(0x0201, 0)},
      {"v2=60,$01", Level(1, 0, 49)},
      {"v2=30,$01", Level(1, 0)},                              // upgraded
      {"v2=41,$01,$00,$00,$00,$00,$00,$00,$80", Level(1, 0)},  // seven bytes at most
      {"v2=41,$00,$00,$00,$00,$00,$00,$01", Level(0, 0x00010000u)},
      {"v2=41,1,2,3,4,5", Level(0x04030201u, 5)},
      {"v2=$29,$FF", Level(0xFF, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectLevel(StrToUserLevel(c.text, udInvalid), c.expected);
  }
}

TEST_F(UserLevelTest, UnreadableTextGivesTheCallersFallback) {
  // One bad item spoils the whole text: "v2=41,$01,$100" does not keep its good first byte. A
  // count without bytes, a negative number and an empty value are unreadable as well.
  const char* texts[] = {"",          "v2=41",    "v2=41,$1FF",    "v2=41,$01,$100",
                         "v2=-1,$01", "v2=x,$01", "v2=41,$01,abc", "v1=-1",
                         "v1=abc",    "v1=",      "nothing here",  "v1=$FFFFFFFF",
                         "v2=41,-1"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Asking with both defaults shows that the result follows the caller's argument and is not a
    // fixed value.
    ExpectLevel(StrToUserLevel(text, udInvalid), InvalidUserLevel());
    ExpectLevel(StrToUserLevel(text, udEmpty), EmptyUserLevel());
  }
}

TEST_F(UserLevelTest, ReadsTheLegacyForm) {
  ExpectLevel(LegacyStrToUserLevel("5", udInvalid), Level(5, 0));
  ExpectLevel(LegacyStrToUserLevel("$10", udInvalid), Level(16, 0));
  // The largest readable mask is 2147483647, which is bits 0 to 30; one more falls back to the
  // caller's default, as a negative number does.
  ExpectLevel(LegacyStrToUserLevel("2147483647", udInvalid), Level(0x7FFFFFFFu, 0));
  ExpectLevel(LegacyStrToUserLevel("-3", udInvalid), InvalidUserLevel());
  ExpectLevel(LegacyStrToUserLevel("2147483648", udEmpty), EmptyUserLevel());
}

TEST_F(UserLevelTest, StoredTextReadsBackToAnEqualValue) {
  // 56 is the seven bytes the reader accepts times eight bits, so capabilities from 56 up would
  // not survive the round trip.
  for (int bit = 0; bit < 56; ++bit) {
    SCOPED_TRACE(bit);
    // The second capability never equals the first: their difference before the remainder is 6 *
    // bit + 3, which is odd and so no multiple of 56. Bit 4 pairs with 31, which "v1" cannot carry
    // and "v2" must restore.
    const TUserLevel level = TwoCapabilityUserLevel(bit, (bit * 7 + 3) % 56);
    EXPECT_TRUE(UserLevelsEqual(StrToUserLevel(UserLevelToText(level), udInvalid), level));
  }
  const TUserLevel all = Level(0xFFFFFFFFu, 0x00FFFFFFu);
  EXPECT_TRUE(UserLevelsEqual(StrToUserLevel(UserLevelToText(all), udInvalid), all));
  // The legacy form keeps capabilities 0..30 only.
  ExpectLevel(LegacyStrToUserLevel(UserLevelToLegacyText(all), udInvalid), Level(0x7FFFFFFFu, 0));
}

TEST_F(UserLevelTest, CombinesLevelsKeepingTheSmallerBitsValid) {
  const TUserLevel a = Level(0b1100, 0x1, 41);
  const TUserLevel b = Level(0b1010, 0x3, 35);
  // 1100 and 1010 share bit 3, giving 1000, and the smaller of 41 and 35 is kept. The swapped call
  // below shows that the operand order does not matter.
  ExpectLevel(IntersectUserLevels(a, b), Level(0b1000, 0x1, 35));
  ExpectLevel(UnionUserLevels(a, b), Level(0b1110, 0x3, 35));
  ExpectLevel(IntersectUserLevels(b, a), Level(0b1000, 0x1, 35));
  EXPECT_TRUE(UserLevelHasNoCapabilities(IntersectUserLevels(Level(1, 0), Level(2, 0))));
}

TEST_F(UserLevelTest, EqualityComparesEveryField) {
  EXPECT_TRUE(UserLevelsEqual(Level(5, 1), Level(5, 1)));
  EXPECT_FALSE(UserLevelsEqual(Level(5, 1), Level(5, 0)));
  // The same capabilities with a different BitsValid are not equal.
  EXPECT_FALSE(UserLevelsEqual(Level(5, 1), Level(5, 1, 40)));
  EXPECT_FALSE(UserLevelIsNotEmpty(EmptyUserLevel()));
  // Not empty here means different from EmptyUserLevel, so a level without capabilities still
  // qualifies when its BitsValid is 40. UserLevelHasNoCapabilities looks at the mask alone.
  EXPECT_TRUE(UserLevelIsNotEmpty(Level(0, 0, 40)));
  EXPECT_TRUE(UserLevelIsNotEmpty(Level(0, 1)));
}

TEST_F(UserLevelTest, OperationsOnAnInvalidLevelFailAnAssertion) {
  const TUserLevel invalid = InvalidUserLevel();
  const TUserLevel valid = EmptyUserLevel();
  EXPECT_FALSE(UserLevelIsValid(invalid));
  EXPECT_THROW(IncludeCapability(invalid, 1), EAssertionFailed);
  EXPECT_THROW(ExcludeCapability(invalid, 1), EAssertionFailed);
  EXPECT_THROW(UserLevelHasCapability(invalid, 1), EAssertionFailed);
  EXPECT_THROW(UserLevelHasNoCapabilities(invalid), EAssertionFailed);
  EXPECT_THROW(UserLevelsEqual(valid, invalid), EAssertionFailed);
  EXPECT_THROW(UserLevelIsNotEmpty(invalid), EAssertionFailed);
  EXPECT_THROW(UnionUserLevels(invalid, valid), EAssertionFailed);
  EXPECT_THROW(IntersectUserLevels(valid, invalid), EAssertionFailed);
  EXPECT_THROW(UserLevelToText(invalid), EAssertionFailed);
  EXPECT_THROW(UserLevelToLegacyText(invalid), EAssertionFailed);
  // The level is valid here; it is the capability that fails, since two 32-bit words end at 63.
  EXPECT_THROW(UserLevelHasCapability(valid, 64), EAssertionFailed);
  // The same call is already required to throw above, so this block looks just at the message,
  // which must name the library source.
  try {
    UserLevelToText(invalid);
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("lib/ebobj/ebUserLevel"), std::string::npos) << e.Message();
  }
}

TEST_F(UserLevelTest, UpgradeAddsSplitCapabilitiesToOlderValues) {
  EXPECT_TRUE(BitSplitTable().empty());
  // With no pairs registered, the upgrade raises BitsValid to 41 and leaves the mask alone.
  ExpectLevel(UpgradeUserLevel(Level(1, 0, 20)), Level(1, 0, 41));

  RegisterBitSplit({2, 36});   // 36 was defined after the value was made: granted
  RegisterBitSplit({36, 38});  // chained through the bit the first pair set
  RegisterBitSplit({2, 10});   // 10 was already defined: the value's own answer stands
  RegisterBitSplit({5, 37});   // 5 is not held
  // BitsValid 31 means capabilities 0 to 30 were defined. The value holds 2, so it gains 36
  // (second word, bit 4) and through it 38 (bit 6).
  ExpectLevel(UpgradeUserLevel(Level(0b100, 0, 31)), Level(0b100, (1u << 4) | (1u << 6), 41));
  // Values made with every capability defined are left as they are.
  ExpectLevel(UpgradeUserLevel(Level(0b100, 0, 41)), Level(0b100, 0, 41));
  // Both readers upgrade what they read.
  ExpectLevel(LegacyStrToUserLevel("4", udInvalid), Level(0b100, (1u << 4) | (1u << 6), 41));
  // A count of 35 still predates 36 and 38, so "$04", capability 2, gains both.
  ExpectLevel(StrToUserLevel("v2=35,$04", udInvalid), Level(0b100, (1u << 4) | (1u << 6), 41));
}

}  // namespace
}  // namespace halyard

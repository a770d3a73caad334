// A user's rights: the set of capabilities held and how many capability numbers were defined
// when the value was made. Two text forms carry it between client and server: the legacy
// decimal mask and the stored "v1=...;v2=..." form; both are read and written exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard {

// One user's rights, copied by value. Capability n (0..63) is bit (n mod 32) of word (n div 32).
struct TUserLevel {
  bool valid = false;
  std::uint32_t userlevel[2] = {0, 0};
  // Capabilities 0..BitsValid-1 were defined when the value was made.
  std::uint32_t BitsValid = 0;
};

// What an unreadable text becomes.
enum TUserLevelDefault { udEmpty = 0, udInvalid = 1 };

// A capability once held as one bit and later split: a holder of SourceBit also gets NewBit.
struct TBitSplitPair {
  std::int32_t SourceBit = 0;
  std::int32_t NewBit = 0;
};

// Capability numbers this program defines (0..40).
constexpr std::uint32_t kDefinedCapabilities = 41;

// Valid, no capabilities, BitsValid 41.
TUserLevel EmptyUserLevel();
// Not valid, no capabilities, BitsValid 0.
TUserLevel InvalidUserLevel();
TUserLevel DefaultUserLevel(TUserLevelDefault kind);
TUserLevel SingleCapabilityUserLevel(int bit);
TUserLevel TwoCapabilityUserLevel(int bitA, int bitB);

// The operations below that take a level require it to be valid (and a bit to lie in 0..63):
// otherwise they raise EAssertionFailed and change nothing.
TUserLevel IncludeCapability(const TUserLevel& level, int bit);
TUserLevel ExcludeCapability(const TUserLevel& level, int bit);
bool UserLevelHasCapability(const TUserLevel& level, int bit);
bool UserLevelHasNoCapabilities(const TUserLevel& level);
bool UserLevelIsValid(const TUserLevel& level);
// Equal validity, BitsValid and capabilities.
bool UserLevelsEqual(const TUserLevel& a, const TUserLevel& b);
bool UserLevelIsNotEmpty(const TUserLevel& level);
// Valid; BitsValid is the smaller of the two; capabilities of either / of both.
TUserLevel UnionUserLevels(const TUserLevel& a, const TUserLevel& b);
TUserLevel IntersectUserLevels(const TUserLevel& a, const TUserLevel& b);

// Capabilities 0..30 as a decimal mask; higher capabilities are not written.
std::string UserLevelToLegacyText(const TUserLevel& level);
// "v1=<legacy mask>;v2=<BitsValid>,$XX,..." with the capability bytes lowest first, up to the
// last byte that is not zero (at least one).
std::string UserLevelToText(const TUserLevel& level);
// Readers never raise: unreadable text gives DefaultUserLevel(kind). A valid result is upgraded.
TUserLevel LegacyStrToUserLevel(const std::string& text, TUserLevelDefault kind);
TUserLevel StrToUserLevel(const std::string& text, TUserLevelDefault kind);
// A value made when fewer than 41 capabilities were defined receives the capabilities split off
// from the ones it holds (BitSplitTable) and BitsValid 41.
TUserLevel UpgradeUserLevel(const TUserLevel& level);

// The process's bit-split pairs in registration order. The program registers none today; the
// upgrade consults the table all the same.
std::vector<TBitSplitPair> BitSplitTable();
void RegisterBitSplit(const TBitSplitPair& pair);
// Empties the table, as at the end of the process.
void ClearBitSplitTable();

}  // namespace halyard

// User rights levels and their two text forms.
#include "ebobj/ebUserLevel.h"

#include <algorithm>
#include <mutex>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr const char* kLegacyItem = "v1";
constexpr const char* kStoredItem = "v2";
// The highest BitsValid a stored text may give.
constexpr std::uint32_t kMaxBitsValid = 49;
// The stored form reads at most this many capability bytes.
constexpr int kMaxStoredBytes = 7;
// A legacy mask is read as an int of 0 or more, so it can carry only bits 0..30. With BitsValid
// set to 31, the upgrade treats capabilities 31 and above as not yet defined when the mask was
// written.
constexpr int kLegacyBits = 31;

std::mutex& BitSplitLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TBitSplitPair>& BitSplitPairs() {
  static std::vector<TBitSplitPair> pairs;
  return pairs;
}

void CheckValid(const TUserLevel& level) {
  HALYARD_ASSERT(level.valid, "Assertion failure");
}

void CheckBit(int bit) {
  HALYARD_ASSERT(bit >= 0 && bit < 64, "Assertion failure");
}

// The bit must already lie in 0..63, since nothing is checked here; bit 40 is bit 8 of word 1.
bool HasBit(const TUserLevel& level, int bit) {
  return (level.userlevel[bit / 32] >> (bit % 32)) & 1u;
}

void SetBit(TUserLevel& level, int bit) {
  level.userlevel[bit / 32] |= 1u << (bit % 32);
}

// A whole number of 0 or more, decimal or hexadecimal after "$".
bool TryNonNegative(const std::string& text, int& value) {
  int number = 0;
  if (!TryStrToInt(text, number) || number < 0) return false;
  value = number;
  return true;
}

// Items split at `delimiter`, where blanks also separate items and items may be quoted.
TStringList SplitItems(const std::string& text, char delimiter) {
  TStringList items;
  items.SetDelimiter(delimiter);
  items.SetQuoteChar('"');
  items.SetStrictDelimiter(false);
  items.SetDelimitedText(text);
  return items;
}

std::string HexByte(std::uint32_t byte) {
  return "$" + IntToHex(static_cast<int>(byte), 2);
}

}  // namespace

TUserLevel EmptyUserLevel() {
  TUserLevel level;
  level.valid = true;
  level.BitsValid = kDefinedCapabilities;
  return level;
}

TUserLevel InvalidUserLevel() {
  return TUserLevel();
}

TUserLevel DefaultUserLevel(TUserLevelDefault kind) {
  return kind == udEmpty ? EmptyUserLevel() : InvalidUserLevel();
}

TUserLevel SingleCapabilityUserLevel(int bit) {
  CheckBit(bit);
  TUserLevel level = EmptyUserLevel();
  SetBit(level, bit);
  return level;
}

TUserLevel TwoCapabilityUserLevel(int bitA, int bitB) {
  return UnionUserLevels(SingleCapabilityUserLevel(bitA), SingleCapabilityUserLevel(bitB));
}

TUserLevel IncludeCapability(const TUserLevel& level, int bit) {
  CheckValid(level);
  CheckBit(bit);
  TUserLevel result = level;
  SetBit(result, bit);
  return result;
}

TUserLevel ExcludeCapability(const TUserLevel& level, int bit) {
  CheckValid(level);
  CheckBit(bit);
  TUserLevel result = level;
  result.userlevel[bit / 32] &= ~(1u << (bit % 32));
  return result;
}

bool UserLevelHasCapability(const TUserLevel& level, int bit) {
  CheckValid(level);
  CheckBit(bit);
  return HasBit(level, bit);
}

bool UserLevelHasNoCapabilities(const TUserLevel& level) {
  CheckValid(level);
  return level.userlevel[0] == 0 && level.userlevel[1] == 0;
}

// Has no CheckValid, so a caller can test what a reader returned before passing it to the
// functions that raise on an invalid level.
bool UserLevelIsValid(const TUserLevel& level) {
  return level.valid;
}

bool UserLevelsEqual(const TUserLevel& a, const TUserLevel& b) {
  CheckValid(a);
  CheckValid(b);
  return a.valid == b.valid && a.BitsValid == b.BitsValid && a.userlevel[0] == b.userlevel[0] &&
         a.userlevel[1] == b.userlevel[1];
}

// BitsValid takes part in the comparison, so a level without capabilities but with BitsValid 31
// counts as not empty, while UserLevelHasNoCapabilities looks at the bits alone.
bool UserLevelIsNotEmpty(const TUserLevel& level) {
  return !UserLevelsEqual(level, EmptyUserLevel());
}

TUserLevel UnionUserLevels(const TUserLevel& a, const TUserLevel& b) {
  CheckValid(a);
  CheckValid(b);
  TUserLevel result = EmptyUserLevel();
  result.BitsValid = std::min(a.BitsValid, b.BitsValid);
  for (int word = 0; word < 2; ++word)
    result.userlevel[word] = a.userlevel[word] | b.userlevel[word];
  return result;
}

TUserLevel IntersectUserLevels(const TUserLevel& a, const TUserLevel& b) {
  CheckValid(a);
  CheckValid(b);
  TUserLevel result = EmptyUserLevel();
  result.BitsValid = std::min(a.BitsValid, b.BitsValid);
  for (int word = 0; word < 2; ++word)
    result.userlevel[word] = a.userlevel[word] & b.userlevel[word];
  return result;
}

std::string UserLevelToLegacyText(const TUserLevel& level) {
  CheckValid(level);
  // Bit 31 is masked off so that the number stays within the int range LegacyStrToUserLevel
  // accepts: a word 0 of 0x80000005 is written as "5".
  return std::to_string(level.userlevel[0] & 0x7FFFFFFFu);
}

std::string UserLevelToText(const TUserLevel& level) {
  CheckValid(level);
  // Bytes 0..3 come from word 0 and 4..7 from word 1, lowest first.
  std::uint32_t bytes[8];
  for (int k = 0; k < 8; ++k) bytes[k] = (level.userlevel[k / 4] >> (8 * (k % 4))) & 0xFFu;
  // Starting at 0 writes one byte even for an empty level, because StrToUserLevel needs a count
  // and at least one byte after "v2=". Capabilities 0 and 9 with BitsValid 41 give
  // "v1=513;v2=41,$01,$02".
  int last = 0;
  for (int k = 0; k < 8; ++k)
    if (bytes[k] != 0) last = k;
  std::string text = std::string(kLegacyItem) + "=" + UserLevelToLegacyText(level) + ";" +
                     kStoredItem + "=" + std::to_string(level.BitsValid);
  for (int k = 0; k <= last; ++k) text += "," + HexByte(bytes[k]);
  return text;
}

TUserLevel LegacyStrToUserLevel(const std::string& text, TUserLevelDefault kind) {
  int mask = 0;
  TUserLevel result;
  if (TryNonNegative(text, mask)) {
    result = EmptyUserLevel();
    result.BitsValid = kLegacyBits;
    result.userlevel[0] = static_cast<std::uint32_t>(mask);
  } else {
    result = DefaultUserLevel(kind);
  }
  return result.valid ? UpgradeUserLevel(result) : result;
}

// The stored item wins whenever it has a value: "v1" is read only when "v2" is empty, and a
// malformed "v2" gives the default for kind instead of falling back to "v1". For example,
// "v2=31,$05" yields capabilities 0 and 2 and is then upgraded to BitsValid 41.
TUserLevel StrToUserLevel(const std::string& text, TUserLevelDefault kind) {
  TUserLevel result = DefaultUserLevel(kind);
  if (!text.empty()) {
    TStringList items = SplitItems(text, ';');
    const std::string stored = items.Values(kStoredItem);
    if (stored.empty()) return LegacyStrToUserLevel(items.Values(kLegacyItem), kind);

    TStringList parts = SplitItems(stored, ',');
    int bitsValid = 0;
    if (parts.Count() >= 2 && TryNonNegative(parts[0], bitsValid)) {
      result = EmptyUserLevel();
      // A larger count is lowered to 49, not refused; counts from 41 to 49 pass the upgrade
      // unchanged.
      result.BitsValid = std::min(static_cast<std::uint32_t>(bitsValid), kMaxBitsValid);
      const int byteCount = std::min(parts.Count() - 1, kMaxStoredBytes);
      for (int k = 0; k < byteCount; ++k) {
        int byte = 0;
        if (!TryNonNegative(parts[k + 1], byte) || byte > 255) {
          // One bad byte also drops the bytes already taken, so a partly read set of rights is not
          // returned.
          result = DefaultUserLevel(kind);
          break;
        }
        result.userlevel[k / 4] |= static_cast<std::uint32_t>(byte) << (8 * (k % 4));
      }
    }
  }
  return result.valid ? UpgradeUserLevel(result) : result;
}

// Pairs are applied in table order to the growing result, so splits can chain. With BitsValid 31
// and the pairs 5 to 32, then 32 to 33, a holder of 5 gets both new capabilities; registered the
// other way round, the same holder gets only 32.
TUserLevel UpgradeUserLevel(const TUserLevel& level) {
  if (level.BitsValid >= kDefinedCapabilities) return level;
  TUserLevel result = level;
  for (const TBitSplitPair& pair : BitSplitTable()) {
    // RegisterBitSplit accepts any numbers, so pairs outside 0..63 are skipped before HasBit or
    // SetBit could index past the two words.
    if (pair.NewBit < 0 || pair.NewBit >= 64 || pair.SourceBit < 0 || pair.SourceBit >= 64)
      continue;
    // A NewBit below the level's BitsValid was already defined when the value was made, so its
    // absence is kept as a deliberate denial.
    if (static_cast<std::uint32_t>(pair.NewBit) >= level.BitsValid &&
        HasBit(result, pair.SourceBit))
      SetBit(result, pair.NewBit);
  }
  result.BitsValid = kDefinedCapabilities;
  return result;
}

// Returns a copy, so UpgradeUserLevel walks its own list without the lock while other threads
// register or clear pairs.
std::vector<TBitSplitPair> BitSplitTable() {
  std::lock_guard<std::mutex> guard(BitSplitLock());
  return BitSplitPairs();
}

void RegisterBitSplit(const TBitSplitPair& pair) {
  std::lock_guard<std::mutex> guard(BitSplitLock());
  BitSplitPairs().push_back(pair);
}

void ClearBitSplitTable() {
  std::lock_guard<std::mutex> guard(BitSplitLock());
  BitSplitPairs().clear();
}

}  // namespace halyard

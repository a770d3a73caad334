// Unit spellings: equivalences, SI spellings and unit names.
#include "html/matrix/UUnitManager.h"

#include <array>
#include <string_view>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Compares and rewrites laboratory unit texts by lookups in three constant tables, ignoring case.
// SameUnits searches the equivalence table in both directions, while ConvertToSIUnits and
// GetConversionUnits take the first matching row of their own table and keep the text they looked
// up when none matches. The manager holds no fields of its own, so a result depends on the
// arguments alone. One shared instance is created on demand under a lock.
struct TUnitSpelling {
  std::string_view Name;
  std::string_view Value;
};

// A spelling and its canonical spelling; "X10" stands for both counts.
constexpr std::array<TUnitSpelling, 13> kUnitEquivalences = {{
    {"X10*9/L", "X10*9/L"},
    {"10*9/L", "X10*9/L"},
    {"10^9/L", "X10*9/L"},
    {"X 10^9/L", "X10*9/L"},
    {"X10", "X10*9/L"},
    {"THOUSAND/UL", "X10*9/L"},
    {"X10*12/L", "X10*12/L"},
    {"X 10^12/L", "X10*12/L"},
    {"X10^12/L", "X10*12/L"},
    {"X10", "X10*12/L"},
    {"FL", "FL"},
    {"FEMTOL", "FL"},
    {"FEMTO L", "FL"},
}};

// First match wins: "X10" is 10^9/L.
constexpr std::array<TUnitSpelling, 12> kSIUnitSpellings = {{
    {"X10*9/L", "10^9/L"},
    {"10*9/L", "10^9/L"},
    {"X 10^9/L", "10^9/L"},
    {"X10", "10^9/L"},
    {"THOUSAND/UL", "10^9/L"},
    {"X10*12/L", "10^12/L"},
    {"X 10^12/L", "10^12/L"},
    {"X10^12/L", "10^12/L"},
    {"X10", "10^12/L"},
    {"FL", "fL"},
    {"FEMTOL", "fL"},
    {"FEMTO L", "fL"},
}};

// First match wins: "M" is months.
constexpr std::array<TUnitSpelling, 17> kLabUnitNames = {{
    {"L", "Litres"},
    {"ML", "MilliLitres"},
    {"KG", "Kilograms"},
    {"GM", "Grams"},
    {"GR", "Grains"},
    {"K", "Kelvin"},
    {"C", "Celsius"},
    {"F", "Fahrenheit"},
    {"S", "Seconds"},
    {"HR", "Hours"},
    {"D", "Days"},
    {"DAY", "Days"},
    {"M", "Months"},
    {"Y", "Years"},
    {"M", "Minutes"},
    {"MSEC", "Milliseconds"},
    {"W", "Weeks"},
}};

constexpr std::size_t kLongestConvertedUnits = 64;

template <std::size_t N>
const TUnitSpelling* FindUnitSpelling(const std::array<TUnitSpelling, N>& table,
                                      std::string_view name) {
  for (const TUnitSpelling& line : table)
    if (SameText(line.Name, name)) return &line;
  return nullptr;
}

// Tests name and value together on each row instead of stopping at the first name match, because
// "X10" has two rows: "X10" with "X10*12/L" fails on the fifth row and matches on the tenth.
bool IsUnitPair(std::string_view name, std::string_view value) {
  for (const TUnitSpelling& line : kUnitEquivalences)
    if (SameText(line.Name, name) && SameText(line.Value, value)) return true;
  return false;
}

}  // namespace

bool TUnitManager::SameUnits(const std::string& units1, const std::string& units2) {
  if (SameText(Trim(units1), Trim(units2))) return true;
  // The table runs only from a spelling to its canonical one, so both argument orders are tried.
  return IsUnitPair(units1, units2) || IsUnitPair(units2, units1);
}

std::string TUnitManager::ConvertToSIUnits(const std::string& input) {
  if (input.size() > kLongestConvertedUnits) return input;
  const TUnitSpelling* line = FindUnitSpelling(kSIUnitSpellings, input);
  return line ? std::string(line->Value) : input;
}

void TUnitManager::GetConversionUnits(const std::string& specifiedUnits, std::string& value1,
                                      std::string& value2) {
  // Neither output may be the same string as the input, which is read again after value1 is
  // written.
  value1 = UpperCase(Trim(TextBeforeChar('/', specifiedUnits)));
  value2 = UpperCase(Trim(TextAfterChar('/', specifiedUnits)));
  // Texts over the limit are still split and upper-cased; only the expansion to unit names is
  // skipped.
  if (specifiedUnits.size() > kLongestConvertedUnits) return;
  for (std::string* value : {&value1, &value2}) {
    if (value->empty()) continue;
    if (const TUnitSpelling* line = FindUnitSpelling(kLabUnitNames, *value))
      *value = std::string(line->Value);
  }
}

TRef<IUnitManager> UnitManager() {
  static TebCreationLock lock;
  static TRef<IUnitManager> shared;
  // Held through the check, the creation and the copy of the reference, so simultaneous first
  // calls cannot create two managers.
  TCreationLockGuard guard(lock);
  if (!shared) shared = MakeRef<TUnitManager>();
  return shared;
}

}  // namespace halyard

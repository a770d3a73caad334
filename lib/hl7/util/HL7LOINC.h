// The fixed LOINC codes that label header and text observations by index, and the test that
// recognises them.
#pragma once

#include <string>

namespace halyard {

// Index 1 gives "8251-1", 2 "8262-8" ... 39 "15430-2"; every other index gives "15431-0".
std::string LOINCCodeByIndex(int index);

// The number before the first "-" of a LOINC code (the whole code when it has none) lies in
// 8251..8270 or 15412..15431, the codes of the index observations; false when it is no number.
bool IsLOINCIndexCode(const std::string& code);

}  // namespace halyard

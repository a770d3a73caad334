// Australian national healthcare identifiers: IHI, HPI-I, HPI-O, the combined HPI-I@HPI-O form and
// the HPI-O object identifier. None of them allows blanks or other separators.
#pragma once

#include <string_view>

namespace halyard {

inline constexpr std::string_view kIHIPrefix = "800360";
inline constexpr std::string_view kHPIIPrefix = "800361";
inline constexpr std::string_view kHPIOPrefix = "800362";

// 16 digits passing the Luhn check.
bool IsValidLuhn16(std::string_view text);
bool IsValidIHI(std::string_view text);
bool IsValidHPII(std::string_view text);
bool IsValidHPIO(std::string_view text);
// "<HPI-I>@<HPI-O>", 33 characters.
bool IsValidHPIIAtHPIO(std::string_view text);
// "1.2.36.1.2001.1003.0." followed by a Luhn-valid 16-digit number (of any prefix).
bool IsValidHPIOOID(std::string_view text);

}  // namespace halyard

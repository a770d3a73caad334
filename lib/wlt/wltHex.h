// Hexadecimal numbers of the transport library (HTTP chunk sizes, diagnostics).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// Exactly eight upper-case hexadecimal digits, most significant first; a negative value gives
// its two's-complement digits (-1 gives "FFFFFFFF").
std::string IntToHex8(std::int32_t value);

// The value of the hexadecimal digits at the start of the text; the first other character ends
// the number, and a text without a leading digit gives 0. A value that does not fit in 32 bits
// saturates at 0xFFFFFFFF (returned as -1) instead of dropping its leading digits.
std::int32_t HexToInt(std::string_view text);

}  // namespace halyard

// Telephone numbers made ready for the dial links of the person pages: the national form of an
// Australian number written with its country code.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Only "0" to "9", "#" and "*" kept; twelve characters starting "610" lose that trunk zero,
// then a leading "61" becomes "0". "+61 (07) 3333 4444" and "61 7 3333 4444" both dial
// "0733334444".
std::string LocalDialNumber(std::string_view number);

}  // namespace halyard

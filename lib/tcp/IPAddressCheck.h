// Checks of dotted IPv4 address texts, as the mail route's relay and DNS server settings take
// them: four decimal pieces from 0 to 255, without leading zeros.
#pragma once

#include <string>

namespace halyard {

// Raises EInvalidIPAddress with the text that says what is wrong with `text`.
void CheckIPAddress(const std::string& text);
// True when CheckIPAddress raises nothing.
bool IsValidIPAddress(const std::string& text);

}  // namespace halyard

// Australian mobile numbers as patients type them: the digits a number is stored as, whether a
// text is a mobile number, and the subscriber part after its prefix. The patient frames, order
// entry and the prescription writer share these rules.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Blanks, "(0", "(" and ")" removed; a twelve-character "6104…" loses the zero after "61";
// then only the digits are kept. "(04) 1234 5678" gives "412345678".
std::string NormaliseMobileNumber(std::string_view text);
// True when the whole text is "4" or "04" (optionally after "61" or "+61", the prefix
// optionally in brackets) and eight digits grouped 2-2-1-3 or 2-3-3 with optional blanks or
// hyphens. An empty text is none.
bool IsAustralianMobileNumber(std::string_view text);
// The text after "6104", "614", "04" or "4" (the first that begins it); "" for any other text.
std::string MobileNumberSubscriberPart(std::string_view text);

}  // namespace halyard

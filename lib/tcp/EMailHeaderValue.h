// Mail header values and envelope addresses must stay on their own line: a CR, LF or NUL in one
// would let the value start a header or an SMTP command of its own.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// True when `value` holds no CR, LF or NUL.
bool IsSafeEMailHeaderValue(std::string_view value);
// The message for a refused value: "Invalid e-mail header value: %s" with the value, its CR, LF
// and NUL shown as "\r", "\n" and "\0" so that the message itself stays one line.
std::string InvalidEMailHeaderText(std::string_view value);
// Raises EInvalidEMailHeader with that message when `value` is not safe.
void CheckEMailHeaderValue(std::string_view value);

}  // namespace halyard

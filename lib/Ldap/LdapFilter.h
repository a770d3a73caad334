// Assertion values of LDAP search filters (RFC 4515): every text from a caller or a user goes
// through LdapEscapeFilterValue before it is put into a filter, so it is matched literally.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// `value` with "*", "(", ")", "\" and NUL written as "\2a", "\28", "\29", "\5c" and "\00"; every
// other byte is kept.
std::string LdapEscapeFilterValue(std::string_view value);

// Reads an escaped assertion value back into `value`. False when the text holds an unescaped "*",
// "(", ")" or NUL, or a "\" not followed by two hexadecimal digits; `value` is then unspecified.
bool LdapUnescapeFilterValue(std::string_view text, std::string& value);

}  // namespace halyard

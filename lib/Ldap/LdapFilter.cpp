/*
 * Escapes and unescapes assertion values in two mirrored passes over the bytes.
 */
#include "Ldap/LdapFilter.h"

#include "core/CharClass.h"

namespace halyard {

std::string LdapEscapeFilterValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
      const auto byte = static_cast<unsigned char>(c);
      out += '\\';
      out += HexDigit(byte >> 4, THexCase::Lower);
      out += HexDigit(byte, THexCase::Lower);
    } else {
      out += c;
    }
  }
  return out;
}

bool LdapUnescapeFilterValue(std::string_view text, std::string& value) {
  value.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // These bytes have a meaning of their own in a filter, so a literal one must arrive as an
    // escape.
    if (c == '*' || c == '(' || c == ')' || c == '\0') return false;
    if (c != '\\') {
      value += c;
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    // For "\2a" the digits are 2 and 10, giving 2 * 16 + 10 = 42, the code of "*".
    value += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

}  // namespace halyard

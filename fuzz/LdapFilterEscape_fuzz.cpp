// Any text escaped for a search filter is one assertion value: no byte of it can end the
// assertion or add a wildcard, and it reads back as the text itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Ldap/LdapFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string escaped = LdapEscapeFilterValue(text);
  for (char c : escaped) {
    if (c == '*' || c == '(' || c == ')' || c == '\0') __builtin_trap();
  }
  std::string back;
  if (!LdapUnescapeFilterValue(escaped, back) || back != text) __builtin_trap();
  // The raw text, read as an escaped value, is refused or gives a text that escapes back to a
  // value without the special bytes.
  if (LdapUnescapeFilterValue(text, back)) {
    std::string again;
    if (!LdapUnescapeFilterValue(LdapEscapeFilterValue(back), again) || again != back) {
      __builtin_trap();
    }
  }
  return 0;
}

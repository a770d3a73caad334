// Assertion values of search filters: escaped for every special byte and read back unchanged.
#include "Ldap/LdapFilter.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

// Two tables drive the escaping and unescaping of filter values: the first takes each value
// through both directions, the second gives the reader text it must refuse. ASSERT_TRUE ends the
// test before a value that was not read is compared.
TEST(LdapFilter, EscapesTheSpecialBytesAndReadsThemBack) {
  struct Case {
    std::string Value;
    std::string Escaped;
  } cases[] = {
      {"Smith", "Smith"},
      {"*)(cn=*", "\\2a\\29\\28cn=\\2a"},
      {"a\\b", "a\\5cb"},
      {std::string("nul\0byte", 8), "nul\\00byte"},
      {"", ""},
      {"O'Brien Zoë", "O'Brien Zoë"},
      {"\\2a", "\\5c2a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Escaped);
    EXPECT_EQ(LdapEscapeFilterValue(c.Value), c.Escaped);
    std::string back;
    ASSERT_TRUE(LdapUnescapeFilterValue(c.Escaped, back));
    EXPECT_EQ(back, c.Value);
  }
}

TEST(LdapFilter, RefusesValuesThatWouldEndOrWidenTheAssertion) {
  // A backslash needs two hex digits after it, so "\", "\2" and "\zz" fail. The explicit length
  // keeps the raw NUL in the last string.
  for (const std::string& text : std::vector<std::string>{"a*", "(", "x)", "\\", "\\2", "\\zz", std::string("a\0", 2)}) {
    SCOPED_TRACE(text);
    std::string value;
    EXPECT_FALSE(LdapUnescapeFilterValue(text, value));
  }
}

}  // namespace
}  // namespace halyard

// Reading named values from the version block of a server's universal identifier.
#include "hl7/types/HL7ServerVersionInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "collections/HDValue.h"
#include "core/Exception.h"

namespace halyard {
namespace {

std::string ValueFor(const std::string& universalID, const std::string& name) {
  return GetServerVersionInfoValue(MakeRef<TDefaultHD>("QDSERVER", universalID, "L"), name, "-2");
}

TEST(HL7ServerVersionInfo, ReadsTheNamedValueOrGivesTheDefault) {
  struct Case {
    const char* universalID;
    const char* name;
    const char* expected;
  } cases[] = {
      {"1.2.36.9{DBV=52}", "DBV", "52"},
      {"1.2.36.9{DBV=52}", "dbv", "52"},
      {"1.2.36.9{DBV=52}", "BUILD", "-2"},
      {"1.2.36.9{DBV=52}", "", "-2"},
      {"{BUILD=7;DBV=52;OS=linux}", "OS", "linux"},
      {"x{DBV=52;dbv=60}", "DBV", "52"},          // the first of the same name
      {"x{DBV;DBV=53}", "DBV", "53"},             // a line without "=" names nothing
      {"x{DBV=}", "DBV", ""},                     // empty, not the default
      {"x{DBV=a=b}", "DBV", "a=b"},               // split at the first "="
      {"x{ DBV = 52 }", " DBV ", " 52 "},         // nothing trimmed
      {"x{ DBV=52}", "DBV", "-2"},
      {"x{;;DBV=52;}", "DBV", "52"},
      {"a{b{DBV=52}", "b{DBV", "52"},             // the block starts at the first "{"
      {"x{N=\xC3\xA9}", "n", "\xC3\xA9"},
      // Shapes without a readable block.
      {"", "DBV", "-2"},
      {"1.2.36.9", "DBV", "-2"},
      {"1.2.36.9{DBV=52", "DBV", "-2"},
      {"1.2.36.9{DBV=52}x", "DBV", "-2"},
      {"1.2.36.9{DBV=52} ", "DBV", "-2"},
      {"DBV=52}", "DBV", "-2"},
      {"}", "DBV", "-2"},
      {"{}", "DBV", "-2"},
      {"{}", "", "-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.universalID) + " / " + c.name);
    EXPECT_EQ(ValueFor(c.universalID, c.name), c.expected);
  }
}

TEST(HL7ServerVersionInfo, ReadsOnlyTheUniversalID) {
  auto hd = MakeRef<TDefaultHD>("x{DBV=1}", "", "y{DBV=2}");
  EXPECT_EQ(GetServerVersionInfoValue(hd, "DBV", "-2"), "-2");
}

TEST(HL7ServerVersionInfo, RefusesANullHD) {
  EXPECT_THROW(GetServerVersionInfoValue(nullptr, "DBV", "-2"), EAssertionFailed);
}

}  // namespace
}  // namespace halyard

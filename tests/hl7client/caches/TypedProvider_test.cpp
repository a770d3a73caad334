// Text typed into a provider field: a provider number alone, a provider in HL7 form, or neither.
#include "hl7client/caches/TypedProvider.h"

#include <gtest/gtest.h>

#include "hl7client/HL7ClientFixture.h"

namespace halyard {
namespace {

using TypedProviderTest = THL7ClientTest;

// A provider number to look up is letters and digits alone, with a digit; names, providers in
// HL7 form and anything else are not.
TEST_F(TypedProviderTest, ANumberIsLettersAndDigitsAlone) {
  const struct {
    const char* Typed;
    const char* Number;
  } cases[] = {
      {"0412345B", "0412345B"}, {" 0412345B\t", "0412345B"}, {"0400000X", "0400000X"},
      {"0412345b", "0412345b"}, {"2233445", "2233445"},     {"Specialist", ""},
      {"Sam 0412345B", ""},     {"0412345B^Specialist", ""}, {"0412-345B", ""},
      {"", ""},                 {"   ", ""},                 {"04123\xc3\xa9", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedProviderNumber(c.Typed), c.Number) << c.Typed;
}

// HL7 form names a provider only with an ID and a family name; the number alone or a name alone
// does not.
TEST_F(TypedProviderTest, HL7FormNamesAProviderWithItsIDAndFamilyName) {
  const struct {
    const char* Typed;
    const char* Family;  // "" when it names none
  } cases[] = {
      {"0498765C^Other^Olga", "Other"}, {"  0498765C^Other ", "Other"}, {"0498765C", ""},
      {"^Other^Olga", ""},              {"Specialist", ""},            {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    const TRef<IHL7XCN> provider = ProviderInHL7Form(c.Typed);
    ASSERT_EQ(static_cast<bool>(provider), *c.Family != '\0');
    if (provider) {
      EXPECT_EQ(provider->GetFamilyName(), c.Family);
    }
  }
}

}  // namespace
}  // namespace halyard

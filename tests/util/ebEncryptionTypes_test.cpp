// Encipherment kinds to and from their display names.
#include "util/ebEncryptionTypes.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

TEST(EncryptionTypes, ReadsDisplayNamesWithOrWithoutThePrefix) {
  struct Case {
    const char* text;
    TEncryptionType expected;
  };
  const Case cases[] = {
      {"None", etNone},      {"none", etNone},       {"etNone", etNone},     {"PKI", etPKI},
      {"etpki", etPKI},      {"GNUPG", etGNUPG},     {"etgnupg", etGNUPG},   {"pki ca", etPKICA},
      {"etPKI CA", etPKICA}, {"etPKICA", etUnknown}, {"Unknown", etUnknown}, {"Other", etUnknown},
      {"", etUnknown},       {" PKI", etUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToEncryptionType(c.text), c.expected);
  }
}

TEST(EncryptionTypes, WritesDisplayNames) {
  struct Case {
    TEncryptionType value;
    const char* expected;
  };
  const Case cases[] = {{etNone, "None"},    {etPKI, "PKI"},
                        {etGNUPG, "GNUPG"},  {etUnknown, "Unknown"},
                        {etPKICA, "PKI CA"}, {static_cast<TEncryptionType>(9), "Unknown"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(EncryptionTypeToStr(c.value), c.expected);
    if (c.value <= etPKICA) {
      EXPECT_EQ(StrToEncryptionType(EncryptionTypeToStr(c.value)), c.value);
    }
  }
  EXPECT_EQ(EncryptionTypeSet(etPKI) | EncryptionTypeSet(etPKICA), 0x12);
}

}  // namespace
}  // namespace halyard

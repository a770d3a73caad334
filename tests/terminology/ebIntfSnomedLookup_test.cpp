#include "terminology/ebIntfSnomedLookup.h"

#include <gtest/gtest.h>

#include <string>

#include "TerminologyTestSupport.h"
#include "core/ebRegistrar.h"
#include "support/TestHelpers.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebSMObjects.h"
#include "util/UtilExceptions.h"

namespace halyard {

class SnomedLookupTest : public TTerminologyServerTest {
 protected:
  void SetUp() override {
    TTerminologyServerTest::SetUp();
    RegisterTerminology();
  }
  void TearDown() override {
    UnregisterTerminology();
    ReleaseSMCache();
    TTerminologyServerTest::TearDown();
  }
};

TEST_F(SnomedLookupTest, TheRegistrarsEntryAnswers) {
  // The registrar upper-cases the mode, and keeps the one instance it made.
  TRef<IebIntfSnomedLookup> lookup = Supports<IebIntfSnomedLookup>(
      halyard::Registrar().CreateObject("IebIntfSnomedLookup", "ANy", true));
  ASSERT_TRUE(lookup);
  EXPECT_EQ(Supports<IebIntfSnomedLookup>(
                halyard::Registrar().CreateObject("IebIntfSnomedLookup", "ANY", true))
                .get(),
            lookup.get());
  EXPECT_EQ(lookup->LookupDisplayName("22298006"), "Test heart muscle infarction");
  ExpectRaises<EHL7FailedMethod>([&] { lookup->LookupDisplayName("99999997"); },
                                 "SNomed ID 99999997 not found");

  struct Case {
    const char* a;
    const char* b;
    bool child;
  } cases[] = {
      {"22298006", "22298006", true},
      {"90006008", "22298006", true},
      {"22298006", "90006008", false},
      {"90006008", "404684003", true},
      {"90006008:363698007=90001003", "90006008", true},
      {"12345", "22298006", false},
      {"90006008", "not an expression", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(lookup->IsConceptAChildOfConceptB(c.a, c.b), c.child);
  }
}

TEST_F(SnomedLookupTest, TheDisplayNameAsARuleValue) {
  TRef<IOCLAny> name = LookupSnomedDisplayName("22298006");
  ASSERT_TRUE(name);
  EXPECT_FALSE(name->unDefined());
  EXPECT_EQ(name->GetasString(), "Test heart muscle infarction");

  TRef<IOCLAny> unknown = LookupSnomedDisplayName("99999997");
  EXPECT_TRUE(unknown->unDefined());
  EXPECT_EQ(unknown->GetExceptionMessage(), "EHL7FailedMethod: SNomed ID 99999997 not found");

  UnregisterTerminology();
  TRef<IOCLAny> none = LookupSnomedDisplayName("22298006");
  EXPECT_TRUE(none->unDefined());
  EXPECT_EQ(none->GetExceptionMessage(), "no snomed lookup available");
  RegisterTerminology();
}

TEST_F(SnomedLookupTest, UnregisteringRemovesTheEntry) {
  UnregisterTerminology();
  EXPECT_FALSE(halyard::Registrar().HaveObject("IebIntfSnomedLookup", "ANY"));
  RegisterTerminology();
  EXPECT_TRUE(halyard::Registrar().HaveObject("IebIntfSnomedLookup", "ANY"));
}

}  // namespace halyard

/*
 * Tests how SNOMED names and parentage are looked up through the registrar entry that
 * RegisterTerminology adds, with the fake terminology server giving the answers. The rule
 * language's display names are checked over the same entry, with and without it. A test that
 * unregisters must register again before it ends, so that TearDown finds the entry it removes.
 */
#include "terminology/ebIntfSnomedLookup.h"

#include <gtest/gtest.h>

#include <string>

#include "TerminologyTestSupport.h"
#include "core/ebRegistrar.h"
#include "iso21090/iso_21090_datatypesImpl.h"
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
    // Dropped with each test, so that concepts fetched in one are not held over into the next.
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

  // A concept counts as a child of itself, and a refined expression as a child of the concept it
  // refines. The code 12345 and a text that is no expression give false, whereas LookupDisplayName
  // raises for an unknown code.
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

// The rule language's display names come through the registrar's entry: the concept's name, or
// the code itself when the concept is unknown or there is no look-up.
TEST_F(SnomedLookupTest, TheDisplayNameAsARuleValue) {
  EXPECT_EQ(LookupSnomedDisplayName("22298006")->GetasString(), "Test heart muscle infarction");
  EXPECT_EQ(LookupSnomedDisplayName("99999997")->GetasString(), "99999997");
  TRef<TCD> coded = TCD::CreateFromSNOMED_CT(OCLNewString("22298006"));
  ASSERT_TRUE(coded->GetdisplayName());
  EXPECT_EQ(coded->GetdisplayName()->Getvalue()->GetasString(), "Test heart muscle infarction");
  // As text, the coded value gives its display name and not its code.
  EXPECT_EQ(coded->GetasString(), "Test heart muscle infarction");

  UnregisterTerminology();
  // The same code had a name a moment ago; without the entry the code itself comes back, and no
  // error is raised.
  EXPECT_EQ(LookupSnomedDisplayName("22298006")->GetasString(), "22298006");
  RegisterTerminology();
}

TEST_F(SnomedLookupTest, UnregisteringRemovesTheEntry) {
  UnregisterTerminology();
  EXPECT_FALSE(halyard::Registrar().HaveObject("IebIntfSnomedLookup", "ANY"));
  RegisterTerminology();
  EXPECT_TRUE(halyard::Registrar().HaveObject("IebIntfSnomedLookup", "ANY"));
}

}  // namespace halyard

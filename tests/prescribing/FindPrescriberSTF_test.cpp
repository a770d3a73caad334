// The prescribing user's staff record, found in the provider cache by the user's UPIN.
#include <gtest/gtest.h>

#include "hl7/model/HL7ComboBase.h"
#include "medication/MedicationTestSupport.h"
#include "prescribing/UMedicationUtils.h"

namespace halyard {
namespace {

class FindPrescriberSTFTest : public TMedicationTest {
 protected:
  void Provide(const std::string& upin, const std::string& stfText) {
    // Stored under the UPIN alone; a UPIN never provided stands for a user missing from the cache.
    Registrar->FProviders[upin] = THL7ComboBase::SegmentFromString("STF", stfText);
  }
};

TEST_F(FindPrescriberSTFTest, OnlyARecordWithAPrescriberNumberIsTaken) {
  // Both records carry a UPIN, but only this one has a second identifier, after the `~`, of type
  // PRES. That one decides whether the record is taken.
  Provide("0123456A", "STF||0123456A^^^AUSHICPR^UPIN~998877^^^AUSHIC^PRES|Smith^Ann");
  Provide("0765432B", "STF||0765432B^^^AUSHICPR^UPIN|Jones^Bob");
  struct Case {
    const char* upin;
    bool found;
    const char* logged;
  };
  const Case cases[] = {
      {"0123456A", true, nullptr},
      {"0765432B", false,
       "STF located for UPIN \"0765432B\" did not contain prescriber no - Given Name: Bob "
       "Family Name: Jones\""},
      {"0000000X", false, "Unable to locate STF for UPIN \"0000000X\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upin);
    // Cleared for each case so that the count of one message below is not disturbed by earlier
    // cases.
    Log->Clear();
    TRef<ISTF> stf;
    EXPECT_EQ(FindPrescriberSTF(c.upin, nullptr, stf), c.found);
    // The record of Jones is located yet not handed out: on false the reference stays empty.
    EXPECT_EQ(static_cast<bool>(stf), c.found);
    if (c.found) {
      EXPECT_EQ(stf->GetStaff_Name()->GetFamilyName(), "Smith");
      EXPECT_TRUE(Log->CallsWith(4, "UPIN").empty());
    } else {
      const auto calls = Log->CallsWith(4, c.logged);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].Message, c.logged);
    }
  }
  // One query for each call, in order, so neither a miss nor an unusable record leads to a second
  // attempt.
  EXPECT_EQ(Registrar->FProviderQueries,
            (std::vector<std::string>{"0123456A/UPIN", "0765432B/UPIN", "0000000X/UPIN"}));
}

}  // namespace
}  // namespace halyard

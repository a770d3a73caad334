// The cumulative display options: their defaults, options held by reference, empty values.
#include "html/matrix/UCumulativeSpecification.h"

#include <gtest/gtest.h>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"

namespace halyard {
namespace {

// A fresh specification holds a cumulative code list that is present but empty, while the
// universal service IDs and the patient identifier type start as null, so a reader of those two
// has to test for null first.
TEST(CumulativeSpecification, Defaults) {
  TRef<ICumulativeSpecification> spec = MakeRef<TCumulativeSpecification>();
  EXPECT_TRUE(spec->GetAddTestTitleLine301());
  EXPECT_EQ(spec->GetAggregationMode(), TAggregationMode::amNone);
  // ASSERT rather than EXPECT: a null list must end the test here, because the next line
  // dereferences it.
  ASSERT_TRUE(spec->GetCumulativeCodes());
  EXPECT_EQ(spec->GetCumulativeCodes()->GetCount(), 0);
  EXPECT_TRUE(spec->GetUseBlueColourForCumulativeMatrixHeadings());
  EXPECT_EQ(spec->GetDateLineFormat(), TDateLineFormat::dlfDoubleLine);
  EXPECT_EQ(spec->GetEndDate(), "");
  EXPECT_EQ(spec->GetStartDate(), "");
  EXPECT_EQ(spec->GetNumberOfResults(), 3);
  EXPECT_EQ(spec->GetMaxRowWidth(), 0);
  EXPECT_EQ(spec->GetServerName(), "DEFAULT");
  EXPECT_EQ(spec->GetDisplayOrder(), TDisplayOrder::doDateDescending);
  EXPECT_FALSE(spec->GetHideRefRange());
  EXPECT_FALSE(spec->GetHideUnits());
  EXPECT_FALSE(spec->GetIncLabNum());
  EXPECT_FALSE(spec->GetUniversalServiceIDsForCumulative());
  EXPECT_FALSE(spec->GetMatchingPatientIdentifierCXType());
  EXPECT_TRUE(spec->GetUseTextForCodesFromLOINCManager());
  EXPECT_FALSE(spec->GetRemoveExtraBlankLines());
  EXPECT_EQ(spec->GetRenderFTStrategy(), TRenderFTStrategy::ftDefault);
  EXPECT_EQ(spec->GetMaximumFTLength(), 80);
}

class CumulativeSpecificationLists : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so that RegisterHL7 works on the state the base class prepares
    // for each test.
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

TEST_F(CumulativeSpecificationLists, HeldByReference) {
  TRef<ICumulativeSpecification> first = MakeRef<TCumulativeSpecification>();
  TRef<ICumulativeSpecification> second = MakeRef<TCumulativeSpecification>();
  // Each specification makes its own default list. With one shared list, codes added for one
  // report would turn up in another.
  EXPECT_NE(first->GetCumulativeCodes(), second->GetCumulativeCodes());

  TRef<IHL7CEList> codes(MakeRef<TCEDecoder>("GLU^Glucose^LN").get());
  first->SetCumulativeCodes(codes);
  EXPECT_EQ(first->GetCumulativeCodes(), codes);
  // A change of the list after it was written changes the option.
  codes->Add(TRef<IHL7CE>(MakeRef<TDefaultCE>("NA", "Sodium", "LN", "", "", "")));
  // One entry decoded from the string plus the one added gives 2. The second specification still
  // has 0, as its list is a different object.
  EXPECT_EQ(first->GetCumulativeCodes()->GetCount(), 2);
  EXPECT_EQ(second->GetCumulativeCodes()->GetCount(), 0);

  // Null is accepted and handed back as null. It does not bring back the empty default list, so
  // the code list can be null after a write.
  first->SetCumulativeCodes(nullptr);
  first->SetMatchingPatientIdentifierCXType(nullptr);
  EXPECT_FALSE(first->GetCumulativeCodes());
  EXPECT_FALSE(first->GetMatchingPatientIdentifierCXType());
}

}  // namespace
}  // namespace halyard

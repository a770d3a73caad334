/*
 * Builds archetype items from a bare OBX segment, for results that have no archetype behind them,
 * and checks what such an item answers. The segment's value type selects the constraint, and its
 * observation identifier serves wherever a term would be looked up. Lookups that need a real
 * archetype, such as ordinals and terminology queries, report failure.
 */
#include "archetype/ArchetypeNullItem.h"

#include <gtest/gtest.h>

#include <string>

#include "archetype/ArchetypeConstraints.h"
#include "archetype/RegisterArchetype.h"
#include "core/Exception.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

// Both interfaces are views of one segment object, so text set through the first is read through
// the second. The fields begin at OBX-1.
TRef<IOBX> NullItemSegment(const std::string& fields) {
  TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
  Supports<IHL7Segment>(segment)->SetSegmentString("OBX|" + fields);
  return Supports<IOBX>(segment);
}

class ArchetypeNullItem : public ::testing::Test {
 protected:
  void SetUp() override { RegisterArchetype(); }
};

TEST_F(ArchetypeNullItem, TheValueTypeChoosesTheConstraint) {
  // NM and SN both give a quantity, and an empty value type gives the same open match as the text
  // types.
  const struct {
    const char* valueType;
    TcADLMatchType matchType;
  } cases[] = {{"NM", TcADLMatchType::mtQuantity},       {"SN", TcADLMatchType::mtQuantity},
               {"CE", TcADLMatchType::mtReferenceSection}, {"ST", TcADLMatchType::mtAny},
               {"FT", TcADLMatchType::mtAny},             {"TX", TcADLMatchType::mtAny},
               {"", TcADLMatchType::mtAny}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.valueType);
    auto item = TNullArchetypedItem::CreateForOBX(
        NullItemSegment(std::string("1|") + entry.valueType + "|2345-7^Glucose^LN||5.4|mmol/L"));
    ASSERT_TRUE(item->DomainDataType());
    EXPECT_EQ(item->DomainDataType()->ADLDataType(), entry.matchType);
    EXPECT_EQ(item->ADLMatchType(), entry.matchType);
    EXPECT_TRUE(item->isLeaf());
    EXPECT_EQ(item->ArchetypeID(), "");
    EXPECT_EQ(item->DeReference(), item.get());
  }
}

TEST_F(ArchetypeNullItem, TheObservationIdentifierStandsInForTheTerms) {
  auto item = TNullArchetypedItem::CreateForOBX(NullItemSegment("1|NM|2345-7^Glucose^LN^GLU^Glucose local^L||5.4|mmol/L|3.0-7.8"));
  EXPECT_TRUE(item->HasReferenceRange());
  EXPECT_EQ(item->TermDisplayString(), "Glucose");

  // All three expansions must fill the coded element alike. The coding system asked for makes no
  // difference: a request for SNOMED-CT still yields the segment's own LN code.
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
    const bool expanded = form == 0   ? item->ExpandTermBinding(ce, "SNOMED-CT")
                          : form == 1 ? item->ExpandTermBindingPathology(ce, "")
                                      : item->ExpandTermDefinition(ce);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(ce->GetIdentifier(), "2345-7");
    EXPECT_EQ(ce->GetText(), "Glucose");
    EXPECT_EQ(ce->GetNameOfCodingSystem(), "LN");
    EXPECT_EQ(ce->GetAlternateIdentifier(), "GLU");
    EXPECT_EQ(ce->GetNameOfAlternateCodingSystem(), "L");
  }

  TRef<IHL7CE> untouched = MakeRef<TDefaultCE>();
  EXPECT_FALSE(item->ExpandTermBindingOrdinal("at0001", untouched, 1, "LN"));
  EXPECT_FALSE(item->ExpandTermDefinitionForOrdinal("at0001", untouched));
  EXPECT_EQ(untouched->GetIdentifier(), "");
  // Starts non-empty to show that a failed extraction clears the text, whereas the failed ordinal
  // calls above leave their target as it was.
  std::string query = "left over";
  EXPECT_FALSE(item->ExtractTerminologyQuery("ac0001", "SNOMED-CT", query));
  EXPECT_EQ(query, "");

  // This segment stops at OBX-5. The range of the first item came from OBX-7.
  auto withoutRange = TNullArchetypedItem::CreateForOBX(NullItemSegment("1|ST|X^Note^L||text"));
  EXPECT_FALSE(withoutRange->HasReferenceRange());
}

TEST_F(ArchetypeNullItem, ASegmentIsRequired) {
  EXPECT_THROW(TNullArchetypedItem::CreateForOBX(nullptr), EAssertionFailed);
}

}  // namespace
}  // namespace halyard

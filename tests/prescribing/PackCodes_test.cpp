// Catalogue packs as the coded elements that name them in prescription orders, and back.
#include <gtest/gtest.h>

#include <string>

#include "hl7/types/HL7Contrns.h"
#include "medication/URxLookups.h"
#include "medication/URxPack.h"
#include "prescribing/UMedicationUtils.h"

namespace halyard {
namespace {

struct Mapping {
  const char* type;
  const char* subType;
  const char* value;
};

// Builds a pack from its term type and code mappings. The default drug source 2 is the one that
// the tests below see named MIMS.
TRef<TRxPack> PackWith(const char* termType, std::initializer_list<Mapping> mappings,
                       int drugSource = 2) {
  auto pack = MakeRef<TRxPack>();
  pack->SetTermType(termType);
  pack->SetDescription("Widgetol 5 mg tablet, 30");
  pack->SetDrugSourceID(drugSource);
  for (const Mapping& m : mappings) {
    pack->GetMappings()->Add(
        TRef<IRxCodeMappingItem>(MakeRef<TRxCodeMappingItem>(0, 0, m.type, m.subType, m.value)));
  }
  return pack;
}

TEST(PackCodes, PackToConceptChoosesTheAlternateCode) {
  struct Case {
    const char* name;
    TRef<TRxPack> pack;
    const char* altIdentifier;
    const char* altText;
    const char* altCodingSystem;
  };
  // The AMT code wins over PBS only if its kind fits the term type: TPP for TPUU, MPP for MPUU. A
  // TPUU with an AMT MPP therefore falls back to PBS code 55. For SNOMED CT, MPUU takes the
  // substance and TPUU the product.
  const Case cases[] = {
      {"TPUU with an AMT TPP", PackWith("TPUU", {{"PK", "", "77"}, {"AMT", "TPP", "9001"},
                                                  {"PBS", "", "1234K"}}),
       "9001", "TPP", "AMT"},
      {"MPUU with an AMT MPP", PackWith("MPUU", {{"PK", "", "77"}, {"AMT", "MPP", "9002"}}),
       "9002", "MPP", "AMT"},
      {"MPP with only a PBS code", PackWith("MPP", {{"PK", "", "77"}, {"PBS", "", "1234K"}}),
       "1234K", "", "PBS"},
      {"TPUU whose AMT code is another kind",
       PackWith("TPUU", {{"PK", "", "77"}, {"AMT", "MPP", "9002"}, {"PBS", "", "55"}}), "55", "",
       "PBS"},
      {"MPUU with a SNOMED CT substance",
       PackWith("MPUU", {{"PK", "", "77"}, {"SNOMED-CT", "Substance", "3001"},
                         {"SNOMED-CT", "Product", "3002"}}),
       "3001", "", "SCT"},
      {"TPUU with a SNOMED CT product",
       PackWith("TPUU", {{"PK", "", "77"}, {"SNOMED-CT", "Substance", "3001"},
                         {"SNOMED-CT", "Product", "3002"}}),
       "3002", "", "SCT"},
      {"term type in lower case is no unit of use",
       PackWith("tpuu", {{"PK", "", "77"}, {"AMT", "TPP", "9001"}, {"SNOMED-CT", "Product", "3"}}),
       "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IHL7CE> ce = PackToConcept(c.pack);
    // The PK mapping supplies the main identifier in every case; only the alternate fields vary.
    EXPECT_EQ(ce->GetIdentifier(), "77");
    EXPECT_EQ(ce->GetText(), c.pack->ProductPackName());
    EXPECT_EQ(ce->GetNameOfCodingSystem(), "MIMS");
    EXPECT_EQ(ce->GetAlternateIdentifier(), c.altIdentifier);
    EXPECT_EQ(ce->GetAlternateText(), c.altText);
    EXPECT_EQ(ce->GetNameOfAlternateCodingSystem(), c.altCodingSystem);
  }
  // Source 9 gives an empty coding system name instead of an error.
  EXPECT_EQ(PackToConcept(PackWith("MPP", {}, 9))->GetNameOfCodingSystem(), "")
      << "a drug source outside the table has no name";
}

TEST(PackCodes, GiveCodeRoundTrip) {
  TRef<TRxPack> pack = PackWith("MPP", {{"PK", "", "4242"}}, 4);
  TRef<IHL7CE> give = PackToGiveCode(pack);
  EXPECT_EQ(give->GetIdentifier(), "4242");
  EXPECT_EQ(give->GetText(), "Widgetol 5 mg tablet, 30");
  EXPECT_EQ(give->GetNameOfCodingSystem(), "PBS");
  // Here the alternate identifier carries the term type, not a second code as in PackToConcept.
  // That is how the pack rebuilt below gets its term type back.
  EXPECT_EQ(give->GetAlternateIdentifier(), "MPP");
  EXPECT_EQ(give->GetAlternateText(), "") << "no generics, no alternate text";

  auto rebuilt = MakeRef<TRxPack>();
  FillPackFromGiveCode(give, rebuilt);
  EXPECT_EQ(rebuilt->SourcePrimaryKey(), "4242");
  EXPECT_EQ(rebuilt->GetDescription(), "Widgetol 5 mg tablet, 30");
  // Only the name PBS travels in the element; it is turned back into source number 4, so both
  // directions must use the same table.
  EXPECT_EQ(rebuilt->GetDrugSourceID(), 4);
  EXPECT_EQ(rebuilt->GetTermType(), "MPP");
  EXPECT_EQ(rebuilt->GetPBSMedicinalProduct(), "");
}

TEST(PackCodes, FillPackFromGiveCodeReadsTheDrugSourceAndProduct) {
  struct Case {
    const char* codingSystem;
    const char* termType;
    int drugSource;
    const char* product;
  };
  // Coding system names match whatever their case, and an unknown or empty name gives -1. The
  // product is taken from the alternate text for TPUU, while the MPUU row gets the same text and
  // leaves the product empty.
  const Case cases[] = {{"mims", "TPUU", 2, "widgetol"},
                        {"SNOMED CT-AU", "MPUU", 5, ""},
                        {"LOCAL", "TPUU", -1, "widgetol"},
                        {"", "", -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codingSystem);
    auto pack = MakeRef<TRxPack>();
    // The arguments are identifier, text and coding system, then the same three for the alternate;
    // the alternate identifier holds the term type.
    FillPackFromGiveCode(
        MakeRef<TDefaultCE>("88", "Widgetol", c.codingSystem, c.termType, "widgetol", ""), pack);
    EXPECT_EQ(pack->GetDrugSourceID(), c.drugSource);
    EXPECT_EQ(pack->GetTermType(), c.termType);
    EXPECT_EQ(pack->GetPBSMedicinalProduct(), c.product);
    EXPECT_EQ(pack->SourcePrimaryKey(), "88");
  }
}

}  // namespace
}  // namespace halyard

/*
 * Checks the coded elements that prescribing builds and the text conversions around them, as
 * tables of inputs and expected results. The first table takes each element apart into six strings
 * through PartsOf, so a value in the wrong component fails under that component's name. The later
 * tables cover drug source names and ids, dose abbreviations, superscripts and state names. The
 * tests share no fixture or changing state, so their order does not matter.
 */
#include "prescribing/UPrescribingCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "medication/UMedicationCore.h"

namespace halyard {
namespace {

// The member order is the order of the braces in the case table and of the list in PartsOf. All
// six are strings, so the compiler cannot notice two that have been swapped.
struct CEParts {
  std::string identifier, text, codingSystem, altIdentifier, altText, altCodingSystem;
};

CEParts PartsOf(const TRef<IHL7CE>& ce) {
  return {ce->GetIdentifier(),      ce->GetText(),    ce->GetNameOfCodingSystem(),
          ce->GetAlternateIdentifier(), ce->GetAlternateText(),
          ce->GetNameOfAlternateCodingSystem()};
}

struct CECase {
  const char* name;
  TRef<IHL7CE> ce;
  CEParts want;
};

TEST(PrescribingCodes, EachConstructorFillsItsComponents) {
  // The elements are built together with the table, before the first check runs. The authority
  // rows show the two codes joined by a hyphen that stays even when both are empty: A12 and B34
  // give "A12-B34", two empty codes give "-".
  const std::vector<CECase> cases = {
      {"history", MedicationHistoryCE(),
       {"10160-0", "History of medication use Narrative", "LN", "", "", ""}},
      {"reg24", Regulation24CE(), {"REG24", "Regulation 24", "L", "", "", ""}},
      {"prevauth", PreviousAuthorityCE(),
       {"PREVAUTH", "Received Authority Previously", "L", "", "", ""}},
      {"s100", Section100CE(), {"S100", "Section 100 Highly Specialised Drugs", "L", "", "", ""}},
      {"s8", Schedule8CE(), {"S8", "Schedule 8 Controlled Drugs", "L", "", "", ""}},
      {"ep", ExtemporaneousCE(), {"EP", "Extemporaneous Drugs", "L", "", "", ""}},
      {"medicare", MedicareCodedCE("Item 1234"), {"", "Item 1234", "AUSHIC", "", "", ""}},
      {"custom", CustomDrugCE("Made-up cream"), {"", "Made-up cream", "CUSTOM-DRUG", "", "", ""}},
      {"authority", AuthorityRequiredCE("A12", "B34"),
       {"Authority Required Code", "A12-B34", "L", "", "", ""}},
      {"authority empty", AuthorityRequiredCE("", ""),
       {"Authority Required Code", "-", "L", "", "", ""}},
      {"script type", ScriptTypeCE("Private", "prv"),
       {"SCRIPT_TYPE", "Private", "L", "", "prv", ""}},
      {"coded text", CodedTextCE("X1", "SYS", "Text", "Alt"), {"X1", "Text", "SYS", "", "Alt", ""}},
      {"pbsm", PBSMCodeCE("0123K"), {"0123K", "", "PBSM", "", "", ""}},
      {"amt", AMTCodeCE("Widgetol 5 mg tablet", "AMTV3", "999"),
       {"", "Widgetol 5 mg tablet", "AMT", "999", "", "AMTV3"}},
      {"ctg", ClosingTheGapCE("CTG", "12"), {"CLOSING_THE_GAP", "CTG", "L", "12", "", ""}},
      {"repat", UnlistedRepatItemCE("Y"), {"UNLISTED_REPAT_ITEM", "Y", "L", "", "", ""}},
      {"emergency", EmergencySupplyCE("Y"), {"EMERGENCY_SUPPLY", "Y", "L", "", "", ""}},
      {"arn", ARNCodeCE("123"), {"ARN", "123", "L", "", "", ""}},
      {"consent", MySLConsentCE("Y"), {"MY_SL_CONSENT", "Y", "L", "", "", ""}},
      {"send", SendToPharmacyCE("Y"), {"SEND_TO_PHARMACY", "Y", "L", "", "", ""}},
      {"pharmacy", NameOfPharmacyCE("Corner Chemist"),
       {"NAME_OF_PHARMACY", "Corner Chemist", "L", "", "", ""}},
      {"active", ActiveIngredientPrescribingCE("Y"),
       {"ACTIVE_INGREDIENT_PRESCRIBING", "Y", "L", "", "", ""}},
  };
  for (const CECase& c : cases) {
    SCOPED_TRACE(c.name);
    // PartsOf dereferences the element, so an empty reference has to end the test here.
    ASSERT_TRUE(c.ce);
    const CEParts got = PartsOf(c.ce);
    EXPECT_EQ(got.identifier, c.want.identifier);
    EXPECT_EQ(got.text, c.want.text);
    EXPECT_EQ(got.codingSystem, c.want.codingSystem);
    EXPECT_EQ(got.altIdentifier, c.want.altIdentifier);
    EXPECT_EQ(got.altText, c.want.altText);
    EXPECT_EQ(got.altCodingSystem, c.want.altCodingSystem);
  }
}

TEST(PrescribingCodes, EachCallGivesAFreshValue) {
  TRef<IHL7CE> first = Schedule8CE();
  first->SetText("changed");
  EXPECT_EQ(Schedule8CE()->GetText(), "Schedule 8 Controlled Drugs");
  // The first element is still held while the second is made, so the two addresses can only be
  // equal if one object is shared.
  EXPECT_NE(first.get(), Schedule8CE().get());
}

TEST(PrescribingCodes, DrugSourceNamesBothWays) {
  struct Case {
    const char* name;
    int id;
  };
  // Case is ignored but spaces are not: "rxnorm" gives 1, " MIMS" gives -1. Since 0 is a valid id,
  // "not found" has to be tested as -1.
  const Case cases[] = {{"QD", 0},    {"rxnorm", 1},       {"MIMS", 2},          {"AUSDI", 3},
                        {"pbs", 4},   {"snomed ct-au", 5}, {"SNOMED CT-AU", 5},  {"", -1},
                        {" MIMS", -1}, {"AMT", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DrugSourceIDFromName(c.name), c.id);
  }
  // One spelling for each source, in id order, because the loop below indexes this array up to
  // kDrugSourceCount.
  const char* names[] = {"QD", "RxNorm", "MIMS", "AUSDI", "PBS", "SNOMED CT-AU"};
  for (int i = 0; i < kDrugSourceCount; ++i) {
    std::string name;
    EXPECT_TRUE(DrugSourceName(i, name));
    EXPECT_EQ(name, names[i]);
    EXPECT_EQ(DrugSourceIDFromName(name), i);
  }
  for (int outside : {-1, 6}) {
    // Filled beforehand to show that a failed lookup clears the caller's string and does not leave
    // the old text in it.
    std::string name = "left over";
    EXPECT_FALSE(DrugSourceName(outside, name)) << outside;
    EXPECT_EQ(name, "") << outside;
  }
}

TEST(PrescribingCodes, ExpandDoseAbbreviation) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Dots and case do not hinder recognition. Text that is not recognised still gains a full stop,
  // so "q.x." ends in two, while empty input stays empty.
  const Case cases[] = {
      {"q.i.d.", "four times a day."},
      {"tds", "three times a day."},
      {"TID", "three times a day."},
      {"b.d.", "twice daily."},
      {"Mane", "in the morning."},
      {"q4h", "every four hours."},
      {"STAT", "immediately."},
      {"one tablet with water", "one tablet with water."},
      {"q.x.", "q.x.."},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ExpandDoseAbbreviation(c.in), c.out);
  }
}

TEST(PrescribingCodes, SuperscriptToCaret) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The opening tag turns into the caret and the closing tag disappears, even when the two are
  // written in different case.
  const Case cases[] = {
      {"10<sup>6</sup>", "10^6"},
      {"2 x 10<SUP>9</Sup> units", "2 x 10^9 units"},
      {"12.5", "12.5"},
      {"-3", "-3"},
      {"", ""},
      {"5 mg", "5 mg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SuperscriptToCaret(c.in), c.out);
  }
}

// The state scope is the catalogue's own; its text forms meet the prescribing rules here.
TEST(PrescribingCodes, StateScopeTexts) {
  struct Case {
    const char* in;
    TRxRegion region;
  };
  // Unknown text falls back to ANYWHERE, and so does a known name with a leading space, because
  // nothing is trimmed.
  const Case cases[] = {{"qld", TRxRegion::QLD}, {"QLD", TRxRegion::QLD},
                        {"ANY", TRxRegion::ANYWHERE}, {"", TRxRegion::ANYWHERE},
                        {" QLD", TRxRegion::ANYWHERE}, {"nt", TRxRegion::NT},
                        {"Vic", TRxRegion::VIC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StrToRxRegion(c.in), c.region);
  }
  EXPECT_EQ(RxRegionNames(TRxRegion::UNDEFINED), "");
  // UNDEFINED does not survive the round trip: its name is empty, and empty text reads back as
  // ANYWHERE.
  EXPECT_EQ(StrToRxRegion(RxRegionNames(TRxRegion::UNDEFINED)), TRxRegion::ANYWHERE);
}

}  // namespace
}  // namespace halyard

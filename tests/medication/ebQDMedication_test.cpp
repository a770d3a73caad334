// The drug objects over small abbreviated-product replies: doses, counts, the pick list and the
// packs behind it, the choice by three-part code, and copies.
#include "medication/ebQDMedication.h"

#include <gtest/gtest.h>

#include <string>

#include "MedicationTestSupport.h"
#include "MimsReplyRows.h"
#include "medication/dmMimsIntf.h"

namespace halyard {
namespace {

class DrugObjectsTest : public TMedicationTest {
 protected:
  // Product 12345 with one form "2" (Tablet) holding these packs, each its own row set.
  TRef<TebDrug> Read(const std::vector<std::string>& packRows, const std::string& extraForms = "") {
    std::string reply = kMimsReplyHead +
                        MimsRow("PRODDAT", {{"prodcode", "12345"}, {"tfproduct", "Testol"},
                                            {"mancode", "M1"}, {"pc", "B2"},
                                            {"SnomedExpression", "999"}}) +
                        MimsRow("FORMDAT", {{"prodcode", "12345"}, {"formcode", "2"},
                                            {"form", " Tablet "}, {"gf", "YES"}}) +
                        MimsRow("GENDAT", {{"gencode", "G1"}, {"tfgeneric", "testogen"}});
    for (const std::string& rows : packRows) reply += rows;
    reply += extraForms;
    reply += MimsRow("DR", {{"prodcode", "12345"}, {"product", "Testol"}});
    auto drug = MakeRef<TebDrug>();
    drug->ReadMimsDrug(CreateMimsAccess(reply)->GetMIMS_ABBREV_DRUG());
    return drug;
  }
  static std::string Pack(const TMimsFields& fields) {
    TMimsFields all = {{"prodcode", "12345"}, {"formcode", "2"}};
    all.insert(all.end(), fields.begin(), fields.end());
    return MimsRow("PACKDAT", all);
  }
};

TEST_F(DrugObjectsTest, PacksReadTheirDoseCountsAndComponents) {
  struct Case {
    std::vector<std::string> rows;
    const char* dose;
    const char* units;
    int repeats;
    int perPack;
  };
  const Case cases[] = {
      {{Pack({{"packcode", "1"}, {"active", "10<sup>6</sup>"}, {"active_units", "IU"}})},
       "10^6", "IU", 1, 1},
      {{Pack({{"packcode", "1"}, {"active", "-0.5"}, {"rp", "5"}, {"units_per_pack", "28"}})},
       "-0.5", "", 5, 28},
      {{Pack({{"packcode", "1"}, {"active", "5"}, {"active_units", "mg"}, {"per_volume", "5"},
              {"per_vol_units", "mL"}, {"rp", "x"}})},
       "5", "mg/5 mL", 1, 1},
      {{Pack({{"packcode", "1"}}),
        MimsRow("ACTIVECOMPOSITION", {{"GenericName", "Paracetamol"}, {"asNominalStrength", "500"},
                                      {"asStrengthUnitCode", "mg"}, {"GenericCode", "G1"},
                                      {"SnomedCTCode", "387517004"}}),
        MimsRow("ACTIVECOMPOSITION", {{"GenericName", "Codeine"}, {"asNominalStrength", "30"},
                                      {"asStrengthUnitCode", "mg"}})},
       "Paracetamol 500 mg,Codeine 30 mg", "", 1, 1},
  };
  for (const Case& c : cases) {
    const TRef<TebDrug> drug = Read(c.rows);
    ASSERT_EQ(drug->GetFormulationCount(), 1);
    const TebPack& pack = drug->GetFormulation(0).GetPack(0);
    EXPECT_EQ(pack.Dose, c.dose);
    EXPECT_EQ(pack.Units, c.units) << c.dose;
    EXPECT_EQ(pack.Repeats, c.repeats) << c.dose;
    EXPECT_EQ(pack.Units_per_Pack, c.perPack) << c.dose;
    EXPECT_EQ(pack.Number_of_Packs, 1);
    EXPECT_EQ(pack.HL7Code(), "12345:2:1");
  }
  const TRef<TebDrug> drug = Read({cases[3].rows[0], cases[3].rows[1]});
  const TebComponent& component = drug->GetFormulation(0).GetPack(0).GetComponent(0);
  EXPECT_EQ(component.GenericDrug()->GetAlternateIdentifier(), "387517004");
  EXPECT_EQ(component.GenericDrug()->GetNameOfAlternateCodingSystem(), "SCT");
  EXPECT_EQ(drug->GetDrug()->GetText(), "Testol");
  EXPECT_EQ(drug->GetDrug()->GetNameOfCodingSystem(), "MIMS");
  EXPECT_EQ(drug->GetDrug()->GetAlternateIdentifier(), "999");
  EXPECT_TRUE(drug->GetFormulation(0).GlutenFree);
  EXPECT_EQ(drug->GetFormulation(0).GetGenericComponents(0)->GetText(), "testogen");
}

TEST_F(DrugObjectsTest, PacksOfOneStrengthShareAPickListEntry) {
  const TRef<TebDrug> drug =
      Read({Pack({{"packcode", "1"}, {"active", "500"}, {"active_units", "mg"}}),
            Pack({{"packcode", "2"}, {"active", "500"}, {"active_units", "mg"}, {"pbs", "PBS"}})});
  ASSERT_EQ(drug->GetDosesPickList().Count(), 1);
  EXPECT_EQ(drug->GetDosesPickList()[0], "Tablet:500 mg");
  EXPECT_EQ(drug->PackChoices().size(), 2u);
  const TRef<IebPackMatches> matches = drug->PackMatchesForSelection("tablet:500 MG");
  ASSERT_EQ(matches->GetCount(), 2);
  EXPECT_EQ(matches->GetPack(1)->MIMSPackCode, "2");
  EXPECT_EQ(drug->FormForDisplayString("TABLET:500 mg"), &drug->GetFormulation(0));
  EXPECT_EQ(drug->FormForDisplayString("Capsule"), nullptr);
  EXPECT_EQ(drug->GetSelectedpack(), matches->GetPack(0)) << "one entry: its first pack";
  EXPECT_EQ(drug->MIMSInteractionCode(), "12345:2:1");
}

TEST_F(DrugObjectsTest, ThreePartCodesChooseByFormAndPack) {
  const TRef<TebDrug> drug = Read({Pack({{"packcode", "1"}, {"active", "5"}}),
                                   Pack({{"packcode", "2"}, {"active", "10"}})});
  EXPECT_EQ(drug->GetDosesPickList().Count(), 2);
  EXPECT_EQ(drug->GetSelectedpack(), nullptr) << "two entries: no choice of its own";
  EXPECT_EQ(drug->MIMSInteractionCode(), "12345");
  const std::pair<const char*, const char*> cases[] = {
      {"12345:2:2", "2"}, {"99999:2:1", "1"}, {"12345:2", nullptr}, {"12345:3:1", nullptr},
      {"12345", nullptr}, {"12345:2:1:x", nullptr},
  };
  for (const auto& [code, pack] : cases) {
    TebPack* chosen = drug->SetSelectedpackByCode(code);
    if (pack) {
      ASSERT_NE(chosen, nullptr) << code;
      EXPECT_EQ(chosen->MIMSPackCode, pack);
    } else {
      EXPECT_EQ(chosen, nullptr) << code;
    }
    EXPECT_EQ(drug->GetSelectedpack(), chosen);
  }
}

TEST_F(DrugObjectsTest, TextsCopiesAndEmptyReplies) {
  const std::tuple<const char*, const char*, const char*, const char*> texts[] = {
      {" Tablet ", "500", "mg", "Tablet:500 mg"}, {"Tablet", "", "mg", "Tablet mg"},
      {"Tablet", "", "", "Tablet"},
  };
  for (const auto& [form, strength, units, text] : texts) {
    EXPECT_EQ(TebFormStrength::GetText(form, strength, units), text);
  }
  EXPECT_EQ(TebFormStrength::GetText(" Cream ", ""), "Cream");
  EXPECT_EQ(TebFormStrength::GetRoute(" Tablet : 5 mg"), "Tablet");
  EXPECT_EQ(TebFormStrength::GetDose(" Tablet : 5 mg"), "5 mg");
  EXPECT_EQ(TebFormStrength::GetDose("Tablet"), "");

  const TRef<TebDrug> empty = Read({Pack({{"packcode", "1"}, {"active_units", "mg"}})});
  EXPECT_EQ(empty->GetDosesPickList()[0], "Tablet:mg") << "empty dose, units mg";

  const TRef<TebDrug> source = Read({Pack({{"packcode", "1"}, {"active", "5"}}),
                                     Pack({{"packcode", "2"}, {"active", "10"}})});
  source->SetSelectedpackByCode("12345:2:2");
  auto copy = MakeRef<TebDrug>();
  copy->CopyFrom(source);
  EXPECT_EQ(copy->GetMIMSProdCode(), "12345");
  EXPECT_EQ(copy->GetDrug()->GetText(), "Testol");
  ASSERT_NE(copy->GetSelectedpack(), nullptr);
  EXPECT_NE(copy->GetSelectedpack(), source->GetSelectedpack());
  EXPECT_EQ(copy->GetSelectedpack()->HL7Code(), "12345:2:2");
  EXPECT_EQ(copy->GetSnomedExpression(), "");

  auto none = MakeRef<TebDrug>();
  none->ReadMimsDrug(CreateMimsAccess(kMimsReplyHead)->GetMIMS_ABBREV_DRUG());
  EXPECT_TRUE(none->GetNoMIMSData());
  EXPECT_EQ(none->GetFormulationCount(), 0);
}

}  // namespace
}  // namespace halyard

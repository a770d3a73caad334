// The writer's item fields and script options write through to the item and the prescription.
#include <functional>
#include <string>

#include "prescribing_ui/WriterBindingsTestSupport.h"
#include "core/DateUtils.h"

namespace halyard {
namespace {

using TWriterFieldsTest = TWriterBindingsTest;

TEST_F(TWriterFieldsTest, EachControlWritesItsValueAsTyped) {
  struct Case {
    const char* what;
    std::function<void(TWriterControls&)> act;
    std::function<std::string(IQDMedicationItem&, IQDPrescriptionData&)> read;
    std::string expected;
  };
  const auto text = [](TWriterControl TWriterControls::*control, std::string value) {
    return [control, value](TWriterControls& c) { (c.*control).SetText(value); };
  };
  // A value, then another typed over it.
  const auto texts = [](TWriterControl TWriterControls::*control, std::string first,
                        std::string then) {
    return [control, first, then](TWriterControls& c) {
      (c.*control).SetText(first);
      (c.*control).SetText(then);
    };
  };
  const auto tick = [](TWriterControl TWriterControls::*control, bool value) {
    return [control, value](TWriterControls& c) { (c.*control).SetChecked(value); };
  };
  const auto yes = [](bool value) { return std::string(value ? "yes" : "no"); };
  const Case cases[] = {
      {"quantity", text(&TWriterControls::edtQuantity, " 10 x 2 "),
       [](auto& item, auto&) { return item.GetQuantity(); }, " 10 x 2 "},
      {"repeats 2", text(&TWriterControls::edtRepeats, "2"),
       [](auto& item, auto&) { return std::to_string(item.GetRepeats()); }, "2"},
      {"repeats empty", texts(&TWriterControls::edtRepeats, "3", ""),
       [](auto& item, auto&) { return std::to_string(item.GetRepeats()); }, "-1"},
      {"repeats two", text(&TWriterControls::edtRepeats, "two"),
       [](auto& item, auto&) { return std::to_string(item.GetRepeats()); }, "-1"},
      {"interval 14", text(&TWriterControls::edtRepeatsInterval, "14"),
       [](auto& item, auto&) { return std::to_string(item.GetRepeatsInterval()); }, "14"},
      {"interval empty", texts(&TWriterControls::edtRepeatsInterval, "7", ""),
       [](auto& item, auto&) { return std::to_string(item.GetRepeatsInterval()); }, "0"},
      {"interval word", text(&TWriterControls::edtRepeatsInterval, "weekly"),
       [](auto& item, auto&) { return std::to_string(item.GetRepeatsInterval()); }, "0"},
      {"approval number", text(&TWriterControls::edtAuthorityNumber, "X1234"),
       [](auto& item, auto&) { return item.GetAuthorityApprovalNumber(); }, "X1234"},
      {"ARN", text(&TWriterControls::edtARN, "ARN-77"),
       [](auto& item, auto&) { return item.GetAuthorisationReferenceNumber(); }, "ARN-77"},
      {"instructions", text(&TWriterControls::memoInstructions, "Apply thinly"),
       [](auto& item, auto&) { return item.GetInstructions(); }, "Apply thinly"},
      {"justification", text(&TWriterControls::mmoClinicalJustification, "<P>a&amp;b<BR>c</P>"),
       [](auto& item, auto&) { return item.GetAuthorityIndication(); }, "a&b\r\nc"},
      {"annotation", text(&TWriterControls::memoAnnotation, "urgent"),
       [](auto&, auto& rx) { return rx.GetAnnotation(); }, "urgent"},
      {"pharmacy", text(&TWriterControls::edtPharmacyName, "Corner Pharmacy"),
       [](auto&, auto& rx) { return rx.GetNameOfPharmacy(); }, "Corner Pharmacy"},
      {"brand substitution not permitted",
       tick(&TWriterControls::cbBrandSubstitutionNotPermitted, true),
       [yes](auto& item, auto&) { return yes(item.GetAllowBrandSubstitution()); }, "no"},
      {"regulation 24", tick(&TWriterControls::cbRegulation24, true),
       [yes](auto& item, auto&) { return yes(item.GetRegulation24()); }, "yes"},
      {"CTG", tick(&TWriterControls::cbCTG, true),
       [yes](auto& item, auto&) { return yes(item.GetClosingTheGap()); }, "yes"},
      {"received previously", tick(&TWriterControls::chkReceivedAuthorityPreviously, true),
       [yes](auto& item, auto&) { return yes(item.GetReceivedAuthorityPreviously()); }, "yes"},
      {"unusual dosage", tick(&TWriterControls::cbUnusualDosage, true),
       [yes](auto& item, auto&) { return yes(item.GetUnusualOfficalDose()); }, "yes"},
      {"emergency supply", tick(&TWriterControls::cbEmergencySupply, true),
       [yes](auto&, auto& rx) { return yes(rx.GetEmergencySupply()); }, "yes"},
      {"exclude ASL", tick(&TWriterControls::cbExcludeASL, true),
       [yes](auto&, auto& rx) { return yes(rx.GetExcludeASL()); }, "yes"},
      {"start date",
       [](TWriterControls& c) { c.dtStartDate.SetDate(EncodeDate(2026, 2, 1)); },
       [](auto& item, auto&) { return FormatDateTime("yyyy-mm-dd", item.GetStartDate()); },
       "2026-02-01"},
      {"end date", [](TWriterControls& c) { c.dtEndDate.SetDate(EncodeDate(2026, 8, 1)); },
       [](auto& item, auto&) { return FormatDateTime("yyyy-mm-dd", item.GetEndDate()); },
       "2026-08-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.act(C());
    EXPECT_EQ(c.read(Item(), Rx()), c.expected);
  }

  Reset();
  C().cbBrandSubstitutionNotPermitted.SetChecked(true);
  C().cbBrandSubstitutionNotPermitted.SetChecked(false);
  EXPECT_TRUE(Item().GetAllowBrandSubstitution()) << "unticking permits substitution again";
}

TEST_F(TWriterFieldsTest, ATypedIndicationIsACodedElementWithTextOnly) {
  C().edtIndicationCustom.SetText("Community acquired pneumonia");
  EXPECT_EQ(Item().GetIndication(), "") << "written when the key is released";
  C().edtIndicationCustom.KeyUp();
  EXPECT_EQ(Item().GetIndication(), "^Community acquired pneumonia");
}

TEST_F(TWriterFieldsTest, TheRouteIsAnHL7TableCodedElement) {
  C().edtRoute.SetItems({"", "Oral", "Intravenous"}, {"", "PO", "IV"});
  Choose(C().edtRoute, 1);
  EXPECT_EQ(Item().GetRoute(), "PO^Oral^HL70162");
  Choose(C().edtRoute, 0);
  EXPECT_EQ(Item().GetRoute(), "^^HL70162") << "the blank entry";
  Choose(C().edtRoute, -1);
  EXPECT_EQ(Item().GetRoute(), "^^HL70162") << "no entry";
}

TEST_F(TWriterFieldsTest, DoseAndFrequencyBuildTheInstructions) {
  struct Case {
    const char* dose;
    const char* frequency;
    const char* instructions;
  };
  const Case cases[] = {
      {"1 tablet", "BD", "1 tablet twice daily."},
      {"5 mL", "q.i.d.", "5 mL four times a day."},
      {"2 puffs", "when short of breath", "2 puffs when short of breath."},
      {"1 capsule", "Mane", "1 capsule in the morning."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    Reset();
    C().edtDose.SetText(c.dose);
    C().edtFrequency.SetText(c.frequency);
    EXPECT_EQ(C().memoInstructions.Text(), c.instructions);
    EXPECT_EQ(Item().GetInstructions(), c.instructions);
    EXPECT_EQ(Item().GetStrength(), c.dose);
    EXPECT_EQ(Item().GetFrequency(), c.frequency);
  }

  // The frequency first, then the dose: the same text.
  Reset();
  C().edtFrequency.SetText("TDS");
  C().edtDose.SetText("10 mg");
  EXPECT_EQ(Item().GetInstructions(), "10 mg three times a day.");
}

TEST_F(TWriterFieldsTest, TypedInstructionsBecomeTheFrequencyWithoutARebuild) {
  C().edtDose.SetText("1 tablet");
  C().edtFrequency.SetText("BD");
  C().memoInstructions.SetText("take with food");
  C().memoInstructions.KeyUp();
  EXPECT_EQ(C().edtFrequency.Text(), "take with food");
  EXPECT_EQ(Item().GetFrequency(), "take with food");
  EXPECT_EQ(C().memoInstructions.Text(), "take with food");
  EXPECT_EQ(Item().GetInstructions(), "take with food");
}

TEST_F(TWriterFieldsTest, ATreatmentTypeGoesIntoTheAnnotationOnce) {
  const int dental = 0;
  ASSERT_EQ(C().edtTreatmentType.Items()[dental], "for dental treatment only");
  Choose(C().edtTreatmentType, dental);
  Choose(C().edtTreatmentType, dental);
  EXPECT_EQ(Rx().GetAnnotation(), "for dental treatment only");

  Reset();
  C().memoAnnotation.SetText("urgent");
  Choose(C().edtTreatmentType, dental);
  EXPECT_EQ(C().memoAnnotation.Text(), "urgent,for dental treatment only");
  EXPECT_EQ(Rx().GetAnnotation(), "urgent,for dental treatment only");

  // Typed text counts too; the comparison ignores case.
  C().edtTreatmentType.SetText("FOR DENTAL TREATMENT ONLY");
  C().edtTreatmentType.SetText("for sport only");
  EXPECT_EQ(Rx().GetAnnotation(), "urgent,for dental treatment only,for sport only");
}

TEST_F(TWriterFieldsTest, SendToPharmacyStoresTheMethodOnlyWhileTicked) {
  C().sbElectronic.SetChecked(true);
  C().actPrescriptionSelectionElectronic.Click();
  EXPECT_FALSE(C().edtSendToPharmacy.Enabled()) << "follows the box, not the switch";
  C().cbSendToPharmacy.SetChecked(true);
  EXPECT_TRUE(C().edtSendToPharmacy.Enabled());
  EXPECT_EQ(Rx().GetSendToPharmacyString(), "") << "no method chosen yet";

  const char* stored[] = {"DosingPoint", "StagedSupply", "RepeatOnFile"};
  for (int index = 0; index < 3; ++index) {
    Choose(C().edtSendToPharmacy, index);
    EXPECT_EQ(Rx().GetSendToPharmacyString(), stored[index]);
  }
  C().cbSendToPharmacy.SetChecked(false);
  EXPECT_EQ(Rx().GetSendToPharmacyString(), "") << "the entry stays selected";
  EXPECT_EQ(C().edtSendToPharmacy.ItemIndex(), 2);
  EXPECT_FALSE(C().edtSendToPharmacy.Enabled());
}

TEST_F(TWriterFieldsTest, PaperClearsTheElectronicOnlyOptions) {
  TWriterControls& c = C();
  c.sbElectronic.SetChecked(true);
  c.actPrescriptionSelectionElectronic.Click();
  EXPECT_EQ(Rx().GetPrescriptionSelection(), TPrescriptionSelectionType::psltElectronic);
  for (TWriterControl* control : {&c.memoAnnotation, &c.cbEmergencySupply, &c.cbUnusualDosage,
                                  &c.cbExcludeASL, &c.cbSendToPharmacy, &c.edtTreatmentType,
                                  &c.edtPharmacyName}) {
    EXPECT_TRUE(control->Enabled()) << control->Name();
  }
  c.memoAnnotation.SetText("urgent");
  Choose(c.edtTreatmentType, 1);
  c.edtPharmacyName.SetText("Corner Pharmacy");
  c.cbEmergencySupply.SetChecked(true);
  c.cbUnusualDosage.SetChecked(true);
  c.cbExcludeASL.SetChecked(true);
  c.cbSendToPharmacy.SetChecked(true);
  Choose(c.edtSendToPharmacy, 0);
  ASSERT_EQ(Rx().GetSendToPharmacyString(), "DosingPoint");

  c.sbPaper.SetChecked(true);
  c.actPrescriptionSelectionPaper.Click();
  EXPECT_EQ(Rx().GetPrescriptionSelection(), TPrescriptionSelectionType::psltPaper);
  EXPECT_EQ(Rx().GetAnnotation(), "");
  EXPECT_EQ(Rx().GetNameOfPharmacy(), "");
  EXPECT_EQ(Rx().GetSendToPharmacyString(), "");
  EXPECT_FALSE(Rx().GetEmergencySupply());
  EXPECT_FALSE(Rx().GetExcludeASL());
  EXPECT_FALSE(Item().GetUnusualOfficalDose());
  EXPECT_EQ(c.edtTreatmentType.ItemIndex(), -1);
  EXPECT_EQ(c.edtSendToPharmacy.ItemIndex(), -1);
  for (TWriterControl* control : {&c.memoAnnotation, &c.cbEmergencySupply, &c.cbUnusualDosage,
                                  &c.cbExcludeASL, &c.cbSendToPharmacy, &c.edtTreatmentType,
                                  &c.edtSendToPharmacy, &c.edtPharmacyName}) {
    EXPECT_FALSE(control->Enabled()) << control->Name();
    EXPECT_FALSE(control->Checked()) << control->Name();
  }
}

TEST_F(TWriterFieldsTest, TheStartDateSetsTheEndDateByThePacksCourse) {
  const TDateTime start = EncodeDate(2026, 3, 1);
  struct Case {
    const char* what;
    bool shortTerm;
    bool ongoingBefore;
    TDateTime endEdit;
    bool ongoing;
    TDateTime itemEnd;
  };
  const Case cases[] = {
      {"short-term", true, true, start + 30, false, start + 30},
      {"long-term", false, false, start + 180, true, kEmptyItemDate},
      {"long-term, already ongoing", false, true, start + 180, true, kEmptyItemDate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    P().FPack = BindingsPack("PBS");
    P().FPack->SetIsShortTermMedication(c.shortTerm);
    C().cbOnGoing.SetChecked(c.ongoingBefore);
    C().dtStartDate.SetDate(start);
    EXPECT_EQ(Item().GetStartDate(), start);
    EXPECT_EQ(C().dtEndDate.Date(), c.endEdit);
    EXPECT_EQ(C().cbOnGoing.Checked(), c.ongoing);
    EXPECT_EQ(C().dtEndDate.Visible(), !c.ongoing);
    EXPECT_EQ(C().lblEndDate.Visible(), !c.ongoing);
    EXPECT_EQ(Item().GetEndDate(), c.itemEnd);
  }

  // Without a catalogue pack the end date is the prescriber's.
  Reset();
  C().dtEndDate.SetDate(start + 7);
  C().dtStartDate.SetDate(start);
  EXPECT_EQ(C().dtEndDate.Date(), start + 7);
  EXPECT_FALSE(C().cbOnGoing.Checked());

  // Unticking "Ongoing Medication" shows the end date and stores it again.
  C().cbOnGoing.SetChecked(true);
  EXPECT_EQ(Item().GetEndDate(), kEmptyItemDate);
  C().cbOnGoing.SetChecked(false);
  EXPECT_EQ(Item().GetEndDate(), start + 7);
}

TEST_F(TWriterFieldsTest, PrintBrandNameOnAGenericPackOffersItsBrands) {
  struct Case {
    const char* what;
    const char* termType;  // null: no pack
    bool named;
    bool loading;
    int choices;
  };
  const Case cases[] = {
      {"generic", "MPUU", true, false, 1},
      {"branded", "TPUU", true, false, 0},
      {"no pack", nullptr, true, false, 0},
      {"no name", "MPUU", false, false, 0},
      {"filled by the window", "MPUU", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (c.termType) P().FPack = BindingsPack("PBS", c.termType);
    if (!c.named) Item().SetName("");
    P().FisLoading = c.loading;
    C().cbPrintBrandName.SetChecked(true);
    P().FisLoading = false;
    EXPECT_EQ(FView.EquivalentPackChoices, c.choices);
    EXPECT_EQ(FView.KeepAIP, c.choices > 0);
  }

  // Unticking offers nothing.
  Reset();
  P().FPack = BindingsPack("PBS", "MPUU");
  P().FisLoading = true;
  C().cbPrintBrandName.SetChecked(true);
  P().FisLoading = false;
  C().cbPrintBrandName.SetChecked(false);
  EXPECT_EQ(FView.EquivalentPackChoices, 0);
}

}  // namespace
}  // namespace halyard

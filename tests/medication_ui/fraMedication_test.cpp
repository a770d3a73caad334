// The medication entry row: the pharmacy order groups it writes for what was loaded and edited
// (archiving changed details of a current medication), the dose sent whole or refused, the pack's components,
// validation, the medication item, and the row in the control grid.
#include "medication_ui/fraMedication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebControlGrid.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/Medications.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "medication/MedicationTestSupport.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "parsers/RegisterParsers.h"
#include "prescribing/UPrescribingCodes.h"
#include "prescribing/ebMedicationItem.h"
#include "support/OrderedDoses.h"
#include "terminology/RegisterTerminology.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Matches the fixed clock in ResetEntry in HL7 date form, so the two must change together. The
// edit table uses it both as the end of the archived group and as the start of its successor.
constexpr const char* kEntryToday = "20261231";

// A TPUU pack of two compound items with two ingredients each.
const std::string kEntryPackJSON =
    R"({"Packs":[{"Id":11,"Description":"Combo 5/10 tablet","TermType":"TPUU",)"
    R"("ActiveAmount":"15","ActiveUnits":"mg","Form":"tablet","Contents":[)"
    R"({"Id":1,"Ingredients":[{"Id":1,"Generic":"alpha","GenericCode":101,)"
    R"("NominalStrength":"5","StrengthUnitCode":"mg"},{"Id":2,"Generic":"beta",)"
    R"("GenericCode":102,"NominalStrength":"10","StrengthUnitCode":""}]},)"
    R"({"Id":2,"Ingredients":[{"Id":3,"Generic":"gamma","GenericCode":103,)"
    R"("NominalStrength":"1","StrengthUnitCode":"g"},{"Id":4,"Generic":"delta",)"
    R"("GenericCode":104,"NominalStrength":"2","StrengthUnitCode":"ml"}]}]}]})";

// Fills only the identifier, text and coding system; the three alternate parts stay empty.
TRef<IHL7CE> EntryCE(const std::string& id, const std::string& text, const std::string& system) {
  return TRef<IHL7CE>(new TDefaultCE(id, text, system, "", "", ""));
}

// What one written group says, for comparing in tables.
struct TWrittenGroup {
  // The tables fill these by position, so a new or moved field means changing each brace list, the
  // stream operator and ReadGroup as well.
  std::string Amount, Units, Repeats, Start, End, Route, Notes;
  bool operator==(const TWrittenGroup&) const = default;
};

// GoogleTest picks this up to print a group that fails to compare; the fields come out in the same
// order as in the brace lists.
std::ostream& operator<<(std::ostream& out, const TWrittenGroup& g) {
  return out << "{" << g.Amount << "|" << g.Units << "|" << g.Repeats << "|" << g.Start << "|"
             << g.End << "|" << g.Route << "|" << g.Notes << "}";
}

// Flattens one group into strings: dose from the RXO, frequency and dates from the ORC
// quantity/timing, route from the RXR and notes from the first OBX. The index must be below the
// list's count, which is why the tests assert the count first.
TWrittenGroup ReadGroup(const TRef<IQDMedications>& list, int index) {
  const TRef<IQDMedication> group = list->GetMedication(index);
  TWrittenGroup g;
  const TRef<IRXO> rxo = group->GetRXO();
  const TRef<IHL7TQ> timing = group->GetORC()->getQuantity();
  g.Amount = rxo->GetRequested_Give_Amount_Minimum();
  g.Units = rxo->GetRequested_Give_Units()->GetIdentifier();
  g.Repeats = timing->GetInterval()->GetRepeatPattern();
  g.Start = timing->GetStartDate();
  g.End = timing->GetEndDate();
  g.Route = group->GetRXR()->getRoute()->GetIdentifier();
  // The OBX is reached through an index kept in the group, so the index is set before the read. A
  // group without an OBX leaves Notes empty, which is what a table row with "" expects.
  if (group->GetRXO_OBXCount() > 0) {
    group->SetRXO_OBXIndex(0);
    g.Notes = Supports<IHL7SimpleTypes>(group->GetRXO_OBX()->GetObservation_Value(0))
                  ->GetSimpleTypeValue(false);
  }
  return g;
}

// Drives the presenter on its own, with no frame or widgets, so edits are made by assigning to
// Entry.Current.
class MedicationEntryTest : public TMedicationTest {
 protected:
  void SetUp() override {
    TMedicationTest::SetUp();
    ResetEntry();
  }

  // Puts a new presenter in place of the old one, so a case in a loop inherits nothing from the
  // case before. The clock, provider, order number and transaction date go with the old presenter
  // and have to be set again each time.
  void ResetEntry() {
    Entry = TMedicationEntryPresenter();
    // A fixed clock makes the dates of a split predictable: today is 31 December 2026, whatever
    // day the test runs.
    Entry.SetClock([] { return EncodeDate(2026, 12, 31); });
    Entry.SetOrderingProvider(nullptr);
    Entry.SetOrderNumber("ORD-1");
    Entry.SetTransactionDate("20261231101500+1100");
  }

  // A loaded current medication: Aspirin 5 mg BD, oral, from 1 March.
  void LoadAspirin() {
    // The medication text has to equal the concept's own text. If they differ, the entry counts as
    // typed over and is written under the local code 0:0:0:0.
    Entry.Current.Concept = EntryCE("A1", "Aspirin", "MIMS");
    Entry.Current.MedicationText = "Aspirin";
    // The Load calls fill Current and also set the values that later edits are compared with.
    // Assigning to Current.Dose, Current.Repeats or Current.RouteCode afterwards is therefore an
    // edit, while calling a Load method again moves the comparison base.
    Entry.LoadDose("5 mg");
    Entry.LoadRepeats("BD");
    Entry.LoadRoute("PO", "Oral");
    Entry.LoadStartDate("20260301");
  }

  // Each call writes into a new list, so the count is that of a single write. The default writes a
  // current medication, the kind that can be split in two.
  TRef<IQDMedications> Write(bool past = false) {
    TRef<IQDMedications> list = MakeRef<TebMedications>();
    Entry.FormToMedication(list, past);
    return list;
  }

  TMedicationEntryPresenter Entry;
};

// Each dose goes through normalising and validation, and only an accepted one is written and read
// back from the RXO. Ranges, fractions, sums and negative amounts are refused rather than cut down
// to the part that parses: "1-2 tablets" must not go out as 1.
TEST_F(MedicationEntryTest, ADoseIsSentWholeOrRefusedNamingTheField) {
  struct Case {
    const char* dose;
    bool valid;
    // The written RXO-2, RXO-4 identifier and alternate text (the dose as it reads back).
    const char* amount;
    const char* units;
    const char* whole;
  };
  // "10g" splits into 10 and g without a blank, yet its whole text stays "10g". A bare "2" has no
  // units and no whole text, and a bare "mg" has no amount. "1,000 IU" becomes 1000 while "0,5 mg"
  // is refused, so a comma is never taken as a decimal point. The escapes are the UTF-8 bytes of
  // the micro and one-half signs; a hex escape runs on through following hex digits, so a unit
  // starting with a to f would need a split literal.
  const Case cases[] = {
      {"2.5 mg", true, "2.5", "mg", "2.5 mg"},
      {"10g", true, "10", "g", "10g"},
      {"2", true, "2", "", ""},
      {"mg", true, "", "mg", "mg"},
      {"-1.5 ml", false, "", "", ""},
      {"5 \xC2\xB5g", true, "5", "\xC2\xB5g", "5 \xC2\xB5g"},
      {"1,000 IU", true, "1000", "IU", "1000 IU"},
      {"1 000 IU", false, "", "", ""},
      {"1/2 tablet", false, "", "", ""},
      {"0,5 mg", false, "", "", ""},
      {"\xC2\xBD tablet", false, "", "", ""},
      {"1+2 tab", false, "", "", ""},
      {"1-2 tablets", false, "", "", ""},
      {"1 to 2 tablets", false, "", "", ""},
      {"1 or 2 tablets", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dose);
    ResetEntry();
    LoadAspirin();
    // Marked as new because the dose differs from the loaded "5 mg": for a current medication that
    // edit would archive the old dose and give two groups, not the one asserted below.
    Entry.SetIsNew(true);
    Entry.Current.Dose = c.dose;
    std::string error;
    // Normalising comes before validation and writing, so the checks cover the three steps
    // together: "1,000 IU" as typed ends as amount 1000 and whole text "1000 IU".
    Entry.NormaliseDose();
    EXPECT_EQ(Entry.IsValidated(false, error), c.valid);
    if (!c.valid) {
      // The message quotes the dose as it was typed, even though it has been through
      // NormaliseDose. The leading minus picks the wording, so only "-1.5 ml" expects the
      // below-zero text.
      EXPECT_EQ(error,
                std::string("Unit Dose: the dose \"") + c.dose +
                    (c.dose[0] == '-'
                         ? "\" is below zero. Write the amount as a number of zero or more, "
                           "followed by the units."
                         : "\" cannot be sent as typed. Write the amount as one number, with "
                           "\".\" for decimals (for example 0.5 or 1000), followed by the units."));
      continue;
    }
    const TRef<IQDMedications> list = Write();
    // An assertion rather than an expectation, because the next line takes the first group.
    ASSERT_EQ(list->Count(), 1);
    const TRef<IRXO> rxo = list->GetMedication(0)->GetRXO();
    EXPECT_EQ(rxo->GetRequested_Give_Amount_Minimum(), c.amount);
    EXPECT_EQ(rxo->GetRequested_Give_Units()->GetIdentifier(), c.units);
    EXPECT_EQ(rxo->GetRequested_Give_Units()->GetAlternateText(), c.whole);
  }
}

// A change of dose, frequency or route closes the loaded details and starts new ones, so one entry
// becomes two groups, the archived one first. Changes of notes or dates alone stay in a single
// group.
TEST_F(MedicationEntryTest, EditsOfACurrentMedicationGiveOneOrTwoGroups) {
  struct TCase {
    const char* name;
    // Runs after LoadAspirin, so each edit is judged against 5 mg, BD and PO.
    std::function<void(TMedicationEntryPresenter&)> edit;
    std::vector<TWrittenGroup> groups;
  };
  // In a split, the first group keeps the loaded values and the start 20260301 but ends on
  // 20261231; the second has the edited value, starts on 20261231 and has no end. Dose is compared
  // without regard to case, so "5 MG" does not split, yet the units are written as typed.
  const std::vector<TCase> cases = {
      {"nothing changed",
       [](TMedicationEntryPresenter&) {},
       {{"5", "mg", "BD", "20260301", "", "PO", ""}}},
      {"frequency BD to TDS archives BD ended today and restarts today",
       [](TMedicationEntryPresenter& e) { e.Current.Repeats = "TDS"; },
       {{"5", "mg", "BD", "20260301", kEntryToday, "PO", ""},
        {"5", "mg", "TDS", kEntryToday, "", "PO", ""}}},
      {"dose changed",
       [](TMedicationEntryPresenter& e) { e.Current.Dose = "10 mg"; },
       {{"5", "mg", "BD", "20260301", kEntryToday, "PO", ""},
        {"10", "mg", "BD", kEntryToday, "", "PO", ""}}},
      {"route changed",
       [](TMedicationEntryPresenter& e) { e.Current.RouteCode = "IV"; },
       {{"5", "mg", "BD", "20260301", kEntryToday, "PO", ""},
        {"5", "mg", "BD", kEntryToday, "", "IV", ""}}},
      {"case-only dose change",
       [](TMedicationEntryPresenter& e) { e.Current.Dose = "5 MG"; },
       {{"5", "MG", "BD", "20260301", "", "PO", ""}}},
      {"notes and dates only",
       [](TMedicationEntryPresenter& e) {
         // Neither field takes part in the comparison, so the start stays 20260301 and the later
         // end date is written as given.
         e.Current.Notes = "with food";
         e.Current.EndDate = "20270101";
       },
       {{"5", "mg", "BD", "20260301", "20270101", "PO", "with food"}}},
      {"blank notes write no OBX",
       [](TMedicationEntryPresenter& e) { e.Current.Notes = "   "; },
       {{"5", "mg", "BD", "20260301", "", "PO", ""}}},
      {"a new medication writes one group whatever changed",
       [](TMedicationEntryPresenter& e) {
         // The new flag outweighs the comparison: frequency and dose both differ from the loaded
         // ones, but a new medication has no earlier details to archive, and its start date is
         // kept.
         e.SetIsNew(true);
         e.Current.Repeats = "TDS";
         e.Current.Dose = "1 g";
       },
       {{"1", "g", "TDS", "20260301", "", "PO", ""}}},
  };
  for (const TCase& c : cases) {
    // The reset matters here, since writing a split can itself move the start date on to today.
    ResetEntry();
    LoadAspirin();
    c.edit(Entry);
    const TRef<IQDMedications> list = Write();
    // A wrong count ends the whole test, not just this case, because the loop below would
    // otherwise index past the groups written.
    ASSERT_EQ(list->Count(), static_cast<std::int32_t>(c.groups.size())) << c.name;
    for (std::size_t i = 0; i < c.groups.size(); ++i)
      EXPECT_EQ(ReadGroup(list, static_cast<int>(i)), c.groups[i]) << c.name << " group " << i;
  }
}

// With no earlier frequency on record there is nothing to archive, so filling it in is a
// completion and not a change: "" to BD gives one group, where BD to TDS gives two.
TEST_F(MedicationEntryTest, AnEmptyLoadedFrequencyCountsAsUnchanged) {
  LoadAspirin();
  Entry.LoadRepeats("");
  Entry.Current.Repeats = "BD";
  EXPECT_FALSE(Entry.DetailsChanged());
  EXPECT_EQ(Write()->Count(), 1);
}

// Makes the same BD to TDS edit that splits a current medication in the table above; the past flag
// alone keeps it to one group.
TEST_F(MedicationEntryTest, APastMedicationIsNeverSplit) {
  LoadAspirin();
  Entry.Current.Repeats = "TDS";
  EXPECT_EQ(Write(true)->Count(), 1);
}

// Calls the single-group step directly, without the comparison that FormToMedication makes. Saving
// twice into one list shows that it appends, and that the order number, token and notes are still
// there for the second group, as a split needs.
TEST_F(MedicationEntryTest, TheGroupCarriesOrderControlOrderNumberTimeScriptTypeAndReason) {
  LoadAspirin();
  Entry.Current.Notes = "for pain";
  Entry.Current.Indication = EntryCE("22253000", "Pain", "SCT");
  Entry.SetPrescriptionType(TPrescriptionType::ptPrivate);
  Entry.Current.ERXBarcode = "TOKEN9";
  Entry.SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  const TRef<IQDMedications> list = MakeRef<TebMedications>();
  Entry.SaveDetailsToMedicationList(list, false);
  Entry.SaveDetailsToMedicationList(list, false);
  ASSERT_EQ(list->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const TRef<IQDMedication> group = list->GetMedication(i);
    const TRef<IORC> orc = group->GetORC();
    EXPECT_EQ(orc->getOrder_Control(), "RE");
    EXPECT_EQ(orc->getPlacer_Order_Number()->GetEntityIdentifier(), "ORD-1");
    EXPECT_EQ(orc->getDate_Of_Transaction(), "20261231101500+1100");
    // The prescription token travels as the parent order number, and its namespace marks it as an
    // electronic prescription. The referral test reads the same shape back into ERXBarcode.
    const TRef<IHL7EI> parent = orc->getParent_Result()->GetParentsPlacerOrderNumber();
    EXPECT_EQ(parent->GetEntityIdentifier(), "TOKEN9");
    EXPECT_EQ(parent->GetNameSpaceID(), "PRESCRIPTION_EPRESCRIBING");
    const TRef<IRXO> rxo = group->GetRXO();
    EXPECT_EQ(rxo->GetRequested_Give_Code()->GetIdentifier(), "A1");
    EXPECT_EQ(rxo->GetRequested_Give_Units()->GetNameOfCodingSystem(), "ISO+");
    ASSERT_EQ(rxo->Providers_Pharmacy_Instructions_count(), 1);
    // The script type has no field of its own: it goes out as a pharmacy instruction with the
    // fixed identifier SCRIPT_TYPE and the type's name as text. ReadReferralDetails finds the type
    // again from the same pair.
    EXPECT_EQ(rxo->GetProviders_Pharmacy_Instructions(0)->GetIdentifier(), "SCRIPT_TYPE");
    EXPECT_EQ(rxo->GetProviders_Pharmacy_Instructions(0)->GetText(), "Private");
    EXPECT_EQ(rxo->GetIndication(0)->GetIdentifier(), "22253000");
    EXPECT_EQ(group->GetRXR()->getRoute()->GetNameOfCodingSystem(), "HL70162");
    EXPECT_EQ(group->GetRXR()->getRoute()->GetText(), "Oral");
    ASSERT_EQ(group->GetRXO_OBXCount(), 1);
    group->SetRXO_OBXIndex(0);
    const TRef<IOBX> obx = group->GetRXO_OBX();
    EXPECT_EQ(obx->GetValue_Type(), "FT");
    // Notes go out under the LOINC code 8251-1 with a SNOMED CT code as the alternate. The reader
    // relies on this identifier to tell the notes from other OBX segments, so the two sides must
    // stay in step.
    EXPECT_EQ(obx->GetObservation_Identifier()->GetIdentifier(), "8251-1");
    EXPECT_EQ(obx->GetObservation_Identifier()->GetText(), "Reason");
    EXPECT_EQ(obx->GetObservation_Identifier()->GetNameOfCodingSystem(), "LN");
    EXPECT_EQ(obx->GetObservation_Identifier()->GetAlternateIdentifier(), "371541002");
    EXPECT_EQ(obx->GetObservation_Identifier()->GetNameOfAlternateCodingSystem(), "SCT");
    EXPECT_EQ(obx->GetObserv_Results_Status(), "F");
  }
}

// Ingredients are flattened across the pack's items: two items of two ingredients give four RXC
// segments, in item order and then ingredient order.
TEST_F(MedicationEntryTest, ATPUUPackWritesItsStrengthFormAndOneRXCPerIngredient) {
  const TRef<TRxPackList> packs = TRxPackList::FromJSON(kEntryPackJSON);
  ASSERT_EQ(packs->GetCount(), 1);
  Entry.Current.Concept = EntryCE("11", "Combo 5/10 tablet", "AUSDI");
  Entry.Current.MedicationText = "Combo 5/10 tablet";
  // The pack is used only because the text above equals the concept's text.
  Entry.Current.Pack = packs->GetRxPack(0);
  Entry.SetIsNew(true);
  const TRef<IQDMedications> list = Write();
  const TRef<IQDMedication> group = list->GetMedication(0);
  const TRef<IRXO> rxo = group->GetRXO();
  EXPECT_EQ(rxo->GetRequested_Give_Code()->GetNameOfCodingSystem(), "MIMS");
  // Strength and form come from the pack's ActiveAmount, ActiveUnits and Form, not from the name:
  // "Combo 5/10 tablet" gives 15 mg.
  EXPECT_EQ(rxo->GetRequested_Give_Strength(), "15");
  EXPECT_EQ(rxo->GetRequested_Give_Strength_Units()->GetIdentifier(), "mg");
  EXPECT_EQ(rxo->GetRequested_Dosage_Form()->GetText(), "tablet");
  ASSERT_EQ(group->GetRXCCount(), 4);
  const char* codes[] = {"101", "102", "103", "104"};
  const char* strengths[] = {"5", "10", "1", "2"};
  // The units get a coding system only when the ingredient has a unit code, so beta, whose code is
  // empty, has none. This name is spelt with an underscore, while the component code's system has
  // a hyphen; they are two separate strings.
  const char* unitSystems[] = {"MIMS_GENERIC", "", "MIMS_GENERIC", "MIMS_GENERIC"};
  for (int i = 0; i < 4; ++i) {
    group->SetRXCIndex(i);
    const TRef<IRXC> rxc = group->GetRXC();
    EXPECT_EQ(rxc->getRX_Component_Type(), "B");
    EXPECT_EQ(rxc->getComponent_Code()->GetIdentifier(), codes[i]);
    EXPECT_EQ(rxc->getComponent_Code()->GetNameOfCodingSystem(), "MIMS-GENERIC");
    EXPECT_EQ(rxc->getComponent_Amount(), strengths[i]);
    EXPECT_EQ(rxc->getComponent_Units()->GetNameOfCodingSystem(), unitSystems[i]) << i;
  }
}

// "Aspirin plus" no longer matches the picked concept "Aspirin", so the pick's code, strength,
// form and ingredients would describe another medicine. The typed words are kept under a
// placeholder local code.
TEST_F(MedicationEntryTest, TextTypedOverAPickIsWrittenAsLocalTextWithoutThePack) {
  const TRef<TRxPackList> packs = TRxPackList::FromJSON(kEntryPackJSON);
  Entry.Current.Concept = EntryCE("11", "Aspirin", "MIMS");
  Entry.Current.MedicationText = "Aspirin plus";
  // The pack stays set, so the empty strength and form and the missing RXC segments below come
  // from the text mismatch alone.
  Entry.Current.Pack = packs->GetRxPack(0);
  Entry.SetIsNew(true);
  const TRef<IQDMedication> group = Write()->GetMedication(0);
  const TRef<IHL7CE> code = group->GetRXO()->GetRequested_Give_Code();
  EXPECT_EQ(code->GetIdentifier(), "0:0:0:0");
  EXPECT_EQ(code->GetText(), "Aspirin plus");
  EXPECT_EQ(code->GetNameOfCodingSystem(), "L");
  EXPECT_EQ(group->GetRXO()->GetRequested_Give_Strength(), "");
  EXPECT_EQ(group->GetRXO()->GetRequested_Dosage_Form()->GetText(), "");
  EXPECT_EQ(group->GetRXCCount(), 0);
}

// An end date is required, and has to be a real date, only for a past medication. 20260230 has the
// right shape but fails because February has no 30th day.
TEST_F(MedicationEntryTest, ValidationNamesTheProblem) {
  struct {
    const char* text;
    bool past;
    const char* endDate;
    // Serves as the verdict too: an empty message means the case must pass.
    const char* message;
  } cases[] = {
      {"", false, "", "Selected concept error: check text."},
      {"Aspirin", false, "", ""},
      {"Aspirin", true, "", "Past medication (Aspirin) requires an End Date."},
      {"Aspirin", true, "20260230", "Past medication (Aspirin) End Date (20260230) error."},
      // Not even digits: told to the user as the same error instead of raising.
      {"Aspirin", true, "2026ab", "Past medication (Aspirin) End Date (2026ab) error."},
      {"Aspirin", true, "20260301", ""},
  };
  // The presenter is not reset between cases. Each one replaces the concept and end date, and
  // MedicationText is never set, so the name in the messages comes from the concept.
  for (const auto& c : cases) {
    Entry.Current.Concept = EntryCE("", c.text, "");
    Entry.Current.EndDate = c.endDate;
    // Passing in old text shows that validation clears the message on success instead of leaving
    // it alone.
    std::string message = "stale";
    EXPECT_EQ(Entry.IsValidated(c.past, message), std::string(c.message).empty()) << c.endDate;
    EXPECT_EQ(message, c.message);
  }
}

// Turns the present values into an item without validating first. The unreadable end date "2026ab"
// becomes the null date, so making the item does not fail on it.
TEST_F(MedicationEntryTest, TheMedicationItemTakesTheControlsAndLeavesABadDateEmpty) {
  LoadAspirin();
  Entry.Current.Notes = "at night";
  Entry.Current.EndDate = "2026ab";
  Entry.Current.Indication = EntryCE("22253000", "Pain", "SCT");
  const TRef<IQDMedicationItem> item = Entry.GetMedicationItem();
  EXPECT_EQ(item->GetDrugID(), "A1");
  EXPECT_EQ(item->GetName(), "Aspirin");
  EXPECT_EQ(item->GetDrugSourceID(), 2);
  EXPECT_EQ(item->GetFrequency(), "BD");
  EXPECT_EQ(item->GetInstructions(), "at night");
  EXPECT_EQ(item->GetStrength(), "5 mg");
  // The route is packed into one string of code, text and coding system; ReadCurrentMedication
  // takes the same form apart again.
  EXPECT_EQ(item->GetRoute(), "PO^Oral^HL70162");
  EXPECT_DOUBLE_EQ(item->GetStartDate(), EncodeDate(2026, 3, 1));
  EXPECT_DOUBLE_EQ(item->GetEndDate(), kHL7NullDate);
  // Only the leading identifier is compared, which leaves the rest of the indication's text form
  // open.
  EXPECT_EQ(item->GetIndication().substr(0, 8), "22253000");
}

// Runs through a shared table in which each entry pairs an RXO segment with the dose text to be
// shown. The segment is spliced in after the ORC, so that both belong to the one medication group.
TEST_F(MedicationEntryTest, AReferralOrderShowsTheDoseOrdered) {
  for (const TOrderedDose& dose : OrderedDoses()) {
    SCOPED_TRACE(dose.Name);
    const TRef<IREFAccess> access = CreateREFAccess(
        "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
        "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
        "PRD|RP^Referrer|REFERRING^DOCTOR\rPID|1||P1^^^AUTH||FIRST^PATIENT\rORC|NW|RX1\r" +
        std::string(dose.RXO) + "\r");
    const TRef<IMESSAGE_REF> ref = access->GetREF();
    // Picks the group that ReadReferralDetails reads, so it has to come before that call.
    ref->SetMedicationIndex(0);
    ResetEntry();
    Entry.ReadReferralDetails(ref);
    EXPECT_EQ(Entry.Current.Dose, dose.Shown);
  }
}

// The first group has a route, notes, token, indication and script type; the second has only an
// ORC and an RXO. Reading must cope with both and leave absent parts empty.
TEST_F(MedicationEntryTest, AReferralGroupIsReadWithWhateverItHas) {
  // Fields are found by counting bars: the token sits in ORC-8, while the second order's timing is
  // in ORC-7, with the frequency in component 2 and the start and end in components 4 and 5. One
  // bar more or less moves a value into another field.
  const TRef<IREFAccess> access = CreateREFAccess(
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
      "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
      "PRD|RP^Referrer|REFERRING^DOCTOR\r"
      "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
      "ORC|NW|RX1||||||TOKEN1&PRESCRIPTION_EPRESCRIBING&&L\r"
      "RXO|MED1^Drug one^L|2.5||MG^mg||SCRIPT_TYPE^RPBS^L||||||||||||||IND^Pain^L\r"
      "RXR|PO^Oral^HL70162\r"
      "OBX|1|FT|X^Dose^L||not this||||||F\r"
      "OBX|2|FT|8251-1^reason^LN||first reason||||||F\r"
      "OBX|3|FT|8251-1^Reason^LN||second reason||||||F\r"
      "ORC|NW|RX2|||||^TDS^^20250101^20251231\r"
      "RXO|MED2^Drug two^L|5\r");
  const TRef<IMESSAGE_REF> ref = access->GetREF();
  ref->SetMedicationIndex(0);
  Entry.ReadReferralDetails(ref);
  // The units are sent as MG^mg, and the dose shows the text "mg" rather than the identifier.
  EXPECT_EQ(Entry.Current.Dose, "2.5 mg");
  EXPECT_EQ(Entry.Current.RouteCode, "PO");
  // The first OBX is passed over for its different code. The next two both carry 8251-1, and the
  // earlier one wins.
  EXPECT_EQ(Entry.Current.Notes, "first reason");
  EXPECT_EQ(Entry.Current.ERXBarcode, "TOKEN1");
  ASSERT_TRUE(Entry.Current.Indication);
  EXPECT_EQ(Entry.Current.Indication->GetIdentifier(), "IND");
  EXPECT_EQ(Entry.PrescriptionType(), TPrescriptionType::ptRPBS);

  // A new presenter ensures that the empty values below come from the second group and are not
  // affected by what the first one loaded.
  ResetEntry();
  ref->SetMedicationIndex(1);
  Entry.ReadReferralDetails(ref);
  EXPECT_EQ(Entry.Current.Dose, "5");
  EXPECT_EQ(Entry.Current.Repeats, "TDS");
  EXPECT_EQ(Entry.Current.StartDate, "20250101");
  EXPECT_EQ(Entry.Current.EndDate, "20251231");
  EXPECT_EQ(Entry.Current.RouteCode, "");
  EXPECT_EQ(Entry.Current.Notes, "");
  EXPECT_FALSE(Entry.Current.Indication);
  // Without a SCRIPT_TYPE instruction the type is ptPBS, so a group that says nothing still has
  // one.
  EXPECT_EQ(Entry.PrescriptionType(), TPrescriptionType::ptPBS);
}

// Reading an item fills the current values and the comparison base alike, so an untouched
// medication reports no change. The later move from "5 mg" to "10 mg" is then seen as one.
TEST_F(MedicationEntryTest, ReadingAnItemLoadsItsValuesAsTheComparisonBase) {
  TRef<IQDMedicationItem> item(new TQDMedicationItem());
  item->SetName("Aspirin");
  item->SetFrequency("BD");
  item->SetStrength("5 mg");
  item->SetInstructions("with food");
  item->SetRoute("PO^Oral^HL70162");
  item->SetStartDate(EncodeDate(2026, 3, 1));
  item->SetEndDate(kHL7NullDate);
  item->SetPrescriptionType(TPrescriptionType::ptRPBS);
  Entry.ReadCurrentMedication(item);
  EXPECT_EQ(Entry.Current.Repeats, "BD");
  EXPECT_EQ(Entry.Current.RouteCode, "PO");
  EXPECT_EQ(Entry.Current.StartDate, "20260301");
  EXPECT_EQ(Entry.Current.EndDate, "");
  EXPECT_EQ(Entry.PrescriptionType(), TPrescriptionType::ptRPBS);
  EXPECT_FALSE(Entry.DetailsChanged());
  Entry.Current.Dose = "10 mg";
  EXPECT_TRUE(Entry.DetailsChanged());
}

// The row in a control grid, on the client framework with the look-up tables (the route box
// reads table 162 from them).
class MedicationPanelTest : public ::testing::Test {
 protected:
  // Qt needs the application object before the first widget is made, so this happens in the
  // constructor, ahead of SetUp.
  MedicationPanelTest() { EnsureApplication(); }
  void SetUp() override {
    FFramework = std::make_unique<TUiFramework>([] {
      RegisterXML();
      RegisterTerminology();
      RegisterLookupTables();
      RegisterHL7Registrar();
    });
    RegisterParsers();
    RegisterHL7();
    // The grid makes its rows by class name, so the panel class has to be registered before a test
    // calls SetPanelClassName and Add.
    RegisterMedicationPanel();
  }
  // Everything that holds the framework is let go before the framework itself. No event loop runs
  // between tests, so pending deferred deletions have to be sent by hand.
  void TearDown() override {
    // Rows the grid dropped go at the next event loop pass; they hold the framework till then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The medicine box made the drug-database client, which holds the framework.
    ReleaseMIMSIntegration();
    ReleaseMimsDiskCache();
    ReleaseFrameworkConfig();
    FFramework.reset();
  }

  // Held by pointer so that TearDown can choose the moment it goes, after its holders have been
  // released.
  std::unique_ptr<TUiFramework> FFramework;
};

TEST_F(MedicationPanelTest, ThePanelIsRegisteredAndHostsACollapsedFrameShowingToday) {
  TebControlGrid grid;
  grid.SetPanelClassName(kMedicationPanelClass);
  // The cast is the real check of registration: it yields null unless the grid made a medication
  // panel for that class name.
  auto* panel = dynamic_cast<TebMedicationPanel*>(grid.Add("m1", 0));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->Frame(), nullptr);
  EXPECT_FALSE(panel->Frame()->Expanded());
  EXPECT_EQ(panel->Frame()->height(), TfrMedication::kHeightSmall);
  // The frame runs on the real clock, unlike the presenter tests, so the expected date is worked
  // out at run time.
  EXPECT_EQ(panel->Frame()->edStartdate->HL7DateTime(), DateTimeToHL7Date(Now()));
  EXPECT_FALSE(panel->isValid());
  // Expanding is asked of the frame, but the panel around it must grow as well, or the grid would
  // cut off the larger row.
  panel->Frame()->SetExpanded(true);
  EXPECT_EQ(panel->Frame()->height(), TfrMedication::kHeightLarge);
  EXPECT_EQ(panel->height(), TfrMedication::kHeightLarge);
  // For a medication already on record the medicine's name is fixed.
  panel->SetIsNew(false);
  EXPECT_TRUE(panel->Frame()->edMedication->isReadOnly());
}

// A current medication's captions stay on the screen whether its row has the focus or not: one
// filled and left still says what its medicine, dose, frequency, dates and route are.
TEST_F(MedicationPanelTest, ARowKeepsItsCaptionsWhenTheFocusLeavesIt) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new TebControlGrid(&window);
  grid->SetPanelClassName(kMedicationPanelClass);
  layout->addWidget(grid, 1);
  // A field outside the grid, so that the focus can leave the row while the window stays active.
  auto* elsewhere = new QLineEdit(&window);
  layout->addWidget(elsewhere);
  auto* panel = dynamic_cast<TebMedicationPanel*>(grid->Add("m1", 0));
  ASSERT_NE(panel, nullptr);
  TfrMedication* frame = panel->Frame();
  window.resize(800, 300);
  window.show();
  window.activateWindow();
  // Focus only moves reliably in an active window, so the test stops here if the window never
  // becomes active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Collects the texts of the captions that are not hidden, in the same fixed order as the
  // expected list, so one comparison catches a missing, renamed or extra caption.
  const auto captions = [frame] {
    std::vector<std::string> shown;
    for (QLabel* label : {frame->lbMedication, frame->lbDose, frame->lbRepeatPattern,
                          frame->lbStartdate, frame->lbEnddate, frame->lbRoute})
      if (label->isVisibleTo(frame->window())) shown.push_back(label->text().toStdString());
    return shown;
  };
  const std::vector<std::string> all = {"Medication", "Unit Dose", "Frequency",
                                        "Start Date", "End Date",  "Route"};
  EXPECT_EQ(captions(), all) << "an empty row";
  // The focus goes in before the row is filled, so that the later move to the other field is a
  // real leaving of a filled row.
  frame->edDose->setFocus();
  frame->edMedication->SetNewCE(CustomDrugCE("Warfarin"));
  frame->edDose->setText(QStringLiteral("5 mg"));
  EXPECT_EQ(captions(), all) << "while the row has the focus";
  elsewhere->setFocus();
  // A focus change can arrive through the event loop, so the test waits up to two seconds for it
  // before looking at the captions.
  ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }, 2000));
  EXPECT_EQ(captions(), all) << "the row filled and left";
}

// Once a prescription token exists, the details it was issued for may no longer be edited. Text
// and date boxes become read-only, while the indication and route boxes are disabled.
TEST_F(MedicationPanelTest, ATokenLocksTheDetailsAndMenuItemsNeedAPack) {
  TfrMedication frame;
  frame.edMedication->SetNewCE(CustomDrugCE("Warfarin"));
  frame.SetERXBarcode("TOKEN1");
  // The lock is checked after the row is entered, the point at which a user could start to edit.
  frame.FrameEnter();
  EXPECT_TRUE(frame.edDose->isReadOnly());
  EXPECT_TRUE(frame.edNotes->isReadOnly());
  EXPECT_TRUE(frame.edERXBarcode->isReadOnly());
  EXPECT_TRUE(frame.edStartdate->isReadOnly());
  EXPECT_FALSE(frame.edIndication->isEnabled());
  EXPECT_FALSE(frame.edRoute->isEnabled());

  // A typed medicine has no pack: nothing to represcribe, show or display.
  frame.WritePrescriptionCallBack = [](const TRef<IQDMedicationItem>&, TPrescriptionStatusType) {};
  frame.SetMIMSDrugInfoCallback([](const std::string&) {});
  // Called directly in place of opening the menu. Both callbacks are set by now, so the disabled
  // items come from the missing pack and not from a missing handler.
  frame.PopupMenu1Popup();
  EXPECT_FALSE(frame.WritePrescription1->isEnabled());
  EXPECT_FALSE(frame.OpenMIMSmedinfo1->isEnabled());
  EXPECT_FALSE(frame.mniDisplayCMI->isEnabled());
  EXPECT_FALSE(frame.CanDisplayCMI());

  // The drug list keeps a place for a medication without a pack.
  const TRef<TRxPackList> drugs = MakeRef<TRxPackList>();
  frame.WriteToQDDrugList(drugs);
  ASSERT_EQ(drugs->GetCount(), 1);
  // The entry is counted but its pack is null, so code that walks the list has to test each pack
  // before using it.
  EXPECT_FALSE(drugs->GetPack(0));
}

// An indication the row was given as words alone (the prescription writer's own, a peer's) is
// kept as it came and OK lets it through (words a person types with no term chosen are named at
// OK: the record's round trip sweeps that).
TEST_F(MedicationPanelTest, AGivenIndicationIsKeptAsItCameAndPassesOK) {
  TfrMedication frame;
  frame.Presenter().SetOrderingProvider(nullptr);
  TRef<IQDMedicationItem> item(new TQDMedicationItem());
  item->SetName("Testoprofen");
  item->SetFrequency("BD");
  item->SetStartDate(EncodeDate(2026, 3, 1));
  item->SetEndDate(kHL7NullDate);
  // The caret leaves the identifier empty and puts the words in the text part, so there is no code
  // to match against a term.
  item->SetIndication("^Back pain");
  frame.ReadCurrentMedication(item);
  frame.SetIsNew(true);
  std::string message;
  EXPECT_TRUE(frame.IsValidated(false, message)) << message;
  // Empty means there is nothing to complain about: the words came with the item and were not
  // typed in and left without a chosen term.
  EXPECT_EQ(frame.UnchosenIndication(), "");
  TRef<IQDMedications> list = MakeRef<TebMedications>();
  frame.FormToMedication(list, false);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetMedication(0)->GetRXO()->GetIndication(0)->GetText(), "Back pain");
}

// Follows one item through the widgets: load, validate, edit the frequency, write the split, then
// write as a past medication with a bad end date.
TEST_F(MedicationPanelTest, TheFrameLoadsAnItemAndWritesItBackThroughItsControls) {
  TfrMedication frame;
  frame.Presenter().SetOrderingProvider(nullptr);
  frame.SetOrderNumber("ORD-7");
  frame.SetTransactionDate("20261231101500");
  TRef<IQDMedicationItem> item(new TQDMedicationItem());
  item->SetName("Warfarin");
  item->SetFrequency("nocte");
  item->SetStrength("5 mg");
  item->SetInstructions("check INR");
  item->SetStartDate(EncodeDate(2026, 3, 1));
  item->SetEndDate(kHL7NullDate);
  frame.ReadCurrentMedication(item);
  // Marks the row as an existing medication; as a new one it would write a single group whatever
  // was edited.
  frame.SetIsNew(false);
  EXPECT_EQ(frame.SelectMedicationName(), "Warfarin");
  EXPECT_EQ(frame.edDose->text().toStdString(), "5 mg");
  EXPECT_EQ(frame.edStartdate->HL7DateTime(), "20260301");
  std::string message;
  EXPECT_FALSE(frame.IsValidated(true, message));
  EXPECT_EQ(message, "Past medication (Warfarin) requires an End Date.");
  EXPECT_TRUE(frame.IsValidated(false, message));

  // Frequency changed: the loaded one is archived and the new one starts today.
  frame.edRepeatPattern->setEditText(QStringLiteral("mane"));
  TRef<IQDMedications> list = MakeRef<TebMedications>();
  frame.FormToMedication(list, false);
  ASSERT_EQ(list->Count(), 2);
  const std::string today = DateTimeToHL7Date(Now());
  // Both groups carry the same dose and notes; only the frequency and dates differ, with today as
  // the end of the first and the start of the second.
  EXPECT_EQ(ReadGroup(list, 0),
            (TWrittenGroup{"5", "mg", "nocte", "20260301", today, "", "check INR"}));
  EXPECT_EQ(ReadGroup(list, 1), (TWrittenGroup{"5", "mg", "mane", today, "", "", "check INR"}));
  EXPECT_EQ(list->GetMedication(0)->GetRXO()->GetRequested_Give_Code()->GetNameOfCodingSystem(),
            "CUSTOM-DRUG");
  // Writing the split also changes the row: its start box moves from 20260301 to today, in line
  // with the details now in force.
  EXPECT_EQ(frame.edStartdate->HL7DateTime(), today);

  // An end date the edit cannot read is named by validation and never written.
  frame.edEnddate->setText(QStringLiteral("soon"));
  EXPECT_FALSE(frame.IsValidated(true, message));
  EXPECT_EQ(message, "Past medication (Warfarin) End Date (soon) error.");
  list = MakeRef<TebMedications>();
  // Writing does not depend on validation having passed: the group is still produced, only with an
  // empty end date. A caller that must not lose the date has to check IsValidated first.
  frame.FormToMedication(list, true);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(ReadGroup(list, 0).End, "");
}

}  // namespace
}  // namespace halyard

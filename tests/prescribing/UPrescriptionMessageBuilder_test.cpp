// The prescription's ORM^O01: the order control code, placer numbers and token per status and
// selection, the give code, the dose as typed through to the script history, the strength and
// dispense fields of synthetic packs, the pharmacy instructions and supplementary codes in their
// order, the notes and a custom drug.
#include "prescribing/UPrescriptionMessageBuilder.h"

#include <gtest/gtest.h>

#include <regex>

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/Medications.h"
#include "hl7/util/UPrescriptionDose.h"
#include "hl7client/calls/HL7Combo.h"
#include "medication/URxPackList.h"
#include "prescribing/PrescriptionOrderTestSupport.h"
#include "prescribing/UMedicationListPrinter.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"
#include "prescribing/ebMedicationItemStates.h"
#include "support/OrderedDoses.h"

namespace halyard {
namespace {

// Drives the message builder from a prescription made by the base fixture and checks the ER7 text
// it returns, field by field. Tests that follow a script further hand that text back as the reply
// of the history retriever, so one string is both the order sent and the history read. The
// fixture's helpers supply the pack, prescription and item; a test changes only what its
// expectation depends on, then builds. Packs and prescriptions are shared by reference, so a
// change made after a build shows in the next one.
class PrescriptionMessageBuilderTest : public TPrescriptionOrderTest {
 protected:
  // Makes a new builder for each call, so a test can change its prescription and build again with
  // nothing left over from the first message. Reusing one builder is tested separately in
  // ExecuteAgainStartsAfresh.
  static std::string Build(const TRef<IQDPrescriptionData>& prescription) {
    return MakeRef<TPrescriptionMessageBuilder>(prescription)->Execute();
  }
  // The items of `reply` as the script history of `patient` reads them.
  static TRef<IQDMedicationItemList> HistoryItems(const std::string& reply,
                                                  const TRef<IPID>& patient) {
    // The retriever fills the list it is given, so each call starts with an empty one; otherwise
    // the items of an earlier reply would be counted in the callers' checks for exactly one item.
    TRef<IQDPrescriptionDataList> history = MakeRef<TQDPrescriptionDataList>();
    TPrescriptionHistoryMessageRetriever retriever;
    // Stands in for the HL7 call: the request is ignored and the given reply returned. The lambda
    // holds `reply` by reference, which is enough because Run is called before this function
    // returns.
    retriever.SetOnHL7Execute([&reply](THL7Combo&) { return reply; });
    retriever.SetPatient(patient);
    // "77" is also the first component of PID-2 in the patients and replies of the history tests;
    // keep them the same when changing either.
    retriever.Run("77", history, TDateRangeFilter::drAll);
    return history->GetMedications();
  }
};

// Two separate rules share this table. The status alone decides ORC-1, and the token alone decides
// whether ORC-8 and the notification OBX segments exist. The selection only names the middle part
// of ORC-8: TOK3 on paper gives "TOK3&PRESCRIPTION_PAPER&&L", TOK4 sent electronically gives
// "TOK4&PRESCRIPTION_EPRESCRIBING&&L".
TEST_F(PrescriptionMessageBuilderTest, StatusAndSelectionGiveOrderControlParentAndNotification) {
  struct Case {
    TPrescriptionStatusType status;
    TPrescriptionSelectionType selection;
    const char* token;
    const char* orderControl;
    const char* parent;
  };
  using S = TPrescriptionStatusType;
  using P = TPrescriptionSelectionType;
  // Each status comes once on paper and once electronic. The rows without a token fall on both
  // kinds (new and cease on paper, edit electronic), so being electronic is not enough to produce
  // a parent or a notification.
  const Case cases[] = {
      {S::pstNew, P::psltPaper, "", "NW", ""},
      {S::pstNew, P::psltElectronic, "TOK1", "NW", "TOK1&PRESCRIPTION_EPRESCRIBING&&L"},
      {S::pstEdit, P::psltPaper, "TOK2", "XO", "TOK2&PRESCRIPTION_PAPER&&L"},
      {S::pstEdit, P::psltElectronic, "", "XO", ""},
      {S::pstCancel, P::psltPaper, "TOK3", "CA", "TOK3&PRESCRIPTION_PAPER&&L"},
      {S::pstCancel, P::psltElectronic, "TOK4", "CA", "TOK4&PRESCRIPTION_EPRESCRIBING&&L"},
      {S::pstCease, P::psltPaper, "", "DC", ""},
      {S::pstCease, P::psltElectronic, "TOK5", "DC", "TOK5&PRESCRIPTION_EPRESCRIBING&&L"},
      {S::pstReissue, P::psltPaper, "TOK6", "RP", "TOK6&PRESCRIPTION_PAPER&&L"},
      {S::pstReissue, P::psltElectronic, "TOK7", "RP", "TOK7&PRESCRIPTION_EPRESCRIBING&&L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orderControl) + " " + c.token);
    const auto prescription = NewPrescription(TabletPack());
    prescription->SetPrescriptionStatusType(c.status);
    prescription->SetPrescriptionSelection(c.selection);
    prescription->GetPrescriptionToken()->SetToken(c.token);
    // The mobile number and email address are set even where the token is empty. The rows without
    // OBX segments therefore show that contact details alone send no notification.
    prescription->GetPrescriptionToken()->SetMobileNumber("0412345678");
    prescription->GetPrescriptionToken()->SetEmailAddress("pat@example.org");
    const std::string message = Build(prescription);
    EXPECT_EQ(ER7Field(message, "ORC", 1), c.orderControl);
    // The placer number is the group number of ORC-4 with "-1" added, and neither varies with the
    // status: a cancel or cease names the same order as the new prescription did.
    EXPECT_EQ(ER7Field(message, "ORC", 2), "GRP9-1^HOMEAF");
    EXPECT_EQ(ER7Field(message, "ORC", 4), "GRP9");
    EXPECT_EQ(ER7Field(message, "ORC", 8), c.parent);
    // Tests the first character, so an empty token takes the other branch. A token adds exactly
    // six OBX segments after the route.
    if (*c.token) {
      EXPECT_EQ(ER7SegmentNames(message),
                (std::vector<std::string>{"MSH", "PID", "ORC", "RXO", "RXR", "OBX", "OBX", "OBX",
                                          "OBX", "OBX", "OBX"}));
      // The last argument picks the OBX segment, counted from 0. The comparison stops after 28
      // characters, the length of the notification's name with its version, so whatever follows
      // the name in that field is left open.
      EXPECT_EQ(ER7Field(message, "OBX", 5, 0).substr(0, 28), "CEN-SendOrderNotification.v1");
      EXPECT_EQ(ER7Field(message, "OBX", 5, 1), "0412345678");
      EXPECT_EQ(ER7Field(message, "OBX", 5, 2), "pat@example.org");
      EXPECT_EQ(ER7Field(message, "OBX", 5, 4), c.token);
    } else {
      EXPECT_EQ(ER7SegmentNames(message), (std::vector<std::string>{"MSH", "PID", "ORC", "RXO", "RXR"}));
    }
  }
}

// Builds the same prescription twice: first with its optional parts unset, then with them filled
// in. The fields checked both times (MSH-6, ORC-7, RXO-7 and RXO-9) show what each option changes.
TEST_F(PrescriptionMessageBuilderTest, HeaderPatientAndOrderFields) {
  const auto prescription = NewPrescription(TabletPack());
  TRef<IPID> pid = Supports<IPID>(THL7ComboBase::SegmentFromString(
      "PID", "PID|||MRN1^^^HOMEAF^MR||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053"));
  prescription->SetPID(pid);
  std::string message = Build(prescription);
  EXPECT_EQ(ER7Field(message, "MSH", 9), "ORM^O01^ORM_O01");
  EXPECT_EQ(ER7Field(message, "MSH", 6), "");
  // Reading the patient into the prescription adds empty repetitions of the kinds it asks for.
  EXPECT_EQ(ER7Field(message, "PID", 3).substr(0, 17), "MRN1^^^HOMEAF^MR~");
  // Thirteen characters take in the name and the repetition separator after it, so the check holds
  // that the name arrives unchanged as the first repetition without saying what the added ones
  // contain.
  EXPECT_EQ(ER7Field(message, "PID", 5).substr(0, 13), "Citizen^Jane~");
  EXPECT_EQ(ER7Field(message, "PID", 7), "19800101");
  // The user's XCN with the prescriber's names, degree and number over it.
  EXPECT_EQ(ER7Field(message, "ORC", 12),
            "PR4455^Prescott^Pat^^^^MBBS^^HOMEAA&1.2.36.1&ISO^^^^UPIN");
  // Quantity, then frequency and repeats interval joined by "&", an empty third component, and the
  // start date in the fourth. With no interval set the subcomponent is 0, not empty.
  EXPECT_EQ(ER7Field(message, "ORC", 7), "30^BD&0^^20240304000000");
  EXPECT_EQ(ER7Field(message, "ORC", 15), "20240304102030");
  EXPECT_EQ(ER7Field(message, "ORC", 23), "0399990000^WPN^PH");
  EXPECT_EQ(ER7Field(message, "ORC", 24), "1 Main St^Carlton Clinic^Carlton^VIC^3053");
  EXPECT_EQ(ER7Field(message, "RXO", 9), "N");
  EXPECT_EQ(ER7Field(message, "RXO", 7), "^Take one twice daily");
  EXPECT_EQ(ER7Field(message, "RXO", 13), "2");
  EXPECT_EQ(ER7Field(message, "RXR", 1), "PO^Oral^HL70162");

  // My Health Record, an end date, an interval, an annotation, substitution and indications.
  prescription->SetUploadToMyHealthRecord(true);
  prescription->SetAnnotation("CTG01E");
  const auto item = Item(prescription);
  item->SetEndDate(EncodeDate(2024, 4, 1));
  // Clearing the start date shows that the dates keep their own places: the fourth component of
  // ORC-7 goes empty and the end date stays in the fifth, giving "30^BD&14^^^20240401000000". Were
  // the empty component dropped, the end date would read as a start date.
  item->SetStartDate(kHL7NullDate);
  item->SetRepeatsInterval(14);
  item->SetAllowBrandSubstitution(true);
  // Both indications are given already split into components, and RXO-20 carries them as two
  // repetitions, the item's own indication before the authority's.
  item->SetIndication("^Hypertension");
  item->SetAuthorityIndication("A1^Severe^L");
  message = Build(prescription);
  EXPECT_EQ(ER7Field(message, "MSH", 6),
            "My Health Record^0ACB1B6A-EFC6-4172-9D56-094DA6885208^GUID");
  EXPECT_EQ(ER7Field(message, "ORC", 7), "30^BD&14^^^20240401000000");
  EXPECT_EQ(ER7Field(message, "RXO", 7), "^Take one twice daily~^CTG01E");
  EXPECT_EQ(ER7Field(message, "RXO", 9), "G");
  EXPECT_EQ(ER7Field(message, "RXO", 20), "^Hypertension~A1^Severe^L");
}

// Follows a dose from typing to the script history. An accepted one is split: "500 mg" sends 500
// in RXO-2 and its units in RXO-4, with the whole text again in RXO-4's fifth component. A refused
// one leaves RXO-2 empty and travels only as that text, so no receiver can take a wrong number
// from it: "1/2 tablet" must not arrive as an amount of 1.
TEST_F(PrescriptionMessageBuilderTest, TheDoseTypedIsTheDoseSentAndTheDoseTheHistoryShows) {
  struct Case {
    const char* typed;
    // Refused at entry; a refused dose that reaches the builder all the same sends no amount.
    bool valid;
    const char* amount;
    const char* units;
    // What the script history reads back.
    const char* history;
  };
  // Some literals are cut in two after a hex escape, as in "\xC2\xA0" "000 IU". A hex escape takes
  // in all the hex digits that follow it, so without the cut the zeros of the dose would become
  // part of the character. Keep the cut when adding a row whose next character is 0-9 or a-f.
  const Case cases[] = {
      {"500 mg", true, "500", "mg^mg^ISO+^^500 mg", "500 mg"},
      {"5g", true, "5", "g^g^ISO+^^5g", "5g"},
      {"250", true, "250", "", "250"},
      {"0.5 mL", true, "0.5", "mL^mL^ISO+^^0.5 mL", "0.5 mL"},
      {"2 x 5 mg", true, "2", "x 5 mg^x 5 mg^ISO+^^2 x 5 mg", "2 x 5 mg"},
      {"10 %", true, "10", "%^%^ISO+^^10 %", "10 %"},
      {"1,000 IU", true, "1000", "IU^IU^ISO+^^1000 IU", "1000 IU"},
      {"1 000 IU", false, "", "^^^^1 000 IU", "1 000 IU"},
      {"1/2 tablet", false, "", "^^^^1/2 tablet", "1/2 tablet"},
      {"0,5 mg", false, "", "^^^^0,5 mg", "0,5 mg"},
      {"\xC2\xBD tablet", false, "", "^^^^\xC2\xBD tablet", "\xC2\xBD tablet"},
      {"1.5/2 ml", false, "", "^^^^1.5/2 ml", "1.5/2 ml"},
      {"+-2.5", false, "", "^^^^+-2.5", "+-2.5"},
      // A refused dose travels exactly as typed, its thousands comma too.
      {"1,000/2 IU", false, "", "^^^^1,000/2 IU", "1,000/2 IU"},
      // Unicode spaces, apostrophes and dashes between digits count as their ASCII forms: the
      // no-break space, the SI grouping space, a zero-width space, two apostrophes, an en dash
      // and a minus sign.
      {"1\xC2\xA0" "000 IU", false, "", "^^^^1\xC2\xA0" "000 IU", "1\xC2\xA0" "000 IU"},
      {"1\xE2\x80\xAF" "000 IU", false, "", "^^^^1\xE2\x80\xAF" "000 IU",
       "1\xE2\x80\xAF" "000 IU"},
      {"1\xE2\x80\x8B" "000 IU", false, "", "^^^^1\xE2\x80\x8B" "000 IU",
       "1\xE2\x80\x8B" "000 IU"},
      {"1'000 IU", false, "", "^^^^1'000 IU", "1'000 IU"},
      {"1\xE2\x80\x99" "000 IU", false, "", "^^^^1\xE2\x80\x99" "000 IU",
       "1\xE2\x80\x99" "000 IU"},
      {"1\xE2\x80\x93" "2 tablets", false, "", "^^^^1\xE2\x80\x93" "2 tablets",
       "1\xE2\x80\x93" "2 tablets"},
      {"\xE2\x88\x92" "2 mg", false, "", "^^^^\xE2\x88\x92" "2 mg", "\xE2\x88\x92" "2 mg"},
      // Below zero, with a minus of any kind.
      {"-1.5 ml", false, "", "^^^^-1.5 ml", "-1.5 ml"},
      {"-.5 ml", false, "", "^^^^-.5 ml", "-.5 ml"},
      // A range in words, after the amount or its first word, in any case and spacing.
      {"1 to 2 tablets", false, "", "^^^^1 to 2 tablets", "1 to 2 tablets"},
      {"1 or 2 tablets", false, "", "^^^^1 or 2 tablets", "1 or 2 tablets"},
      {"1 TO 2 tablets", false, "", "^^^^1 TO 2 tablets", "1 TO 2 tablets"},
      {"1to2 tablets", false, "", "^^^^1to2 tablets", "1to2 tablets"},
      {"0.5 Or 1 mL", false, "", "^^^^0.5 Or 1 mL", "0.5 Or 1 mL"},
      {"1 to\xC2\xA0" "2 tablets", false, "", "^^^^1 to\xC2\xA0" "2 tablets",
       "1 to\xC2\xA0" "2 tablets"},
      {"1 or \xC2\xBD tablet", false, "", "^^^^1 or \xC2\xBD tablet", "1 or \xC2\xBD tablet"},
      {"1 tablet or 2", false, "", "^^^^1 tablet or 2", "1 tablet or 2"},
      {"1 tablet to 2 tablets", false, "", "^^^^1 tablet to 2 tablets", "1 tablet to 2 tablets"},
      // A range whose dash follows the units, of any kind and spacing.
      {"1 tablet-2 tablets", false, "", "^^^^1 tablet-2 tablets", "1 tablet-2 tablets"},
      {"500mg-1000mg", false, "", "^^^^500mg-1000mg", "500mg-1000mg"},
      {"500 mg - 1000 mg", false, "", "^^^^500 mg - 1000 mg", "500 mg - 1000 mg"},
      {"1 tablet \xE2\x80\x93" " .5 tablet", false, "", "^^^^1 tablet \xE2\x80\x93" " .5 tablet",
       "1 tablet \xE2\x80\x93" " .5 tablet"},
      {"1 tablet-\xC2\xBD", false, "", "^^^^1 tablet-\xC2\xBD", "1 tablet-\xC2\xBD"},
      // Words that only look like one.
      {"2 drops to each eye", true, "2",
       "drops to each eye^drops to each eye^ISO+^^2 drops to each eye", "2 drops to each eye"},
      {"1 or more tablets", true, "1", "or more tablets^or more tablets^ISO+^^1 or more tablets",
       "1 or more tablets"},
      {"2 tonnes", true, "2", "tonnes^tonnes^ISO+^^2 tonnes", "2 tonnes"},
      {"1 x-ray film", true, "1", "x-ray film^x-ray film^ISO+^^1 x-ray film", "1 x-ray film"},
      {"1 tablet 2-3 times a day", true, "1",
       "tablet 2-3 times a day^tablet 2-3 times a day^ISO+^^1 tablet 2-3 times a day",
       "1 tablet 2-3 times a day"},
      {"1 tablet up to 4 times a day", true, "1",
       "tablet up to 4 times a day^tablet up to 4 times a day^ISO+^^1 tablet up to 4 times a day",
       "1 tablet up to 4 times a day"},
      // HL7's null value would send no dose at all.
      {"\"\"", false, "", "^^^^\"\"", ""},
      {"1 \"\"", false, "", "^^^^1 \"\"", "1 \"\""},
      {"1\"\"", false, "", "^^^^1\"\"", "1\"\""},
      // A control character is a blank, as the message would otherwise drop or widen it.
      {"2\tmg", true, "2", "mg^mg^ISO+^^2 mg", "2 mg"},
      {"2 mg\r\nmane", true, "2", "mg  mane^mg  mane^ISO+^^2 mg  mane", "2 mg  mane"},
      {"1\x01" "000 IU", false, "", "^^^^1 000 IU", "1 000 IU"},
      // A no-break space between the number and its units, or around the dose, is a blank.
      {"500\xC2\xA0mg", true, "500", "mg^mg^ISO+^^500\xC2\xA0mg", "500\xC2\xA0mg"},
      {"\xE2\x80\xAF" "2 tablets\xC2\xA0", true, "2", "tablets^tablets^ISO+^^2 tablets",
       "2 tablets"},
  };
  // Kept out of the table because its `typed` is a C string and would end at the NUL. The explicit
  // length of 4 keeps the NUL inside the string, where it has to become a blank like the other
  // control characters.
  EXPECT_EQ(ReadDose(std::string("2\0mg", 4)).Text, "2 mg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // DoseProblem answers with a message, and an empty one means that the dose is accepted.
    EXPECT_EQ(DoseProblem("Dose", c.typed).empty(), c.valid);
    const auto prescription = NewPrescription(TabletPack());
    const TRef<IPID> patient = Supports<IPID>(THL7ComboBase::SegmentFromString(
        "PID", "PID||77^^^HOMEAF|MRN1^^^HOMEAF^MR||Citizen^Jane||19800101|F"));
    prescription->SetPID(patient);
    // The writer sends what validation showed: the normalised dose.
    Item(prescription)->SetStrength(c.valid ? ReadDose(c.typed).Text : c.typed);
    // Refused rows reach the builder as typed, past the normalising of ReadDose. The row with \x01
    // between its digits still expects "1 000 IU", so the control character has to become a blank
    // on the way into the message as well as at entry.
    const std::string message = Build(prescription);
    EXPECT_EQ(ER7Field(message, "RXO", 2), c.amount);
    EXPECT_EQ(ER7Field(message, "RXO", 4), c.units);

    // The order read back as the script history reads its reply.
    const TRef<IQDMedicationItemList> items = HistoryItems(message, patient);
    // Stops the case here if the reply gave no item, since the next line reads item 0.
    ASSERT_EQ(items->GetCount(), 1);
    EXPECT_EQ(items->GetMedication(0)->GetStrength(), c.history);
  }
}

// Takes each shared dose through four readings that must agree: the printed medication list, the
// script history, the order sent when the item is prescribed again, and the history of that second
// order. A difference at any stage would show the prescriber a dose other than the one ordered.
TEST_F(PrescriptionMessageBuilderTest, EveryReaderOfAnOrderShowsTheDoseOrdered) {
  const TRef<IPID> patient = Supports<IPID>(THL7ComboBase::SegmentFromString(
      "PID", "PID||77^^^HOMEAF|MRN1^^^HOMEAF^MR||Citizen^Jane||19800101|F"));
  // Finds the first segment whose text begins with "RXO|" and parses it. With no such segment the
  // result is a null reference, which is why the caller asserts on it before reading the dose.
  const auto orderOf = [](const std::string& message) {
    for (const std::string& segment : ER7Segments(message))
      if (segment.rfind("RXO|", 0) == 0)
        return Supports<IRXO>(THL7ComboBase::SegmentFromString("RXO", segment));
    return TRef<IRXO>();
  };
  for (const TOrderedDose& dose : OrderedDoses()) {
    SCOPED_TRACE(dose.Name);
    const TRef<IRXO> received = Supports<IRXO>(THL7ComboBase::SegmentFromString("RXO", dose.RXO));
    ASSERT_TRUE(received);

    // The printed medication list: the Unit Dose cell.
    const TRef<IQDMedications> list = MakeRef<TebMedications>();
    // Copies the received order into the RXO of a newly added list entry, so the printer works
    // from the same fields that the history reads below.
    AssignRXO(received, Supports<IQDMedication>(list->Add())->GetRXO());
    // The callback gives the printer a set date instead of the current one, so the page does not
    // depend on the day the test is run.
    const std::string page = TMedicationListPrinter::New(list, patient, [] {
                               return EncodeDate(2026, 12, 31);
                             })->Execute("Current Medications");
    // The match keeps iterators into `page`, so the page has to stay in a named string for as long
    // as `cells` is read. The pattern takes the first row that opens with two plain cells and
    // captures the second.
    std::smatch cells;
    ASSERT_TRUE(std::regex_search(page, cells, std::regex("<tr><td>[^<]*</td><td>([^<]*)</td>")))
        << page;
    // An empty dose prints as a non-breaking space in its cell, whereas the history below gives
    // back the empty string itself.
    EXPECT_EQ(cells[1].str(), *dose.Shown ? dose.Shown : "&nbsp;");

    // The script history: the item's dose.
    const TRef<IQDMedicationItemList> items = HistoryItems(
        "MSH|^~\\&|SERVER|FAC|HALYARD|FAC|20260301||ORR^R0R|1|P|2.3.1\r"
        "PID||77^^^HOMEAF|||Citizen^Jane\rORC|NW|PL1^HALYARD\r" +
            std::string(dose.RXO) + "\rRXR|PO^Oral^HL70162\r",
        patient);
    ASSERT_EQ(items->GetCount(), 1);
    const TRef<IQDMedicationItem> item = items->GetMedication(0);
    EXPECT_EQ(item->GetStrength(), dose.Shown);

    // Prescribed again from the history, with the pack the history read: the order sent, and
    // that order as the next history shows it.
    const auto prescription = NewPrescription(item->GetPack());
    prescription->SetPID(patient);
    Item(prescription)->SetStrength(item->GetStrength());
    // The unusual-dose flag travels apart from the dose text, as UNUSUAL in RXO-5, so it has to be
    // copied along with the strength for the second order to repeat the first.
    Item(prescription)->SetUnusualOfficalDose(item->GetUnusualOfficalDose());
    const std::string message = Build(prescription);
    const TRef<IRXO> sent = orderOf(message);
    ASSERT_TRUE(sent) << message;
    // Reads the dose straight from the segment sent, before the history has a part in it. A
    // failure here points at the building of the order, and one only at the last check points at
    // reading it back.
    EXPECT_EQ(DoseShownOfRXO(*sent), dose.Shown) << message;
    const TRef<IQDMedicationItemList> again = HistoryItems(message, patient);
    ASSERT_EQ(again->GetCount(), 1);
    EXPECT_EQ(again->GetMedication(0)->GetStrength(), dose.Shown);
  }
}

// A script printed, sent, and printed again from the script history reads the same: the name
// the paper prints is the one the order carries (RXO-1's text), and the history prints the
// order's name again, never one made anew from the pack the order rebuilds without its
// quantities (an extended name with ", " and the units per pack gave ", 0"); every line of the
// medicines, the quantity flags' line too, which the reprint takes again from the catalogue's
// pack (the order says only "UNUSUAL"). Every prescribing type, with a pack whose maximum is
// its number of packs (the extended name's count), one whose maximum is not and that lists no
// ingredients (no ingredient name to print: the item's own), one with its ingredient, one given
// more than its official quantity, a pack no longer in the catalogue, a custom drug and a
// custom preparation (a pack of no official quantity) with a quantity.
TEST_F(PrescriptionMessageBuilderTest, AScriptPrintedAgainFromItsHistoryReadsAsTheFirstPrint) {
  using T = TActiveIngredientPrescribingType;
  const T types[] = {T::aiptBrandOnly, T::aiptActiveIngredientOnly,
                     T::aiptActiveIngredientAndBrandName,
                     T::aiptActiveIngredientAndBrandNameWithBSNotPermitted};
  const TRef<IPID> patient = Supports<IPID>(THL7ComboBase::SegmentFromString(
      "PID", "PID||77^^^HOMEAF|MRN1^^^HOMEAF^MR||Citizen^Jane||19800101|F"));
  struct TShape {
    const char* name;
    // A function instead of a pack, so that each prescribing type gets an object of its own and
    // nothing done to the pack in one pass carries over into the next.
    std::function<TRef<TRxPack>()> pack;
    bool outdated;
    // 30 is the official quantity of the tablet pack. Rows that leave it alone raise no flag,
    // while 31 gives the "more than" line and 20 the "less than" line.
    const char* quantity = "30";
    bool custom = false;  // a custom drug of that pack
    const char* unusual = "";  // RXO-12's alternate text
    const char* flagLine = nullptr;  // the quantity flags' line the page prints
  };
  // The tablet pack with one ingredient, whose contents are lifted from a pack parsed from JSON.
  // Only the contents are replaced, so the row differs from the plain tablet in its ingredient
  // alone.
  const auto withIngredient = [] {
    TRef<TRxPack> pack = TabletPack();
    pack->SetCompoundContents(
        TRxPack::FromJSON(R"({"Contents":[{"Id":1,"Ingredients":[{"Id":1,"Generic":"widgetamol",)"
                          R"("NominalStrength":"500","StrengthUnitCode":"mg"}]}]})")
            ->GetCompoundContents());
    return pack;
  };
  // No maximum quantity is set, so there is nothing to measure the typed quantity against, and the
  // row expects no flag line.
  const auto customPreparation = [] {
    auto pack = MakeRef<TRxPack>();
    pack->SetForm("paste");
    pack->SetActiveAmount("15");
    pack->SetActiveUnits("%");
    pack->SetNumberOfPacks(1);
    return pack;
  };
  const TShape shapes[] = {
      {"no ingredients, maximum 30 of 1 pack", [] { return TabletPack(); }, false},
      {"maximum of 1 pack",
       [] {
         // A maximum of 1 equals the pack's single pack, which is the case where the extended name
         // counts packs. The row types "1" to match that maximum, so it stays free of quantity
         // flags.
         TRef<TRxPack> pack = TabletPack();
         pack->SetMaximumQuantity(1);
         pack->SetPBSMedicinalProduct("Widgetol");
         return pack;
       },
       false, "1"},
      {"an ingredient", withIngredient, false},
      {"more than its official quantity", [] { return TabletPack(); }, false, "31", false,
       "UNUSUAL", "This is more than the official quantity."},
      {"less than its official quantity", withIngredient, false, "20", false, "UNUSUAL",
       "This is less than the official quantity."},
      {"outdated", [] { return TabletPack(); }, true},
      {"custom drug", [] { return TRef<TRxPack>(); }, false},
      {"custom preparation with a quantity", customPreparation, false, "1", true},
  };
  // The medicine line of a page: its bold name line; all its medicines' lines.
  const auto medicines = [](const TRef<IQDPrescriptionData>& data) {
    return TPrescriptionHTMLGenerator(data).MedicationListHTML(true, true, true);
  };
  const auto nameLine = [&medicines](const TRef<IQDPrescriptionData>& data) {
    const std::string list = medicines(data);
    // Cuts the list at the first pair of non-breaking spaces, which ends the name line. Should the
    // pair be missing, the whole list is returned and compared.
    return list.substr(0, list.find("&nbsp;&nbsp;"));
  };
  for (const TShape& shape : shapes) {
    // Plays the catalogue's copy when the script is printed again. It is a separate object from
    // the pack prescribed below, and null for the custom drug.
    const TRef<TRxPack> catalogued = shape.pack();
    for (const T type : types) {
      SCOPED_TRACE(std::string(shape.name) + " " + ActiveIngredientPrescribingTypeToStr(type));
      const auto prescription = NewPrescription(shape.pack());
      prescription->SetPID(patient);
      prescription->SetActiveIngredientPrescribingType(type);
      // As the writer leaves an item: its pack chosen, no drug identifier of its own, its
      // quantity typed and its flags set against the pack.
      const TRef<IQDMedicationItem> item = Item(prescription);
      item->SetDrugID("");
      item->SetIsOutdatedMedication(shape.outdated);
      item->SetQuantity(shape.quantity);
      if (shape.custom) item->SetName("Zinc oxide paste");
      // Has to come after the quantity is set, as the flags compare the two. The custom drug has
      // no pack and so nothing to compare with.
      if (item->GetPack()) SetOfficialQuantityFlags(*item, *item->GetPack());
      const std::string firstMedicines = medicines(prescription);
      if (shape.flagLine) {
        EXPECT_NE(firstMedicines.find(shape.flagLine), std::string::npos) << firstMedicines;
      }
      // Works both ways: a row with a flag line must print one, and a row without must print
      // neither the "more than" nor the "less than" wording, since both contain these two words.
      EXPECT_EQ(firstMedicines.find("official quantity") != std::string::npos,
                shape.flagLine != nullptr)
          << firstMedicines;
      const std::string first = nameLine(prescription);
      // The script names its medicine: the item's own name where the pack has none to give.
      EXPECT_TRUE(first.find("WIDGETOL") != std::string::npos ||
                  first.find("WIDGETAMOL") != std::string::npos ||
                  first.find("GRANDMA") != std::string::npos ||
                  first.find("ZINC OXIDE PASTE") != std::string::npos)
          << first;
      const std::string message = Build(prescription);
      // RXO-12's alternate text, its fifth component.
      std::vector<std::string> units(1);
      // Splits RXO-12 at its carets. "^tablet^^^UNUSUAL" gives five parts, the last at index 4,
      // while "^tablet" gives only two and counts as having no alternate text. The vector starts
      // with one empty part so that there is something to append to from the first character.
      for (const char c : ER7Field(message, "RXO", 12)) {
        if (c == '^') units.emplace_back(); else units.back() += c;
      }
      EXPECT_EQ(units.size() > 4 ? units[4] : std::string(), shape.unusual) << message;
      const std::string giveCode = ER7Field(message, "RXO", 1);
      // The name lies between the first and second carets of the give code: in "7001^Widgetol 500
      // mg tablet^MIMS^MPUU" it starts at position 5 and runs for 22 characters.
      const std::size_t text = giveCode.find('^') + 1;
      const std::string sent = giveCode.substr(text, giveCode.find('^', text) - text);
      ASSERT_FALSE(sent.empty()) << message;
      // The page prints the medicine's name in capitals, so the name sent is raised to capitals
      // before it is looked for.
      EXPECT_NE(first.find(UpperCase(sent)), std::string::npos)
          << "the paper names what the order carries: " << sent << "\n" << first;

      // HistoryItems is not used here because it returns only the items, and printing again needs
      // the whole prescription.
      TRef<IQDPrescriptionDataList> history = MakeRef<TQDPrescriptionDataList>();
      TPrescriptionHistoryMessageRetriever retriever;
      retriever.SetOnHL7Execute([&message](THL7Combo&) { return message; });
      retriever.SetPatient(patient);
      retriever.Run("77", history, TDateRangeFilter::drAll);
      ASSERT_EQ(history->GetCount(), 1) << message;
      const TRef<IQDPrescriptionData> read = history->GetPrescription(0);
      EXPECT_EQ(Item(read)->GetSentName(), sent);
      // The name line can be compared at once, but the full text only after the flags are restored
      // below: the order says UNUSUAL without saying whether the quantity was more or less than
      // the official one.
      EXPECT_EQ(nameLine(read), first) << message;
      // The reprint: its flags from the catalogue's pack of the order's drug identifier.
      RestoreOfficialQuantityFlags(*read->GetMedicationList(),
                                   [&catalogued](const std::string& drugID) {
                                     // 7001 is the drug identifier of the tablet pack. For another
                                     // identifier the lookup finds nothing, as for a medicine that
                                     // the catalogue does not hold.
                                     return drugID == "7001" ? catalogued : TRef<TRxPack>();
                                   });
      EXPECT_EQ(medicines(read), firstMedicines) << message;
    }
  }
}

// The same pack is prescribed in two states while being schedule 8 only in Victoria. There the
// maximum is written "Twenty" and RXO-6 opens with the schedule; in New South Wales it is "20" and
// the schedule is left out. Both follow the state of the prescription, not the mere presence of a
// schedule on the pack.
TEST_F(PrescriptionMessageBuilderTest, MaximumQuantityInWordsOnlyWhereControlled) {
  auto controlledHere = TabletPack();
  controlledHere->SetMaximumQuantity(20);
  controlledHere->GetPoisonSchedule()->Add(
      MakeRef<TRxPoisonScheduleItem>(-1, -1, TRxRegion::VIC, "S8"));
  std::string message = Build(NewPrescription(controlledHere, "VIC"));
  EXPECT_EQ(ER7Field(message, "RXO", 10), "Twenty^Maximum quantity");
  EXPECT_EQ(ER7Field(message, "RXO", 6),
            "S8^Schedule 8 Controlled Drugs^L~SCRIPT_TYPE^PBS^L~"
            "ACTIVE_INGREDIENT_PRESCRIBING^BrandOnly^L");
  message = Build(NewPrescription(controlledHere, "NSW"));
  EXPECT_EQ(ER7Field(message, "RXO", 10), "20^Maximum quantity");
  EXPECT_EQ(ER7Field(message, "RXO", 6),
            "SCRIPT_TYPE^PBS^L~ACTIVE_INGREDIENT_PRESCRIBING^BrandOnly^L");
  auto noMaximum = TabletPack();
  // A maximum of zero means that none is known, so RXO-10 stays empty and does not send a limit of
  // "0".
  noMaximum->SetMaximumQuantity(0);
  EXPECT_EQ(ER7Field(Build(NewPrescription(noMaximum)), "RXO", 10), "");
}

// The way of dispensing is chosen in order. An outdated item uses its typed quantity and form
// whatever its pack says. Otherwise a pack volume sends units times packs, 1 x 2 = 2 of "100 mL",
// and a maximum equal to the number of packs sends the units per pack in brackets. What remains
// falls back to the form.
TEST_F(PrescriptionMessageBuilderTest, DispenseAmountAndUnitsByPack) {
  struct Case {
    const char* name;
    const char* volume;
    int unitsPerPack, packs, maximum;
    bool outdated, moreThanOfficial;
    const char* amount;
    const char* units;
  };
  // The volume row is also marked as more than official, yet its fifth component reads "1x2": the
  // pack layout takes the place where UNUSUAL would stand. The outdated rows carry the same volume
  // and show that it is then ignored.
  const Case cases[] = {
      {"a volume: units times packs", "100", 1, 2, 5, false, true, "2", "^100 mL^^^1x2"},
      {"maximum equal to the packs", "", 30, 2, 2, false, false, "30", "^[30]"},
      {"the form", "", 30, 1, 5, false, true, "30", "^tablet^^^UNUSUAL"},
      {"outdated", "100", 1, 2, 5, true, false, "30", "^tablet"},
      {"outdated and unusual", "100", 1, 2, 5, true, true, "30", "^tablet^^^UNUSUAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pack = TabletPack();
    pack->SetPackUnitVolume(c.volume);
    // Set even where the volume is empty, so the second and third rows show that volume units
    // alone do not select dispensing by volume.
    pack->SetPackUnitVolUnits("mL");
    pack->SetUnitsPerPack(c.unitsPerPack);
    pack->SetNumberOfPacks(c.packs);
    pack->SetMaximumQuantity(c.maximum);
    const auto prescription = NewPrescription(pack);
    Item(prescription)->SetIsOutdatedMedication(c.outdated);
    Item(prescription)->SetMoreThanOfficalQuantity(c.moreThanOfficial);
    const std::string message = Build(prescription);
    EXPECT_EQ(ER7Field(message, "RXO", 11), c.amount);
    EXPECT_EQ(ER7Field(message, "RXO", 12), c.units);
  }
}

TEST_F(PrescriptionMessageBuilderTest, GiveStrengthFromActiveAmountElseIngredients) {
  auto pack = TabletPack();
  std::string message = Build(NewPrescription(pack));
  EXPECT_EQ(ER7Field(message, "RXO", 18), "500");
  EXPECT_EQ(ER7Field(message, "RXO", 19), "mg^mg^ISO+");
  // Without units the active amount is no longer used, although the amount itself is still there.
  // The strength then comes from the ingredients, or from the pack's own strength text if they
  // give none, and RXO-19 is empty because that text has no separate units.
  pack->SetActiveUnits("");
  pack->SetAdditionalInformation("as directed");
  message = Build(NewPrescription(pack));
  EXPECT_EQ(ER7Field(message, "RXO", 18), pack->IngredientStrength().empty()
                                              ? pack->Strength()
                                              : pack->IngredientStrength());
  // The expected value above is worked out from the pack by the same fallback, so two empty
  // strings would satisfy it. This check rules that out.
  EXPECT_FALSE(ER7Field(message, "RXO", 18).empty());
  EXPECT_EQ(ER7Field(message, "RXO", 19), "");
}

TEST_F(PrescriptionMessageBuilderTest, PharmacyInstructionsInTheirOrder) {
  struct Case {
    const char* name;
    TAuthorityType authority;
    const char* expected;
  };
  using A = TAuthorityType;
  // These two entries close the field for each authority type in the table, so a row lists only
  // what its authority puts in front of them.
  const char* tail = "SCRIPT_TYPE^RPBS^L~ACTIVE_INGREDIENT_PRESCRIBING^IngredientOnly^L";
  const Case cases[] = {
      {"streamlined: the code, then the authority",
       A::authStreamlined, "^STR123^AUSHIC~Authority Required Code^APP9-F77^L~"},
      {"section 100", A::authSec100,
       "S100^Section 100 Highly Specialised Drugs^L~Authority Required Code^APP9-F77^L~"},
      {"telephone", A::authTelephone, "Authority Required Code^APP9-F77^L~"},
      {"more repeats", A::authIncreaseNumberRepeats, "Authority Required Code^APP9-F77^L~"},
      {"restricted adds nothing", A::authRestricted, ""},
      {"none adds nothing", A::authNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prescription = NewPrescription(TabletPack());
    prescription->SetActiveIngredientPrescribingType(
        TActiveIngredientPrescribingType::aiptActiveIngredientOnly);
    const auto item = Item(prescription);
    item->SetPrescriptionType(TPrescriptionType::ptRPBS);
    item->SetAuthorityType(c.authority);
    // The approval, form and streamlined numbers are set for each row, the restricted and none
    // rows too. What is sent thus depends on the authority type and not on which numbers happen to
    // be filled in. Approval and form numbers are joined as "APP9-F77".
    item->SetAuthorityApprovalNumber("APP9");
    item->SetAuthorityFormNumber("F77");
    item->SetStreamlinedAuthorityCode("STR123");
    EXPECT_EQ(ER7Field(Build(prescription), "RXO", 6), std::string(c.expected) + tail);
  }

  // Everything at once, in the fixed order.
  auto pack = TabletPack();
  pack->AddControlDrugPoisonSchedule();
  pack->SetPrescribingStatus("PBS General");
  const auto prescription = NewPrescription(pack);
  prescription->SetPatientDVANumber("QX123");
  prescription->SetEmergencySupply(true);
  const auto item = Item(prescription);
  item->SetRegulation24(true);
  item->SetReceivedAuthorityPreviously(true);
  item->SetAuthorisationReferenceNumber("ARN55");
  item->SetPrescriptionType(TPrescriptionType::ptRPBS);
  // This one authority type adds two entries that do not stand together: the authority code before
  // the script type, and UNLISTED_REPAT_ITEM after it.
  item->SetAuthorityType(A::authRPBSUnlistedforRepat);
  item->SetAuthorityApprovalNumber("APP9");
  item->SetAuthorityFormNumber("F77");
  item->SetClosingTheGap(true);
  // The item's annotation goes into the CLOSING_THE_GAP entry as its fourth component, unlike the
  // prescription's own annotation, which becomes a second repetition of RXO-7.
  item->SetCTGAnnotation("CTG01E");
  item->SetDrugID(" ");  // a custom drug on a pack: the script type carries its status
  EXPECT_EQ(ER7Field(Build(prescription), "RXO", 6),
            "REG24^Regulation 24^L~PREVAUTH^Received Authority Previously^L~"
            "S8^Schedule 8 Controlled Drugs^L~ARN^ARN55^L~"
            "Authority Required Code^APP9-F77^L~SCRIPT_TYPE^RPBS^L^^PBS General~"
            "UNLISTED_REPAT_ITEM^Y^L~CLOSING_THE_GAP^Y^L^CTG01E~EMERGENCY_SUPPLY^Y^L~"
            "ACTIVE_INGREDIENT_PRESCRIBING^BrandOnly^L");
}

// The AMT entry is named after the term type, with a suffix in some cases: MPUU gains "-LEMI" when
// prescribed by brand only, and TPUU gains "-AIP" when the active ingredient is prescribed. The
// fifth component then holds the name to show, which for an outdated TPUU is the plain description
// in place of the brand or ingredient name.
TEST_F(PrescriptionMessageBuilderTest, AMTEntryByTermTypeAndPrescribingType) {
  using T = TActiveIngredientPrescribingType;
  struct Case {
    const char* termType;
    T prescribing;
    bool outdated;
    const char* expected;  // the AMT entry; the version and code system from the cache
  };
  const Case cases[] = {
      {"MPUU", T::aiptBrandOnly, false, "^MPUU-LEMI^AMT^20240131^^SCT-AU"},
      {"MPP", T::aiptActiveIngredientOnly, false, "^MPP^AMT^20240131^^SCT-AU"},
      {"MPUU", T::aiptActiveIngredientOnly, false, "^MPUU^AMT^20240131^^SCT-AU"},
      {"MPUU", T::aiptActiveIngredientAndBrandName, false, "^MPUU^AMT^20240131^BRAND^SCT-AU"},
      {"MPUU", T::aiptActiveIngredientAndBrandNameWithBSNotPermitted, false,
       "^MPUU^AMT^20240131^BRAND^SCT-AU"},
      {"TPUU", T::aiptBrandOnly, false, "^TPUU^AMT^20240131^^SCT-AU"},
      {"TPUU", T::aiptActiveIngredientOnly, false, "^TPUU-AIP^AMT^20240131^INGREDIENT^SCT-AU"},
      {"TPUU", T::aiptActiveIngredientOnly, true, "^TPUU-AIP^AMT^20240131^DESCRIPTION^SCT-AU"},
      {"TPUU", T::aiptActiveIngredientAndBrandName, false, "^TPUU-AIP^AMT^20240131^BRAND^SCT-AU"},
      {"TPUU", T::aiptActiveIngredientAndBrandName, true,
       "^TPUU-AIP^AMT^20240131^DESCRIPTION^SCT-AU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.termType) + " " + ActiveIngredientPrescribingTypeToStr(c.prescribing));
    auto pack = TabletPack();
    pack->SetTermType(c.termType);
    const auto prescription = NewPrescription(pack);
    prescription->SetActiveIngredientPrescribingType(c.prescribing);
    Item(prescription)->SetIsOutdatedMedication(c.outdated);
    std::string expected = c.expected;
    // BRAND, INGREDIENT and DESCRIPTION in the table stand for names taken from the pack. A word
    // that is absent changes nothing, so the three calls can run on each row although a row holds
    // one of them at most.
    auto replace = [&expected](const std::string& what, const std::string& with) {
      const auto at = expected.find(what);
      if (at != std::string::npos) expected.replace(at, what.size(), with);
    };
    replace("BRAND", pack->PackNameWithBrand());
    replace("INGREDIENT", pack->IngredientDescriptionWithoutStrengthForm());
    replace("DESCRIPTION", pack->DescriptionWithoutStrengthForm());
    // The AMT entry comes first in RXO-24, so the text up to the first repetition separator is
    // compared and the codes after it are left to the next test.
    const std::string codes = ER7Field(Build(prescription), "RXO", 24);
    EXPECT_EQ(codes.substr(0, codes.find('~')), expected);
  }
}

TEST_F(PrescriptionMessageBuilderTest, SupplementaryCodesInTheirOrder) {
  auto pack = TabletPack();
  pack->GetMappings()->Add(TRef<IRxCodeMappingItem>(
      MakeRef<TRxCodeMappingItem>(0, 0, "amt", "TPP", "9001")));
  // Mappings that must not be sent: a PBS one with no code and a SNOMED-CT one. The expected field
  // holds neither, while the AMT mapping added before them appears with its system spelt "amt", as
  // given.
  pack->GetMappings()->Add(
      TRef<IRxCodeMappingItem>(MakeRef<TRxCodeMappingItem>(0, 0, "PBS", "", "")));
  pack->GetMappings()->Add(
      TRef<IRxCodeMappingItem>(MakeRef<TRxCodeMappingItem>(0, 0, "SNOMED-CT", "Product", "3")));
  pack->SetManuCode("AF");
  const auto prescription = NewPrescription(pack);
  prescription->SetExcludeASL(true);
  prescription->SetSendToPharmacyString("Send to: Corner Pharmacy");
  prescription->SetNameOfPharmacy("Corner Pharmacy");
  std::string codes = ER7Field(Build(prescription), "RXO", 24);
  EXPECT_EQ(codes,
            "^TPUU^AMT^20240131^^SCT-AU~1234K^GENERAL^PBS~9001^TPP^amt~AF^^PBSM~MY_SL_CONSENT^N^L~"
            "SEND_TO_PHARMACY^Send to: Corner Pharmacy^L~NAME_OF_PHARMACY^Corner Pharmacy^L");
  // The manufacturer goes with an active-ingredient-only prescription.
  prescription->SetActiveIngredientPrescribingType(
      TActiveIngredientPrescribingType::aiptActiveIngredientOnly);
  codes = ER7Field(Build(prescription), "RXO", 24);
  EXPECT_EQ(codes.find("PBSM"), std::string::npos);
}

// The generic and the brand share the identifier 7001, so the term type at the end of the give
// code tells which was chosen: TPUU is the brand among the equivalents, and MPUU the generic
// itself. Prescribing by brand takes the first, and by active ingredient only the second.
TEST_F(PrescriptionMessageBuilderTest, GiveCodeOfTheChosenBrandAmongEquivalents) {
  auto generic = TabletPack();
  generic->SetTermType("MPUU");
  generic->SetDescription("widgetol 500 mg tablet, 30");
  auto brand = TabletPack();
  brand->SetDescription("Widgetol Forte 500 mg tablet, 30");
  auto equivalents = MakeRef<TRxEquivalentPacks>();
  equivalents->Add(TRef<IInterface>(brand));
  generic->SetEquivalentPacks(equivalents);
  const auto prescription = NewPrescription(generic);
  EXPECT_EQ(ER7Field(Build(prescription), "RXO", 1).substr(0, 5), "7001^");
  EXPECT_EQ(ER7Field(Build(prescription), "RXO", 1),
            PackToGiveCode(brand)->GetIdentifier() + "^" +
                prescription->ApplyActiveIngredientPrescribingTypeToMedName(Item(prescription)) +
                "^MIMS^TPUU");
  prescription->SetActiveIngredientPrescribingType(
      TActiveIngredientPrescribingType::aiptActiveIngredientOnly);
  EXPECT_EQ(ER7Field(Build(prescription), "RXO", 1), "7001^Widgetol 500 mg tablet^MIMS^MPUU");
  // Outdated: the item's name, and the generic's description without strength and form.
  Item(prescription)->SetIsOutdatedMedication(true);
  EXPECT_EQ(ER7Field(Build(prescription), "RXO", 1),
            "7001^Widgetol 500 mg tablet^MIMS^MPUU^" + generic->DescriptionWithoutStrengthForm());
}

// The PBS form code leads RXO-5 only when the pack has no term type. Once the type is TPUU, the
// code is dropped although the pack still has it, and the form's name stays in the second
// component.
TEST_F(PrescriptionMessageBuilderTest, DosageFormCodeAndUnusualDose) {
  auto pack = TabletPack();
  pack->SetTermType("");
  pack->SetFormPBSCode("TB");
  const auto prescription = NewPrescription(pack);
  Item(prescription)->SetUnusualOfficalDose(true);
  EXPECT_EQ(ER7Field(Build(prescription), "RXO", 5), "TB^tablet^^^UNUSUAL");
  pack->SetTermType("TPUU");
  Item(prescription)->SetUnusualOfficalDose(false);
  EXPECT_EQ(ER7Field(Build(prescription), "RXO", 5), "^tablet");
}

TEST_F(PrescriptionMessageBuilderTest, NotesHospitalProviderAndThreeItemsInOneGroup) {
  const auto prescription = NewPrescription(TabletPack());
  prescription->SetNotes("Patient prefers blister packs");
  prescription->SetHospitalProvider(TextToXCN("H77^Ward^Wendy"));
  // The two extra items add no segments: the message has one ORC, RXO and RXR, and the give code
  // checked below is that of the first item.
  for (int extra = 0; extra < 2; ++extra) {
    const auto other = prescription->CreateMedication();
    other->SetName("Other " + std::to_string(extra));
  }
  ASSERT_EQ(prescription->GetMedicationList()->GetCount(), 3);
  const std::string message = Build(prescription);
  EXPECT_EQ(ER7SegmentNames(message),
            (std::vector<std::string>{"MSH", "PID", "ORC", "RXO", "RXR", "OBX"}));
  EXPECT_EQ(ER7Field(message, "RXO", 1).substr(0, 28), "7001^Widgetol 500 mg tablet^");
  EXPECT_EQ(ER7Field(message, "RXO", 15), "H77^Ward^Wendy");
  // Index 5 is the sixth segment and the only OBX, as this prescription has no token to add
  // notification segments. The notes thus become observation number 1.
  EXPECT_EQ(ER7Segments(message)[5],
            "OBX|1|FT|10160-0^History of medication use Narrative^LN|1|"
            "Patient prefers blister packs||||||F");
}

// With no pack, the fields drawn from it (dosage form, maximum, strength and supplementary codes)
// go out empty, while the item supplies its name, typed quantity and form. The form appears in the
// dispense units of RXO-12 but not in RXO-5.
TEST_F(PrescriptionMessageBuilderTest, CustomDrugWithoutPackCompletes) {
  const auto prescription = NewPrescription(nullptr);
  Item(prescription)->SetForm("ointment");
  Item(prescription)->SetStrength("");
  const std::string message = Build(prescription);
  EXPECT_EQ(ER7Field(message, "RXO", 1), "^Grandma's ointment^CUSTOM-DRUG");
  EXPECT_EQ(ER7Field(message, "RXO", 5), "");
  EXPECT_EQ(ER7Field(message, "RXO", 10), "");
  EXPECT_EQ(ER7Field(message, "RXO", 11), "30");
  EXPECT_EQ(ER7Field(message, "RXO", 12), "^ointment");
  EXPECT_EQ(ER7Field(message, "RXO", 18), "");
  EXPECT_EQ(ER7Field(message, "RXO", 24), "");
  EXPECT_EQ(ER7Field(message, "RXO", 6),
            "SCRIPT_TYPE^PBS^L~ACTIVE_INGREDIENT_PRESCRIBING^BrandOnly^L");
}

// Runs one builder twice. Equal segment lists show that the second run replaces the first message
// and does not append to it, and the new order control shows that the prescription is read again
// each time.
TEST_F(PrescriptionMessageBuilderTest, ExecuteAgainStartsAfresh) {
  const auto prescription = NewPrescription(TabletPack());
  TRef<IPrescriptionMessageBuilder> builder = TPrescriptionMessageBuilder::New();
  builder->SetPrescriptionData(prescription);
  const std::string first = builder->Execute();
  prescription->SetPrescriptionStatusType(TPrescriptionStatusType::pstCease);
  const std::string second = builder->Execute();
  EXPECT_EQ(ER7SegmentNames(second), ER7SegmentNames(first));
  EXPECT_EQ(ER7Field(second, "ORC", 1), "DC");
  // A builder that was never given a prescription refuses to run, and no message without an order
  // is returned.
  EXPECT_THROW(TPrescriptionMessageBuilder::New()->Execute(), EQDException);
}

}  // namespace
}  // namespace halyard

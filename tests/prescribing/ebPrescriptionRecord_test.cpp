// The prescription record: trimmed fields, the derived flags, adding and copying, the list of
// prescriptions, the checks before printing and the printed medicine name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrescriptionTestSupport.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "medication/URxLookups.h"
#include "medication/URxPackList.h"
#include "prescribing/ebPrescriptionData.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Each test runs with fake parts installed, so that the prescriber and the items made are test
// classes whose state and fields can be set and read.
class PrescriptionRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    InstallTestPrescriptionParts();
  }
  void TearDown() override { SetPrescriptionParts({}); }

  // A prescription whose prescriber is complete and practises in `state`.
  TRef<TQDPrescription> Prescription(const std::string& state = "NSW") {
    TRef<TQDPrescription> prescription = MakeRef<TQDPrescription>();
    FakePrescriberOf(prescription)->Fill(state);
    return prescription;
  }
};

// A pack that is a Schedule 8 substance in `region` only.
TRef<TRxPack> S8Pack(TRxRegion region) {
  TRef<TRxPack> pack = MakeRef<TRxPack>();
  pack->GetPoisonSchedule()->Add(MakeRef<TRxPoisonScheduleItem>(-1, -1, region, "S8"));
  return pack;
}

// Leaving out the pack gives an item that counts as not controlled, since the control comes from
// the pack's poison schedule.
TRef<TStateTestItem> RxItem(const std::string& name, TRef<TRxPack> pack = nullptr) {
  TRef<TStateTestItem> item = MakeRef<TStateTestItem>("NSW");
  item->SetName(name);
  item->SetPack(pack);
  return item;
}

// Trimming differs by field. Names and the provider number are trimmed when set; the postcode and
// DVA number are kept as given.
TEST_F(PrescriptionRecord, SettersTrimWhereTheRecordSaysSo) {
  TRef<TQDPrescription> rx = Prescription();
  rx->SetPatientFirstName("  Ann  ");
  rx->SetPatientSurname("");
  // GetPatientName puts a space between the names when both are present, so an empty one leaves no
  // stray blank.
  EXPECT_EQ(rx->GetPatientName(), "Ann");
  rx->SetPatientSurname(" Lee ");
  EXPECT_EQ(rx->GetPatientName(), "Ann Lee");
  rx->SetPatientFirstName("");
  EXPECT_EQ(rx->GetPatientName(), "Lee");
  rx->SetPatientPostcode(" 2000 ");
  EXPECT_EQ(rx->GetPatientPostcode(), " 2000 ");
  rx->SetProviderNumber(" 123456AB ");
  EXPECT_EQ(rx->GetProviderNumber(), "123456AB");
  rx->SetPatientDVANumber("   ");
  // The flag looks past blanks although the number itself is stored with them: three blanks count
  // as no number, and QX1 with blanks around it counts as one.
  EXPECT_FALSE(rx->GetHaveDVANumber());
  rx->SetPatientDVANumber(" QX1 ");
  EXPECT_TRUE(rx->GetHaveDVANumber());
  EXPECT_EQ(rx->GetPatientDVANumber(), " QX1 ");

  TRef<TQDPrescriptionData> fresh = MakeRef<TQDPrescriptionData>();
  EXPECT_EQ(fresh->GetDate(), 0);
  EXPECT_EQ(fresh->GetPatientDOB(), 0);
  EXPECT_EQ(fresh->GetPrescriptionStatusType(), TPrescriptionStatusType::pstNew);
  EXPECT_EQ(fresh->GetPrescriptionSelection(), TPrescriptionSelectionType::psltPaper);
  EXPECT_EQ(fresh->GetHospitalProvider(), nullptr);
  EXPECT_EQ(fresh->GetPID(), nullptr);
  EXPECT_EQ(fresh->GetPrescriptionToken()->GetToken(), "");
  EXPECT_EQ(fresh->GetMedicationList()->GetCount(), 0);
  // A plain record answers null here, where a TQDPrescription makes an item or raises.
  EXPECT_EQ(fresh->CreateMedication(), nullptr);
}

TEST_F(PrescriptionRecord, WithoutAPrescriberMakerNoRecordIsMade) {
  // Undoes the installation in SetUp; the maker is needed during construction, so making the
  // record is itself what raises.
  SetPrescriptionParts({});
  ExpectRaises<EQDException>([] { MakeRef<TQDPrescriptionData>(); },
                             "No prescriber class is registered for prescriptions");
}

// The maximum is the number of items, capped at 3, or at 1 once an item is controlled in the
// prescriber's state. Five uncontrolled items give 3, two give 2, and two plain ones with one
// controlled give 1. Numbering shows when the prescription is controlled and a controlled item
// numbers it, so a numbered item controlled only in VIC does not show it in NSW.
TEST_F(PrescriptionRecord, MaximumItemsControlledAndNumbered) {
  struct Case {
    const char* name;
    int plain;                  // items without a pack
    int unscheduled;            // items with a pack that is controlled nowhere
    int controlledHere;         // items controlled in NSW
    int controlledElsewhere;    // items controlled in VIC only
    bool numbered;              // the controlled items number the prescription
    int maximum;
    bool controlled;
    bool displayNumbered;
  };
  const Case cases[] = {
      {"none", 0, 0, 0, 0, false, 0, false, false},
      {"two", 1, 1, 0, 0, false, 2, false, false},
      {"five", 3, 2, 0, 0, false, 3, false, false},
      {"controlled elsewhere", 1, 0, 0, 1, true, 2, false, false},
      {"packless then controlled", 2, 0, 1, 0, false, 1, true, false},
      {"controlled and numbered", 2, 0, 1, 0, true, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TQDPrescription> rx = Prescription("NSW");
    // Uncontrolled items go in first and the controlled one last, so the search must go past the
    // front of the list to find it.
    for (int i = 0; i < c.plain; ++i) rx->AddMedication(RxItem("plain"));
    for (int i = 0; i < c.unscheduled; ++i) rx->AddMedication(RxItem("packed", MakeRef<TRxPack>()));
    auto addControlled = [&](TRxRegion region) {
      TRef<TStateTestItem> item = RxItem("s8", S8Pack(region));
      item->Numbered = c.numbered;
      rx->AddMedication(item);
    };
    for (int i = 0; i < c.controlledHere; ++i) addControlled(TRxRegion::NSW);
    for (int i = 0; i < c.controlledElsewhere; ++i) addControlled(TRxRegion::VIC);
    EXPECT_EQ(rx->GetMaxNumberOfMedications(), c.maximum);
    EXPECT_EQ(rx->GetControlled(), c.controlled);
    EXPECT_EQ(rx->GetDisplayNumbered(), c.displayNumbered);
  }
}

// Telephone, Streamlined and Sec100 call for an authority; None, All and Restricted do not. One
// such item is enough, and an empty prescription needs none.
TEST_F(PrescriptionRecord, AuthorityRequiredByAnyItem) {
  using A = TAuthorityType;
  struct Case {
    A second;
    bool required;
  };
  const Case cases[] = {{A::authNone, false},      {A::authAll, false},
                        {A::authTelephone, true},  {A::authStreamlined, true},
                        {A::authSec100, true},     {A::authRestricted, false}};
  for (const Case& c : cases) {
    TRef<TQDPrescription> rx = Prescription();
    TRef<TStateTestItem> first = RxItem("first");
    // The first item is pinned to none, so the result rests on the second and the check must look
    // beyond the first.
    first->SetAuthorityType(A::authNone);
    TRef<TStateTestItem> second = RxItem("second");
    second->SetAuthorityType(c.second);
    rx->AddMedication(first);
    rx->AddMedication(second);
    EXPECT_EQ(rx->GetAuthorityRequired(), c.required) << AuthorityTypeToStr(c.second);
  }
  EXPECT_FALSE(Prescription()->GetAuthorityRequired());
}

TEST_F(PrescriptionRecord, AssignMedicationFillsOnlyAnEmptyList) {
  TRef<TQDPrescription> rx = Prescription("VIC");
  // Null asks for a new item, and it is made just when the list is empty. A given item is added
  // whether or not others are there.
  rx->AssignMedication(nullptr);
  ASSERT_EQ(rx->GetMedicationCount(), 1);
  TRef<TStateTestItem> made(dynamic_cast<TStateTestItem*>(rx->GetMedicationList()->Get(0).get()));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->State(), "VIC");
  // The new item is not linked back to its prescription; a caller that needs the link sets it.
  EXPECT_EQ(made->GetPrescriptionData(), nullptr);

  rx->AssignMedication(nullptr);
  EXPECT_EQ(rx->GetMedicationCount(), 1);
  rx->AssignMedication(RxItem("Amoxil"));
  EXPECT_EQ(rx->GetMedicationCount(), 2);

  TRef<TQDPrescriptionData> base = MakeRef<TQDPrescriptionData>();
  base->AssignMedication(nullptr);
  EXPECT_EQ(base->GetMedicationList()->GetCount(), 0);
}

TEST_F(PrescriptionRecord, CreateMedicationTakesOnlyTheEightStatesExactly) {
  for (const char* state : {"QLD", "NSW", "VIC", "TAS", "WA", "NT", "SA", "ACT"}) {
    TRef<TQDPrescription> rx = Prescription(state);
    TRef<IQDMedicationItem> item = rx->CreateMedication();
    ASSERT_TRUE(item) << state;
    EXPECT_EQ(dynamic_cast<TStateTestItem*>(item.get())->State(), state);
    // CreateMedication adds the item to the list as well as returning it, so a caller must not add
    // it again.
    EXPECT_EQ(rx->GetMedicationCount(), 1);
  }
  // The state is compared as it stands: other case, a leading blank or an empty text is as unknown
  // as NZ.
  for (const char* state : {"", "Qld", "nsw", " QLD", "NZ"}) {
    TRef<TQDPrescription> rx = Prescription(state);
    ExpectRaises<EQDPrescriptionSerialisationException>(
        [&] { rx->CreateMedication(); }, "Prescriber with unknown Australian state");
    // Assigning null to an empty list takes the same path and fails in the same way, and neither
    // failure leaves an item behind.
    ExpectRaises<EQDPrescriptionSerialisationException>(
        [&] { rx->AssignMedication(nullptr); }, "Prescriber with unknown Australian state");
    EXPECT_EQ(rx->GetMedicationCount(), 0) << state;
  }
}

// Age shows in NSW below 12 years, counted as 365.25 days each; the birth date shows in QLD and SA
// when an item is controlled. Twelve years are 4383 days, so a birth 4383 days back is 12 and
// hides the age, while 4382 days is just under and shows it. A birth date after now gives a
// negative age, which is below 12 too. State names must match in case.
TEST_F(PrescriptionRecord, PatientAgeAndBirthDateShowByState) {
  // Noon on a fixed day, so that the results do not change as time goes by.
  const TDateTime now = EncodeDate(2024, 6, 1) + 0.5;
  struct Case {
    const char* name;
    const char* state;
    TDateTime dob;
    bool controlled;
    bool age;
    bool dob_;
  };
  const Case cases[] = {
      {"11 in NSW", "NSW", EncodeDate(2012, 7, 1), false, true, false},
      {"12 in NSW", "NSW", EncodeDate(2012, 5, 1), false, false, false},
      {"exactly 12 years of 365.25 days", "NSW", now - 12 * 365.25, false, false, false},
      {"a day short of 12", "NSW", now - 12 * 365.25 + 1, false, true, false},
      {"11 in nsw", "nsw", EncodeDate(2012, 7, 1), false, false, false},
      {"a birth date after now", "NSW", now + 30, false, true, false},
      {"QLD without a controlled item", "QLD", EncodeDate(1980, 1, 1), false, false, false},
      {"QLD controlled", "QLD", EncodeDate(1980, 1, 1), true, false, true},
      {"SA controlled", "SA", EncodeDate(1980, 1, 1), true, false, true},
      {"qld controlled", "qld", EncodeDate(1980, 1, 1), true, false, false},
      {"NSW controlled, 30", "NSW", EncodeDate(1994, 1, 1), true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TQDPrescription> rx = Prescription(c.state);
    rx->SetClock([now] { return now; });
    rx->SetPatientDOB(c.dob);
    if (c.controlled) rx->AddMedication(RxItem("s8", S8Pack(TRxRegion::ANYWHERE)));
    EXPECT_EQ(rx->ShowPatientAge(), c.age);
    EXPECT_EQ(rx->ShowPatientDOB(), c.dob_);
  }
}

TEST_F(PrescriptionRecord, PatientSegmentAndStaffRecordGoToTheirReaders) {
  std::vector<std::string> loads;
  // Starts from the installed parts and replaces the two readers, so the fake makers stay in use.
  TPrescriptionParts parts = PrescriptionParts();
  parts.LoadFromPID = [&](const TRef<IPID>& pid, IQDPrescriptionData& data) {
    // The reader can ask the record for its segment, so SetPID must store it before calling.
    EXPECT_EQ(data.GetPID(), pid) << "the segment is kept before it is read";
    data.SetPatientSurname("from PID");
    loads.push_back("PID");
  };
  parts.LoadPrescriber = [&](const TRef<ISTF>&, IQDPrescriptionData& data) {
    data.GetPrescriber()->SetFamilyName("from STF");
    loads.push_back("STF");
  };
  // The readers refer to locals of this test; they must not be called once it ends, and TearDown
  // removes them.
  SetPrescriptionParts(parts);

  TRef<TQDPrescription> rx = Prescription();
  // Neither null may reach a reader, which would have nothing to read.
  rx->SetPID(nullptr);
  rx->AssignPrescriber(nullptr);
  EXPECT_TRUE(loads.empty());

  TRef<IPID> pid = Supports<IPID>(THL7ComboBase::SegmentFromString("PID", "PID|||123"));
  ASSERT_TRUE(pid);
  rx->SetPID(pid);
  rx->AssignPrescriber(Supports<ISTF>(THL7ComboBase::SegmentFromString("STF", "STF||1|Smith")));
  EXPECT_EQ(loads, (std::vector<std::string>{"PID", "STF"}));
  EXPECT_EQ(rx->GetPID(), pid);
  EXPECT_EQ(rx->GetPatientSurname(), "from PID");
  EXPECT_EQ(rx->GetPrescriber()->GetFamilyName(), "from STF");
}

TEST_F(PrescriptionRecord, IsValidNeedsPrescriberAndPatient) {
  TRef<TQDPrescription> rx = Prescription();
  rx->SetPatientFirstName("Ann");
  rx->SetPatientState("NSW");
  rx->SetPatientAddress("1 Main St");
  EXPECT_TRUE(rx->GetIsValid());
  rx->SetPatientAddress("  ");
  EXPECT_FALSE(rx->GetIsValid());
  // The address is put back first, so the failure below can come from the missing degree alone.
  rx->SetPatientAddress("1 Main St");
  FakePrescriberOf(rx)->SetDegree("");
  EXPECT_FALSE(rx->GetIsValid());
}

// Prescriber, patient and the prescription's own identifiers are copied; notes, status, origin,
// active ingredient type and the items stay the target's own.
TEST_F(PrescriptionRecord, CopyPatientAndPrescriberDataTakesWhatTravelsWithThePatient) {
  TRef<TQDPrescription> source = Prescription("QLD");
  FakePrescriberOf(source)->SetPracticeName("Main St Clinic");
  source->SetPatientFirstName(" Ann ");
  source->SetPatientPostcode(" 4000 ");
  source->SetPatientDOB(EncodeDate(1970, 3, 4));
  source->SetDate(EncodeDate(2024, 1, 2));
  source->SetRPBS(true);
  source->SetInternalID("RX-1");
  source->SetPrescriberType(TPrescriberType::prescriberDentist);
  source->GetPrescriptionToken()->SetToken("TOKEN");
  source->SetPrescriptionPlacerOrderNumberID("ORD");
  source->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  source->SetAnnotation("note");
  // Left behind:
  source->SetNotes("notes");
  source->SetPrescriptionStatusType(TPrescriptionStatusType::pstCease);
  source->SetOriginGUID("GUID");
  source->SetActiveIngredientPrescribingType(TActiveIngredientPrescribingType::aiptActiveIngredientOnly);
  source->AddMedication(RxItem("Amoxil"));

  // The target starts with another state and its own notes, so both a missed copy and an unwanted
  // one show up.
  TRef<TQDPrescription> target = Prescription("NSW");
  target->SetNotes("own");
  target->CopyPatientAndPrescriberData(nullptr);
  EXPECT_EQ(FakePrescriberOf(target)->GetState(), "NSW");
  EXPECT_EQ(target->GetNotes(), "own");

  target->CopyPatientAndPrescriberData(source);
  EXPECT_EQ(FakePrescriberOf(target)->GetState(), "QLD");
  EXPECT_EQ(FakePrescriberOf(target)->GetPracticeName(), "Main St Clinic");
  EXPECT_EQ(target->GetPatientFirstName(), "Ann");
  EXPECT_EQ(target->GetPatientPostcode(), " 4000 ");
  EXPECT_EQ(target->GetPatientDOB(), EncodeDate(1970, 3, 4));
  EXPECT_EQ(target->GetDate(), EncodeDate(2024, 1, 2));
  EXPECT_TRUE(target->GetRPBS());
  EXPECT_EQ(target->GetInternalID(), "RX-1");
  EXPECT_EQ(target->GetPrescriberType(), TPrescriberType::prescriberDentist);
  EXPECT_EQ(target->GetPrescriptionToken()->GetToken(), "TOKEN");
  // The token's content is copied into a separate object, so later changes to one prescription's
  // token do not reach the other.
  EXPECT_NE(target->GetPrescriptionToken(), source->GetPrescriptionToken());
  EXPECT_EQ(target->GetPrescriptionPlacerOrderNumberID(), "ORD");
  EXPECT_EQ(target->GetPrescriptionSelection(), TPrescriptionSelectionType::psltElectronic);
  EXPECT_EQ(target->GetAnnotation(), "note");
  EXPECT_EQ(target->GetNotes(), "own");
  EXPECT_EQ(target->GetPrescriptionStatusType(), TPrescriptionStatusType::pstNew);
  EXPECT_EQ(target->GetOriginGUID(), "");
  EXPECT_EQ(target->GetActiveIngredientPrescribingType(),
            TActiveIngredientPrescribingType::aiptBrandOnly);
  EXPECT_EQ(target->GetMedicationCount(), 0);
}

TEST_F(PrescriptionRecord, ItemsLoseTheirPrescriptionWhenItGoes) {
  TRef<TStateTestItem> item = RxItem("Amoxil");
  TRef<IQDMedicationItemList> keptList;
  {
    TRef<TQDPrescription> rx = Prescription();
    rx->AddMedication(item);
    // The item keeps a plain pointer that does not hold the prescription alive, so the
    // prescription must clear it when destroyed.
    item->SetPrescriptionData(rx.get());
    keptList = rx->GetMedicationList();  // the list outlives its prescription
  }
  EXPECT_EQ(item->GetPrescriptionData(), nullptr);
  // Clearing the link leaves the list itself alone: it still holds its item.
  EXPECT_EQ(keptList->GetCount(), 1);
}

TEST_F(PrescriptionRecord, PrescriptionListGivesPrescriptionsAndTheirItems) {
  TRef<TQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
  TRef<TQDPrescription> first = Prescription();
  TRef<TQDPrescription> second = Prescription();
  TRef<TStateTestItem> a = RxItem("a");
  TRef<TStateTestItem> b = RxItem("b");
  TRef<TStateTestItem> c = RxItem("c");
  first->AddMedication(a);
  first->AddMedication(b);
  second->AddMedication(c);
  for (const auto& [rx, item] : {std::pair{first, a}, std::pair{first, b}, std::pair{second, c}})
    item->SetPrescriptionData(rx.get());
  list->Add(TRef<IQDPrescriptionData>(first));
  // The list takes other kinds of object too; such a slot keeps its index and reads as null.
  list->Add(TRef<IInterface>(RxItem("not a prescription")));
  list->Add(TRef<IQDPrescriptionData>(second));

  EXPECT_EQ(list->GetPrescription(0), TRef<IQDPrescriptionData>(first));
  EXPECT_EQ(list->GetPrescription(1), nullptr);
  EXPECT_EQ(list->GetPrescription(2), TRef<IQDPrescriptionData>(second));
  // One past the last entry gives null, whereas a negative index raises.
  EXPECT_EQ(list->GetPrescription(3), nullptr);
  EXPECT_THROW(list->GetPrescription(-1), EListError);

  {
    // Gathers items in the order of the prescriptions and, within each, of its items, passing over
    // the entry that is no prescription. The inner block ends the gathered list before the links
    // are checked.
    TRef<IQDMedicationItemList> medications = list->GetMedications();
    ASSERT_EQ(medications->GetCount(), 3);
    EXPECT_EQ(medications->GetMedication(0), TRef<IQDMedicationItem>(a));
    EXPECT_EQ(medications->GetMedication(1), TRef<IQDMedicationItem>(b));
    EXPECT_EQ(medications->GetMedication(2), TRef<IQDMedicationItem>(c));
  }
  // The gathered list was only a view: the items still belong to their prescriptions.
  EXPECT_EQ(a->GetPrescriptionData(), static_cast<IQDPrescriptionData*>(first.get()));
  EXPECT_EQ(c->GetPrescriptionData(), static_cast<IQDPrescriptionData*>(second.get()));
}

// ---------------------------------------------------------------------------------------------
// The checks before printing

std::vector<std::string> Texts(const TRef<TRecordingNotice>& sink) {
  std::vector<std::string> texts;
  for (const TRecordedNotice& notice : sink->Notices) texts.push_back(notice.Text);
  return texts;
}

// Validate sends this notice first whether or not anything is wrong, so it heads the expected
// texts of the cases below.
constexpr const char* kReminder = "Please remember to sign the prescription after it has printed out.";

// Missing fields are gathered into one message for the prescriber and one for the patient, listed
// with commas and a final "and": three gaps read as family name, phone number and state.
TEST_F(PrescriptionRecord, ValidateNamesWhatIsMissing) {
  // Builds a new prescription for each case, so a change made by one does not carry over to the
  // next.
  auto complete = [this] {
    TRef<TQDPrescription> rx = Prescription("NSW");
    rx->SetPatientFirstName("Ann");
    rx->SetPatientAddress("1 Main St");
    rx->SetPatientSuburb("Sydney");
    rx->SetPatientState("NSW");
    rx->SetPatientPostcode("2000");
    return rx;
  };
  struct Case {
    const char* name;
    std::function<void(TQDPrescription&)> change;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"complete", [](TQDPrescription&) {}, {kReminder}},
      {"prescriber lacks degree and postcode",
       [](TQDPrescription& rx) {
         rx.GetPrescriber()->SetDegree("");
         rx.GetPrescriber()->SetPostcode("");
       },
       {kReminder, "The prescription must include the prescriber's degree and postcode."}},
      {"prescriber lacks three",
       [](TQDPrescription& rx) {
         rx.GetPrescriber()->SetFamilyName("");
         rx.GetPrescriber()->SetPhoneNumber("");
         rx.GetPrescriber()->SetState("");
       },
       {kReminder,
        "The prescription must include the prescriber's family name, phone number and state."}},
      {"a blank prescriber field counts as filled",
       [](TQDPrescription& rx) { rx.GetPrescriber()->SetSuburb(" "); }, {kReminder}},
      {"patient lacks the suburb", [](TQDPrescription& rx) { rx.SetPatientSuburb(""); },
       {kReminder, "The prescription must include the patient's suburb."}},
      {"patient lacks name and postcode",
       [](TQDPrescription& rx) {
         // Blanks go when the name is set, and there is no surname, so the name as a whole is
         // missing.
         rx.SetPatientFirstName("  ");
         rx.SetPatientPostcode("");
       },
       {kReminder, "The prescription must include the patient's name and postcode."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TQDPrescription> rx = complete();
    c.change(*rx);
    TRef<TRecordingNotice> sink = MakeRef<TRecordingNotice>();
    rx->Validate(sink);
    EXPECT_EQ(Texts(sink), c.texts);
    ASSERT_FALSE(sink->Notices.empty());
    EXPECT_EQ(sink->Notices[0].Type, TNoticeType::noticeNotice);
    EXPECT_EQ(sink->Notices[0].Title, "Reminder");
    for (std::size_t i = 1; i < sink->Notices.size(); ++i) {
      EXPECT_EQ(sink->Notices[i].Type, TNoticeType::noticeError);
      EXPECT_EQ(sink->Notices[i].Title, "");
    }
  }
}

// Items past the maximum are warned about and not checked. Four plain items allow 3, so item3 gets
// no check. In the controlled pair the second item lowers the maximum to 1 and is itself the one
// left unchecked.
TEST_F(PrescriptionRecord, ValidateChecksOnlyTheItemsThatFit) {
  struct Case {
    const char* name;
    std::vector<bool> controlled;  // one entry per item
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"one item", {false}, {kReminder, "checked item0"}},
      {"four items",
       {false, false, false, false},
       {kReminder,
        "You have attempted to print a prescription with 4 items on it; only 3 items are "
        "allowed for this particular prescription.",
        "checked item0", "checked item1", "checked item2"}},
      {"a controlled pair",
       {false, true},
       {kReminder,
        "You have attempted to print a prescription with 2 items on it; only 1 item is "
        "allowed for this particular prescription.",
        "checked item0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TQDPrescription> rx = Prescription("NSW");
    rx->SetPatientFirstName("Ann");
    rx->SetPatientAddress("1 Main St");
    rx->SetPatientSuburb("Sydney");
    rx->SetPatientState("NSW");
    rx->SetPatientPostcode("2000");
    // The names carry the index, so the checked texts show which items Validate reached and in
    // what order.
    for (std::size_t i = 0; i < c.controlled.size(); ++i)
      rx->AddMedication(RxItem("item" + std::to_string(i),
                             c.controlled[i] ? S8Pack(TRxRegion::NSW) : nullptr));
    TRef<TRecordingNotice> sink = MakeRef<TRecordingNotice>();
    rx->Validate(sink);
    EXPECT_EQ(Texts(sink), c.texts);
    // Both cases with more than one item are over their maximum, so the warning comes right after
    // the reminder.
    if (c.controlled.size() > 1) {
      EXPECT_EQ(sink->Notices[1].Type, TNoticeType::noticeWarning);
    }
  }
}

// The record offers the same calculation as a static function, with the same result and the same
// limits.
TEST_F(PrescriptionRecord, CTGAnnotationIsTheRecordsToo) {
  EXPECT_EQ(TQDPrescriptionData::CTGAnnotation(12, EncodeDate(2024, 1, 1)), "CTG12T");
  for (int outside : {0, 100}) {
    ExpectRaises<EQDPrescriptionSerialisationException>(
        [&] { TQDPrescriptionData::CTGAnnotation(outside, EncodeDate(2024, 1, 1)); },
        "CTG sequence number must be in the range 1 - 99 inclusive.");
  }
}

// ---------------------------------------------------------------------------------------------
// The printed medicine name

TRef<TRxPack> NamedPack(const char* termType, const char* pk) {
  TRef<TRxPack> pack = MakeRef<TRxPack>();
  pack->SetTermType(termType);
  pack->SetDescription(std::string("Widgetol 5 mg tablet ") + pk);
  // The PK mapping holds the key by which a pack is recognised among another's equivalents.
  pack->GetMappings()->Add(
      TRef<IRxCodeMappingItem>(MakeRef<TRxCodeMappingItem>(1, 4, "PK", "", pk)));
  return pack;
}

// Brand only looks among an MPUU's equivalents for the TPUU with the same key and prints that
// brand's name, or the item's name when none matches. The two types with a brand print the pack's
// own extended name, unless it is an MPUU without equivalents. No pack, or a term type that is
// neither MPUU nor TPUU, leaves the item's name.
TEST_F(PrescriptionRecord, PrintedNameFollowsTheActiveIngredientPrescribingType) {
  using T = TActiveIngredientPrescribingType;
  const T types[] = {T::aiptBrandOnly, T::aiptActiveIngredientOnly,
                     T::aiptActiveIngredientAndBrandName,
                     T::aiptActiveIngredientAndBrandNameWithBSNotPermitted};
  const std::string name = "Item name";

  TRef<TRxPack> mpuu = NamedPack("MPUU", "11");
  TRef<TRxPack> ownBrand = NamedPack("TPUU", "11");
  TRef<TRxPack> otherBrand = NamedPack("TPUU", "12");
  TRef<IRxEquivalentPacks> equivalents = MakeRef<TRxEquivalentPacks>();
  // The brand with the other key goes in first, so picking the first equivalent without comparing
  // keys would fail.
  equivalents->Add(TRef<TRxPack>(otherBrand));
  equivalents->Add(TRef<TRxPack>(ownBrand));
  mpuu->SetEquivalentPacks(equivalents);

  TRef<TRxPack> mpuuWithoutOwn = NamedPack("MPUU", "21");
  TRef<IRxEquivalentPacks> others = MakeRef<TRxEquivalentPacks>();
  others->Add(TRef<TRxPack>(NamedPack("TPUU", "22")));
  mpuuWithoutOwn->SetEquivalentPacks(others);

  TRef<TRxPack> lonelyMpuu = NamedPack("MPUU", "31");
  TRef<TRxPack> tpuu = NamedPack("TPUU", "41");
  TRef<TRxPack> mpp = NamedPack("MPP", "51");

  struct Case {
    const char* name;
    TRef<TRxPack> pack;
    std::string expected[4];  // in the order of `types`
  };
  // The expected names come from the packs' own methods, so the test pins which name is chosen and
  // not how it is worded.
  const std::string withBrand = mpuu->PackNameWithActiveIngredientNBrandExtended();
  const Case cases[] = {
      {"no pack", nullptr, {name, name, name, name}},
      {"MPUU with its own brand among its equivalents",
       mpuu,
       {ownBrand->ProductPackNameExtended(), name, withBrand, withBrand}},
      {"MPUU whose equivalents hold none of its key",
       mpuuWithoutOwn,
       {name, name, mpuuWithoutOwn->PackNameWithActiveIngredientNBrandExtended(),
        mpuuWithoutOwn->PackNameWithActiveIngredientNBrandExtended()}},
      {"MPUU without equivalents", lonelyMpuu, {name, name, name, name}},
      // A pack that lists no ingredients has no ingredient name to print: the item's own.
      {"TPUU without ingredients",
       tpuu,
       {name, name, tpuu->PackNameWithActiveIngredientNBrandExtended(),
        tpuu->PackNameWithActiveIngredientNBrandExtended()}},
      {"neither unit of use", mpp, {name, name, name, name}},
  };
  // Were the two brand names alike, choosing the wrong brand would go unnoticed.
  ASSERT_NE(ownBrand->ProductPackNameExtended(), otherBrand->ProductPackNameExtended());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TQDPrescription> rx = Prescription();
    TRef<TStateTestItem> item = RxItem(name, c.pack);
    // One record and one item serve all four types, so a call must leave nothing behind that
    // alters the next name.
    for (int t = 0; t < 4; ++t) {
      rx->SetActiveIngredientPrescribingType(types[t]);
      EXPECT_EQ(rx->ApplyActiveIngredientPrescribingTypeToMedName(item), c.expected[t]) << t;
    }
  }
}

}  // namespace
}  // namespace halyard

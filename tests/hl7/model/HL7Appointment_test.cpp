// The appointment: its SCH as a free-standing copy, patients and notes as the response's own
// segments, its resource manager, the two markers, and parts that outlive the appointment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7SQRFixture.h"
#include "hl7/HL7SegmentFixtures.h"

namespace halyard {
namespace {

std::string ApptText(const TRef<IInterface>& segment) {
  return Supports<IHL7Segment>(segment)->GetSegmentString();
}

// Each SCH starts an appointment. The first has two patients, a note and group G1 with an AIS and
// an AIP; the second has one patient, no note and group G2. The counts below rely on this, and the
// first entry is also compared as text.
const std::vector<std::string> kTwoAppointments = {
    "SCH|P1|F1|||DRX^Book^L||||||^^^20240301093000|||||||||||||||X26",
    "NTE|1||Bring the referral",
    "PID|1||123456^^^CLINIC^MR||Citizen^Alex",
    "PID|2||123457^^^CLINIC^MR||Citizen^Sam",
    "RGS|1|A|G1",
    "AIS|1|A|CONS^Consult^L",
    "AIP|1|A|DRX^Doctor||CORE^^10.5.3",
    "SCH|P2|F2|||DRY^Book^L||||||^^^20240302100000",
    "PID|1||123458^^^CLINIC^MR||Citizen^Kim",
    "RGS|1|A|G2",
    "AIL|1|A|Room1||CORE^^10.5.3",
};

class HL7AppointmentTest : public TAppointmentModelTest {};

TEST_F(HL7AppointmentTest, SCHIsMadeOnFirstRequestAndKeptAsACopy) {
  auto appointment = MakeRef<TAppointment>();
  TRef<ISCH> empty = appointment->GetSCH();
  EXPECT_EQ(ApptText(TRef<IInterface>(empty)), "SCH|");
  // A second request must return the same object, or values written through one reference would be
  // missing from the next.
  EXPECT_EQ(appointment->GetSCH().get(), empty.get());

  auto message = MessageWithSegments("SCH|P1|F1|||DRX^Book^L|||||||||||||||||||||X26");
  auto sch = LibrarySegment<ISCH>(message, "SCH", 1);
  // The argument is copied here, so the appointment no longer depends on the message the SCH came
  // from.
  appointment->SetSCH(sch);
  TRef<ISCH> copy = appointment->GetSCH();
  EXPECT_NE(copy.get(), sch.get());
  EXPECT_EQ(ApptText(TRef<IInterface>(copy)), "SCH|P1|F1|||DRX^Book^L|||||||||||||||||||||X26");
  // Changes stay on their own side, both ways.
  copy->GetSchedule_ID()->SetIdentifier("DRY");
  EXPECT_EQ(sch->GetSchedule_ID()->GetIdentifier(), "DRX");
  sch->SetOccurrence_Number("7");
  EXPECT_EQ(copy->GetOccurrence_Number(), "");
  // The copy's message takes empty writes.
  copy->SetPlacer_Appointment_ID(nullptr);
  // Null emptied SCH-1, so P1 is gone while its separator stays; DRY is left from the earlier
  // write to the copy.
  EXPECT_EQ(ApptText(TRef<IInterface>(copy)), "SCH||F1|||DRY^Book^L|||||||||||||||||||||X26");

  // Null drops the copy, and the next request starts again with an empty segment.
  appointment->SetSCH(nullptr);
  EXPECT_EQ(ApptText(TRef<IInterface>(appointment->GetSCH())), "SCH|");
}

TEST_F(HL7AppointmentTest, ReadAppointmentTakesTheCurrentAppointmentOfTheResponse) {
  auto response = MakeRef<TTestSQR>(SQRText(kTwoAppointments));
  TRef<IAppointment> appointment = response->CurrentAppointment();
  EXPECT_EQ(appointment->GetPID_List()->Count(), 2);
  EXPECT_EQ(appointment->GetNTE_List()->Count(), 1);
  EXPECT_EQ(appointment->GetNTE_List()->GetNTE(0)->getComment(0), "Bring the referral");
  EXPECT_EQ(appointment->GetResourceManager()->Count(), 1);
  EXPECT_EQ(appointment->GetResourceManager()->GetResources(0)->AIS_Count(), 1);
  EXPECT_EQ(ApptText(TRef<IInterface>(appointment->GetSCH())), kTwoAppointments[0]);
  // Patients are the response's own segments.
  appointment->GetPID_List()->GetPID(1)->SetSex("F");
  EXPECT_NE(response->Text().find("PID|2||123457^^^CLINIC^MR||Citizen^Sam|||F\r"),
            std::string::npos);

  // Reading another appointment replaces everything.
  response->SetSCH_Index(1);
  appointment->ReadAppointment(TRef<IMESSAGE_SQR>(response));
  EXPECT_EQ(appointment->GetPID_List()->Count(), 1);
  // The second appointment has no NTE, so a count of 0 proves that the earlier note was removed
  // and not just added to.
  EXPECT_EQ(appointment->GetNTE_List()->Count(), 0);
  EXPECT_EQ(appointment->GetSCH()->GetPlacer_Appointment_ID()->GetEntityIdentifier(), "P2");
  EXPECT_EQ(appointment->GetResourceManager()->Count(), 1);
  // The group's index string comes from RGS-3.
  EXPECT_EQ(appointment->GetResourceManager()->GetResources(0)->IndexString(), "G2");

  // Null leaves it cleared.
  appointment->ReadAppointment(nullptr);
  EXPECT_EQ(appointment->GetPID_List()->Count(), 0);
  EXPECT_EQ(appointment->GetResourceManager()->Count(), 0);
  EXPECT_EQ(ApptText(TRef<IInterface>(appointment->GetSCH())), "SCH|");
}

TEST_F(HL7AppointmentTest, ClearResetsTheMarkersAndEmptiesTheParts) {
  auto appointment = MakeRef<TAppointment>();
  EXPECT_EQ(appointment->GetPIDChangeType(), TPIDChangeType::pcUnchanged);
  appointment->SetPIDChangeType(TPIDChangeType::pcModified);
  appointment->SetStartOrEndDateChanged(true);
  // Fills the lists and the SCH first, so that the checks after Clear cannot pass on parts that
  // were empty anyway.
  appointment->AddNewPID();
  appointment->AddNewNTE();
  appointment->GetSCH()->SetOccurrence_Number("3");
  appointment->Clear();
  EXPECT_EQ(appointment->GetPIDChangeType(), TPIDChangeType::pcUnchanged);
  EXPECT_FALSE(appointment->GetStartOrEndDateChanged());
  EXPECT_EQ(appointment->GetPID_List()->Count(), 0);
  EXPECT_EQ(appointment->GetNTE_List()->Count(), 0);
  EXPECT_EQ(appointment->GetSCH()->GetOccurrence_Number(), "");
}

TEST_F(HL7AppointmentTest, NewPatientsAndNotesAreEmptySegmentsNothingDeduplicates) {
  auto appointment = MakeRef<TAppointment>();
  TRef<IPID> first = appointment->AddNewPID();
  TRef<IPID> second = appointment->AddNewPID();
  EXPECT_EQ(appointment->GetPID_List()->Count(), 2);
  // AddNewPID returns the very object the list holds, so a caller can fill it in without adding it
  // again.
  EXPECT_EQ(appointment->GetPID_List()->GetPID(1).get(), second.get());
  EXPECT_EQ(ApptText(TRef<IInterface>(first)), "PID|");
  TRef<INTE> note = appointment->AddNewNTE();
  note->setComment(0, "x");
  // Emptying the only value brings the text back to NTE| with no leftover separators, so a new
  // note accepts empty writes too.
  note->setComment(0, "");
  EXPECT_EQ(ApptText(TRef<IInterface>(note)), "NTE|");
}

TEST_F(HL7AppointmentTest, PartsOutliveTheAppointmentAndGroupsOutliveARead) {
  auto response = MakeRef<TTestSQR>(SQRText(kTwoAppointments));
  TRef<IAppointment> appointment = response->CurrentAppointment();
  TRef<IPIDList> patients = appointment->GetPID_List();
  TRef<INTEList> notes = appointment->GetNTE_List();
  TRef<IResourceManager> manager = appointment->GetResourceManager();
  // Held separately because the read below empties the manager; the group must keep its own
  // segments after leaving the list.
  TRef<IResourceGroup> group = manager->GetResources(0);
  manager->ReadMessage(*response, false);  // clears, then reads both appointments
  EXPECT_EQ(group->AIS_Count(), 1);
  // Gives up the test's reference to the appointment; the parts checked below are kept by their
  // own references.
  appointment = nullptr;
  EXPECT_EQ(patients->Count(), 2);
  EXPECT_EQ(patients->GetPID(0)->GetPatient_Name(0)->GetGivenName(), "Alex");
  EXPECT_EQ(notes->Count(), 1);
  // Groups G1 and G2, one from each appointment, both read into the manager that was held on its
  // own.
  EXPECT_EQ(manager->Count(), 2);
  EXPECT_EQ(group->GetAIP(0)->GetPersonnel_Resource_ID()->GetIDNumber(), "DRX");
}

}  // namespace
}  // namespace halyard

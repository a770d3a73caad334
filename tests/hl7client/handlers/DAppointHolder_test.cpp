/*
 * Loads scheduling replies (SQR^S25) from ER7 text and checks what is read back through a movable
 * cursor. CreateSQRAccess parses the text and raises if the reply carries an error; SQR(n) then
 * selects message n and hands out the view. Within a message the appointment index decides which
 * patients and resource groups are counted, and the group's own indexes pick the resources. The
 * access, the view and the resource manager share that selection, so moving it through one changes
 * what the others answer.
 */
#include "hl7client/handlers/DAppointHolder.h"

#include <gtest/gtest.h>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAIPGen.h"
#include "hl7/IAISGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7AIXLists.h"
#include "hl7/INTEGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRGSGen.h"
#include "hl7/ISCHGen.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/HandlerFixtures.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using DAppointHolderTest = THL7ClientTest;

std::string PlacerID(const TRef<ISCH>& sch) {
  return sch->GetPlacer_Appointment_ID()->GetEntityIdentifier();
}

TEST_F(DAppointHolderTest, AppointmentsPatientsGroupsAndResourcesByCursor) {
  TRef<ISQRAccess> access = CreateSQRAccess(HandlerFixture("sqr_two_appointments.hl7"));
  EXPECT_EQ(access->MessageCount(), 1);
  EXPECT_EQ(access->GetMessageIndex(), 0);
  TRef<IMESSAGE_SQR> sqr = access->SQR(0);
  EXPECT_EQ(sqr->MSA()->GetAcknowledgement_Code(), "AA");
  EXPECT_EQ(sqr->ERR_Count(), 0);
  EXPECT_EQ(sqr->SCH_Count(), 2);
  // The patient, visit and resource counts that follow belong to this appointment, so its index
  // has to be set before they are read.
  sqr->SetSCH_Index(0);
  EXPECT_EQ(PlacerID(sqr->SCH()), "P1");
  EXPECT_EQ(sqr->SCH_NTE_Count(), 1);
  EXPECT_EQ(sqr->SCH_NTE(0)->getComment(0), "Bring the referral");
  EXPECT_EQ(sqr->PID_Count(), 2);
  sqr->SetPID_Index(1);
  EXPECT_EQ(sqr->PID()->GetSetID(), "2");
  EXPECT_EQ(sqr->PV1_Count(), 1);
  EXPECT_EQ(sqr->RGS_Count(), 1);
  EXPECT_EQ(sqr->AIS_Count(), 1);
  EXPECT_EQ(sqr->AIP_Count(), 2);
  EXPECT_EQ(sqr->AIL_Count(), 0);
  sqr->SetAIP_Index(1);
  EXPECT_EQ(sqr->AIP()->GetSet_ID(), "2");
  // The resource interface comes from the same access object, so it sees the AIP index 1 that was
  // set through the message view.
  TRef<IRGSResources> resources = Supports<IRGSResources>(access);
  ASSERT_TRUE(resources);
  EXPECT_EQ(resources->GetAIP_Index(), 1);
  EXPECT_EQ(resources->GetAIS()->GetSet_ID(), "1");
  // The second appointment has no group.
  sqr->SetSCH_Index(1);
  EXPECT_EQ(PlacerID(sqr->SCH()), "P2");
  EXPECT_EQ(sqr->RGS_Count(), 0);
  // Setting an index past the count is accepted; the read is what raises. The error text gives the
  // position asked for: appointment 1, group 0.
  sqr->SetRGS_Index(0);
  ExpectRaises<EHL7ParameterError>([&] { sqr->RGS(); },
                                   "Unable to find index for segment \"REPEAT1=1,RGS=0\"");
  // The resources of the message were read when it was selected.
  EXPECT_EQ(sqr->ResourceManager()->Count(), 1);
  TRef<IAppointment> appointment = sqr->CurrentAppointment();
  EXPECT_EQ(appointment->GetPID_List()->Count(), 1);
}

TEST_F(DAppointHolderTest, ErrorRepliesRaiseTheirText) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const std::string head = "MSH|^~\\&|SCHED|CLINIC|QD|PRACTICE|20240301||SQR^S25|M1|P|2.3.1\n";
  const Case cases[] = {
      {"coded", ER7(head + "MSA|AE|Q1\nERR|^^^204&Unknown schedule&HL70357\nQAK|Q1|NF"),
       "Unknown schedule"},
      {"empty ERR-1", ER7(head + "MSA|AE|Q1\nERR|\nQAK|Q1|NF"), "Unspecified Server Error"},
      // An acknowledgement in place of the reply: its error, not a structure failure.
      {"acknowledgement",
       ER7("MSH|^~\\&|SCHED|CLINIC|QD|PRACTICE|20240301||ACK|M1|P|2.3.1\nMSA|AE|Q1\n"
           "ERR|^^^207&Schedules offline&HL70357"),
       "Schedules offline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The error is raised while loading, so a caller gets no access object for an error reply.
    ExpectRaises<EHL7ResponseException>([&] { CreateSQRAccess(c.text); }, c.message);
  }
  // An empty text loads nothing.
  EXPECT_EQ(CreateSQRAccess("")->MessageCount(), 0);
}

TEST_F(DAppointHolderTest, ABatchIsReadOneReplyAtATime) {
  const std::string reply = HandlerFixture("sqr_two_appointments.hl7");
  const std::string single = ER7(
      "MSH|^~\\&|SCHED|CLINIC|QD|PRACTICE|20240301||SQR^S25|M9|P|2.3.1\nMSA|AA|Q9\nQAK|Q9|OK\n"
      "SCH|P9|F9|||DRX^Book^L||||||^^^20240309093000");
  // The last reply differs in its placer ID, P9, and has no RGS, which lets the checks tell it
  // from the two equal ones before it.
  TRef<ISQRAccess> access = CreateSQRAccess(reply + "\r" + reply + "\r" + single);
  EXPECT_EQ(access->MessageCount(), 3);
  TRef<IResourceManager> manager = access->SQR(0)->ResourceManager();
  EXPECT_EQ(manager->Count(), 1);
  // Selecting the same message again reads nothing again.
  manager->AddNewResourceGroup();
  access->SetMessageIndex(0);
  EXPECT_EQ(manager->Count(), 2);
  TRef<IMESSAGE_SQR> third = access->SQR(2);
  EXPECT_EQ(access->GetMessageIndex(), 2);
  EXPECT_EQ(third->SCH_Count(), 1);
  third->SetSCH_Index(0);
  EXPECT_EQ(PlacerID(third->SCH()), "P9");
  // The manager obtained from message 0 follows the selection. It now answers for the third
  // message, which has no resource group.
  EXPECT_EQ(manager->Count(), 0);
  ExpectRaises<EQDException>(
      [&] { access->SQR(3); },
      "Invalid Message Index 3. MessageMap.Count=3. IndividualMessages=True");
}

}  // namespace
}  // namespace halyard

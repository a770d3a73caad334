/*
 * Reads referral messages (REF) through the access object that CreateREFAccess returns. Loading
 * checks the segments against the referral structure, raises for an error reply, and selects a
 * message; GetREF then gives the view of it. Diagnoses, allergies and providers are read by index,
 * while history and medication groups have an index to be set first, which the reads inside the
 * group follow. The result, drug and care-plan interfaces are further views of the same referral.
 */
#include "hl7client/handlers/DREFHandler.h"

#include <gtest/gtest.h>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/IGOLGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRBGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPTHGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IROLGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/IVARGen.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/HandlerFixtures.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using DREFHandlerTest = THL7ClientTest;

std::string Identifier(const TRef<IOBX>& obx) {
  return obx->GetObservation_Identifier()->GetIdentifier();
}

TEST_F(DREFHandlerTest, ReferralPartsAreCountedAndReadByIndex) {
  TRef<IREFAccess> access = CreateREFAccess(HandlerFixture("ref_full.hl7"));
  EXPECT_EQ(access->MessageCount(), 1);
  TRef<IMESSAGE_REF> ref = access->GetREF();
  EXPECT_EQ(ref->GetMSH()->GetMessage_Control_ID(), "REF0001");
  EXPECT_EQ(ref->GetRF1()->getOriginating_Referral_Identifier()->GetEntityIdentifier(), "RID1");
  EXPECT_EQ(ref->GetPID()->GetSetID(), "1");
  EXPECT_EQ(ref->PRDCount(), 2);
  EXPECT_EQ(ref->DG1Count(), 3);
  EXPECT_EQ(ref->AL1Count(), 2);
  EXPECT_EQ(ref->GetDG1(2)->getDiagnosis_Code()->GetIdentifier(), "D3");
  EXPECT_EQ(ref->GetAL1(1)->getAllergy_Code_Mnemonic_Description()->GetIdentifier(), "NUT");
  // Absent visit segments read as null, whereas the indexed reads below raise when the index is
  // past the count.
  EXPECT_FALSE(ref->GetPV1());
  EXPECT_EQ(ref->GetPV1Count(), 0);
  EXPECT_FALSE(ref->GetPV2());
  struct Case {
    const char* name;
    // Holds the failing read until the loop runs it inside ExpectRaises. The lambdas capture ref
    // by reference, so the table must not outlive it.
    std::function<void()> read;
    const char* message;
  };
  // Each index equals the count checked above, 3 for DG1 and 2 for AL1 and PRD, which makes it the
  // first invalid one.
  const Case missing[] = {
      {"DG1", [&] { ref->GetDG1(3); }, "Invalid DG1 Index"},
      {"AL1", [&] { ref->GetAL1(2); }, "Invalid AL1 Index"},
      {"PRD", [&] { ref->GetPRD(2); }, "Invalid Index for PRD"},
  };
  for (const Case& c : missing) {
    SCOPED_TRACE(c.name);
    ExpectRaises<EHL7ParameterError>(c.read, c.message);
  }
}

TEST_F(DREFHandlerTest, HistoryGroupsAreTheOrdersOfTheResultView) {
  TRef<IREFAccess> access = CreateREFAccess(HandlerFixture("ref_full.hl7"));
  TRef<IMESSAGE_REF> ref = access->GetREF();
  EXPECT_EQ(ref->HistoryCount(), 2);
  EXPECT_EQ(ref->GetORCCount(), 0);
  // Unlike the visit, the order segment of a history group raises when it is absent, so
  // GetORCCount should be asked first.
  ExpectRaises<EHL7ParameterError>([&] { ref->GetORC(); }, "Invalid ORC Index");
  EXPECT_EQ(ref->OBXCount(), 1);
  // Selecting another history group changes what the ORC and OBX reads count: from 0 and 1 in the
  // first group to 1 and 3 in this one.
  ref->SetHistoryIndex(1);
  EXPECT_EQ(ref->GetORCCount(), 1);
  EXPECT_EQ(ref->OBXCount(), 3);
  ref->SetOBXIndex(2);
  EXPECT_EQ(Identifier(ref->GetOBX()), "H2C");
  // The setter takes the index without complaint; GetOBX is where the range of 0 to 2 is enforced.
  ref->SetOBXIndex(3);
  ExpectRaises<EHL7ParameterError>([&] { ref->GetOBX(); }, "Invalid OBX Index");
  // As a result: one patient and one order, the current history group.
  TRef<IMESSAGE_ORX> orx = Supports<IMESSAGE_ORX>(access);
  ASSERT_TRUE(orx);
  EXPECT_EQ(orx->GetMessageType(), "REF");
  EXPECT_EQ(orx->GetPIDCount(), 1);
  EXPECT_EQ(orx->GetOBRCount(), 1);
  orx->SetOBRIndex(0);
  // The order index 0 still means history group 1, selected above, and the patient index 5 is
  // tolerated although there is one patient: the OBR read is H2 either way.
  orx->SetPIDIndex(5);
  EXPECT_EQ(orx->GetOBR()->GetFiller_Order_No()->GetEntityIdentifier(), "H2");
  EXPECT_EQ(orx->GetOBXCount(), 3);
  TRef<IDisplayData> display = Supports<IDisplayData>(access);
  EXPECT_EQ(display->DisplayType(), THL7DisplayType::dtREF);
  EXPECT_FALSE(display->HaveORXMessage());
}

TEST_F(DREFHandlerTest, MedicationGroupsReadThroughTheDrugCursor) {
  TRef<IREFAccess> access = CreateREFAccess(HandlerFixture("ref_full.hl7"));
  TRef<IMESSAGE_REF> ref = access->GetREF();
  EXPECT_EQ(ref->GetMedicationCount(), 2);
  // No medication index has been set yet, and the read gives the first group, MED1.
  EXPECT_EQ(ref->GetRXO()->GetRequested_Give_Code()->GetIdentifier(), "MED1");
  EXPECT_EQ(ref->GetRXRCount(), 0);
  ExpectRaises<EHL7ParameterError>([&] { ref->GetRXR(); }, "Invalid RXR Index");
  TRef<IMESSAGE_RXO> rxo = Supports<IMESSAGE_RXO>(access);
  ASSERT_TRUE(rxo);
  // Set through the referral view but effective for rxo too, since both are interfaces of one
  // object. The drug counts below are those of the second medication.
  ref->SetMedicationIndex(1);
  EXPECT_EQ(rxo->RXRCount(), 2);
  EXPECT_EQ(rxo->RXCCount(), 1);
  // Routes and components have separate indexes, so one can move without the other.
  rxo->SetRXRIndex(1);
  rxo->SetRXCIndex(0);
  EXPECT_EQ(rxo->RXR()->getRoute()->GetIdentifier(), "SL");
  EXPECT_EQ(rxo->RXC()->getComponent_Code()->GetIdentifier(), "ING");
  EXPECT_EQ(rxo->RXO_ORC()->getPlacer_Order_Number()->GetEntityIdentifier(), "RX2");
  EXPECT_EQ(rxo->RXO_OBXCount(), 1);
  EXPECT_EQ(Identifier(rxo->RXO_OBX()), "DOSE");
  rxo->SetRXO_OBXIndex(1);
  ExpectRaises<EHL7ParameterError>([&] { rxo->RXO_OBX(); }, "InvalidOBX Index");
  // The comma runs the setter and then the read in one lambda. This medication has one component,
  // so index 1 is the first invalid one.
  ExpectRaises<EHL7ParameterError>([&] { rxo->SetRXCIndex(1), rxo->RXC(); },
                                   "Invalid RXC Index");
}

TEST_F(DREFHandlerTest, CarePlanViewsReadGroupsRolesAndVariances) {
  TRef<IREFAccess> full = CreateREFAccess(HandlerFixture("ref_full.hl7"));
  TRef<IMESSAGE_Pathway> pathways = full->GetREF()->GetPathways();
  EXPECT_EQ(pathways->PathwayCount(), 2);
  // A care-plan view exists even when the referral has no such group: it is handed out and counts
  // 0.
  EXPECT_EQ(full->GetREF()->GetGoals()->GoalCount(), 0);
  // The variance belongs to the current pathway: null for the first, present once the index moves
  // to the second.
  EXPECT_FALSE(pathways->GetPTH_VAR());
  pathways->SetPathwayIndex(1);
  ASSERT_TRUE(pathways->GetPTH_VAR());
  EXPECT_EQ(pathways->GetPTH()->GetPathway_ID()->GetIdentifier(), "PW2");
  ExpectRaises<EHL7ParameterError>([&] { pathways->GetROL(); }, "Invalid ROL Index");

  TRef<IREFAccess> plan = CreateREFAccess(HandlerFixture("ref_care_plan.hl7"));
  TRef<IMESSAGE_Problems> problems = plan->GetREF()->GetProblems();
  EXPECT_EQ(problems->ProblemCount(), 1);
  EXPECT_EQ(problems->GetPRB()->GetProblem_ID()->GetIdentifier(), "PR1");
  ASSERT_TRUE(problems->GetPRB_VAR());
  EXPECT_EQ(problems->RoleCount(), 2);
  EXPECT_TRUE(problems->GetROL_VAR());
  // The variance read follows the role index as well: the first role has one, the second does not.
  problems->SetRoleIndex(1);
  EXPECT_EQ(problems->GetROL()->GetRole()->GetIdentifier(), "CN");
  EXPECT_FALSE(problems->GetROL_VAR());
  EXPECT_EQ(problems->OBXCount(), 1);
  EXPECT_TRUE(problems->GetOBX(0));
  // This read takes its index as an argument and gives null past the end, in contrast to the
  // cursor reads, which raise.
  EXPECT_FALSE(problems->GetOBX(1));
  TRef<IMESSAGE_Goal> goals = plan->GetREF()->GetGoals();
  EXPECT_EQ(goals->GoalCount(), 1);
  goals->SetGoalIndex(1);
  ExpectRaises<EHL7ParameterError>([&] { goals->GetGOL(); }, "Invalid GOL Index");
  EXPECT_TRUE(plan->GetREF()->GetPV1());
  EXPECT_EQ(plan->GetREF()->GetPV2Count(), 1);
}

TEST_F(DREFHandlerTest, AViewKeepsItsHandlerAlive) {
  // Declared outside the block so that it outlives the access handle, which is released at the
  // closing brace. The reads after it work only if the view itself holds on to the handler.
  TRef<IMESSAGE_Problems> problems;
  {
    TRef<IREFAccess> access = CreateREFAccess(HandlerFixture("ref_care_plan.hl7"));
    problems = access->GetREF()->GetProblems();
  }
  EXPECT_EQ(problems->ProblemCount(), 1);
  EXPECT_EQ(problems->GetPRB()->GetProblem_ID()->GetIdentifier(), "PR1");
}

TEST_F(DREFHandlerTest, BadReferralsFailToLoad) {
  const std::string head = "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|R1|P|2.3.1\n";
  // A segment after the last place the structure has: the text lists what was accepted.
  ExpectRaises<EHL7RoutingBadHL7Exception>(
      [&] { CreateREFAccess(ER7(head + "RF1|A\nPRD|RP\nPID|1\nZZZ|1")); },
      "REF Message structure invalid:MSH=0@0\r\nRF1=0@1\r\nPRD=0@2\r\nPID=0@3\r\n");
  // An OBR before the PID: no part of the structure fits.
  ExpectRaisesPrefix<EHL7RoutingBadHL7Exception>(
      [&] { CreateREFAccess(ER7(head + "RF1|A\nPRD|RP\nOBR|1\nPID|1")); },
      "REF Message structure invalid:");
  // An ERR in place of the referral's segments is reported by its own text, not as a structure
  // failure.
  ExpectRaises<EHL7ResponseException>(
      [&] { CreateREFAccess(ER7(head + "ERR|^^^207&Referral refused&HL70357")); },
      "Referral refused");
}

TEST_F(DREFHandlerTest, SelectingAnotherMessageReadsThatMessage) {
  const std::string second = HandlerFixture("ref_care_plan.hl7");
  TRef<IREFAccess> access = CreateREFAccess(HandlerFixture("ref_full.hl7") + "\r" + second);
  EXPECT_EQ(access->MessageCount(), 2);
  // With two messages loaded, the last one is selected, so GetREF reads the care plan until the
  // index is changed.
  EXPECT_EQ(access->GetMessageIndex(), 1);
  EXPECT_EQ(access->GetREF()->PRDCount(), 1);
  // Changing the index on the access is enough: a new GetREF answers for the first message, with
  // its 2 providers and third diagnosis D3.
  access->SetMessageIndex(0);
  EXPECT_EQ(access->GetREF()->PRDCount(), 2);
  EXPECT_EQ(access->GetREF()->GetDG1(2)->getDiagnosis_Code()->GetIdentifier(), "D3");
}

}  // namespace
}  // namespace halyard

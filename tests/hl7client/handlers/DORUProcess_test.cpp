/*
 * Reads observation reports (ORU) through TdmORUProcess, which takes a single message or a batch
 * and hands out one message at a time. GetORU_Message selects the message; the patient, order and
 * observation indexes then narrow the reads, so each count depends on the indexes set before it. A
 * segment that is absent counts 0 and raises when read. The same object also answers as a general
 * result view and can write its text again under another identifier.
 */
#include "hl7client/handlers/DORUProcess.h"

#include <gtest/gtest.h>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/ICTIGen.h"
#include "hl7/IDSCGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPD1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/HandlerFixtures.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using DORUProcessTest = THL7ClientTest;

TEST_F(DORUProcessTest, ObservationsAreChildrenOfTheirOrderWithTheirNotes) {
  TRef<IProcessORU> process = TdmORUProcess::ORUProcessor(HandlerFixture("oru_process.hl7"));
  EXPECT_EQ(process->Count(), 1);
  TRef<IMESSAGE_ORU> oru = process->GetORU_Message(0);
  oru->SetPIDIndex(0);
  EXPECT_EQ(oru->GetPIDCount(), 1);
  EXPECT_EQ(oru->GetPD1Count(), 1);
  EXPECT_TRUE(oru->GetPD1());
  EXPECT_EQ(oru->GetPID_NTECount(), 1);
  EXPECT_EQ(oru->GetPV1Count(), 1);
  EXPECT_EQ(oru->GetPV2Count(), 1);
  EXPECT_EQ(oru->GetOBRCount(), 2);
  oru->SetOBRIndex(0);
  EXPECT_EQ(oru->GetOBR_NTECount(), 2);
  EXPECT_EQ(oru->GetOBR_NTE(0)->getComment(0), "First order note");
  EXPECT_EQ(oru->GetORCCount(), 0);
  // A count of 0 goes with a raise here, not with a null result, so a caller has to ask the count
  // before reading an optional segment.
  EXPECT_THROW(oru->GetORC(), Exception);
  oru->SetOBRIndex(1);
  EXPECT_EQ(oru->GetORC()->getPlacer_Order_Number()->GetEntityIdentifier(), "PL2");
  EXPECT_EQ(oru->GetOBXCount(), 3);
  // The note count and the notes belong to the selected observation: index 1 is AST, with two
  // notes of its own.
  oru->SetOBXIndex(1);
  EXPECT_EQ(oru->GetOBX()->GetObservation_Identifier()->GetIdentifier(), "AST");
  EXPECT_EQ(oru->GetOBX_NTECount(), 2);
  EXPECT_EQ(oru->GetOBX_NTE(1)->getComment(0), "AST second note");
  EXPECT_EQ(oru->GetDSCCount(), 1);
  EXPECT_TRUE(oru->GetDSC());
  // The CTI of the current order group, by index.
  EXPECT_EQ(oru->GetCTICount(), 2);
  EXPECT_EQ(Supports<ICTI>(oru->GetCTI(1))->getSponsor_Study_Identifier()->GetEntityIdentifier(),
            "STUDY2");
  EXPECT_THROW(oru->GetCTI(2), Exception);
  // Going back to the first order drops the CTI count from 2 to 0, as study segments are counted
  // per order.
  oru->SetOBRIndex(0);
  EXPECT_EQ(oru->GetCTICount(), 0);
  // The same object read as a result view.
  TRef<IMESSAGE_ORX> orx = Supports<IMESSAGE_ORX>(process);
  ASSERT_TRUE(orx);
  EXPECT_EQ(orx->GetMessageType(), "ORU");
  // The result view uses the order index just put back to 0, hence 1 observation and not the 3 of
  // the second order.
  EXPECT_EQ(orx->GetOBXCount(), 1);
}

TEST_F(DORUProcessTest, MissingPartsFailToRead) {
  TRef<IProcessORU> process = TdmORUProcess::ORUProcessor(
      ER7("MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU^R01|C1|P|2.3.1\nPID|1\nOBR|1"));
  TRef<IMESSAGE_ORU> oru = process->GetORU_Message(0);
  EXPECT_EQ(oru->GetPV1Count(), 0);
  EXPECT_THROW(oru->GetPV1(), Exception);
  EXPECT_EQ(oru->GetDSCCount(), 0);
  EXPECT_THROW(oru->GetDSC(), Exception);
  // A patient group starts with its PID here.
  EXPECT_THROW(TdmORUProcess::ORUProcessor(ER7(
                   "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU^R01|C1|P|2.3.1\nOBR|1"))
                   ->GetORU_Message(0),
               Exception);
}

TEST_F(DORUProcessTest, BatchHeaderAndControlIdentifier) {
  TRef<IProcessORU> batch = TdmORUProcess::ORUProcessor(HandlerFixture("batch_three_oru.hl7"));
  EXPECT_EQ(batch->Count(), 3);
  EXPECT_EQ(batch->FHS()->GetName_ID(), "BATCH01.HL7");
  const std::string altered = batch->AlteredMessage("X");
  // In a batch the new identifier goes into the file header, two fields after the file name. The
  // closing \r in the searched text shows that it ends the segment.
  EXPECT_NE(altered.find("|BATCH01.HL7||X\r"), std::string::npos) << altered;
  TRef<IMESSAGE_ORU> second = batch->GetORU_Message(1);
  EXPECT_EQ(second->GetPIDCount(), 2);
  EXPECT_EQ(second->GetMSH()->GetMessage_Control_ID(), "CTL0102");
  EXPECT_EQ(Supports<IMESSAGE_ORX>(batch)->GetMessageType(), "ORU");
  // Valid indexes run from 0 to 2 for three messages, so 3 is the first one refused.
  ExpectRaises<EQDException>(
      [&] { batch->GetORU_Message(3); },
      "Invalid Message Index 3. MessageMap.Count=3. IndividualMessages=True");

  TRef<IProcessORU> single = TdmORUProcess::ORUProcessor(HandlerFixture("oru_process.hl7"));
  EXPECT_EQ(single->FHS()->GetName_ID(), "");
  const std::string renamed = single->AlteredMessage("REPORT.PIT");
  // Without a file header the identifier replaces the message's control ID, the field that follows
  // the message type in MSH.
  EXPECT_NE(renamed.find("|ORU^R01|REPORT.PIT|"), std::string::npos) << renamed;
  // The selection is back on the first message.
  EXPECT_EQ(single->GetORU_Message(0)->GetMSH()->GetMessage_Control_ID(), "REPORT.PIT");
}

}  // namespace
}  // namespace halyard

/*
 * Reads result messages through TdmORXHandler, a cursor over message, patient, order and
 * observation. ProcessMessage loads a text without selecting a message; ORX(message, patient,
 * order) or SetMessageIndex selects one, and the segment reads then answer for the current
 * indexes. The structure used to find segments depends on the selected message's type, trigger and
 * version, so the same positions can give different counts from one message to the next. Several
 * interfaces are views of one handler and share its cursor. The remaining cases cover error
 * replies, the reviewed mark, detached copies and the analysers that read through the registered
 * handler.
 */
#include "hl7client/handlers/DORXHandler.h"

#include <gtest/gtest.h>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MapNodes.h"
#include "hl7/structures/HL7ORXEditing.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/HandlerFixtures.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Registers the ORX access around each test, since CreateORXAccess and the analysers depend on a
// registered handler. It is registered after the base fixture is set up and removed before the
// base is torn down, so the two steps undo each other in reverse order.
class DORXHandlerTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    THL7ClientTest::SetUp();
    RegisterORXAccess();
  }
  void TearDown() override {
    UnregisterORXAccess();
    THL7ClientTest::TearDown();
  }
  // Creates the handler directly and only loads the text. The message index stays -1 until a test
  // selects a message, which lets tests look at the state between loading and selecting.
  static TRef<IORXAccess> Load(const std::string& text) {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(text);
    return access;
  }
};

// Gives the identifier from OBX-3, the code of the observation, not the result value in OBX-5.
std::string OBXValue(const TRef<IOBX>& obx) {
  return obx->GetObservation_Identifier()->GetIdentifier();
}

TEST_F(DORXHandlerTest, CursorReadsEverySegmentByPatientOrderAndObservation) {
  TRef<IORXAccess> access = Load(HandlerFixture("oru_two_patients.hl7"));
  EXPECT_EQ(access->MessageCount(), 1);
  EXPECT_EQ(access->GetMessageIndex(), -1);
  TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
  EXPECT_EQ(orx->GetMessageType(), "ORU");
  EXPECT_EQ(orx->GetPIDCount(), 2);
  // The first three fields are the cursor position, the others what must be read there. obrCount
  // belongs to the patient and obxCount to the order: {1, 2, 1, "F23", "C2", 3, 2} is the second
  // patient, who has 3 orders, at the last of the 2 observations of order F23.
  struct Case {
    int pid, obr, obx;
    const char* filler;
    const char* observation;
    int obrCount, obxCount;
  };
  const Case cases[] = {
      {0, 0, 0, "F11", "GLU", 1, 1}, {1, 0, 0, "F21", "A1", 3, 2}, {1, 0, 1, "F21", "A2", 3, 2},
      {1, 1, 0, "F22", "B1", 3, 2},  {1, 1, 1, "F22", "B2", 3, 2}, {1, 2, 0, "F23", "C1", 3, 2},
      {1, 2, 1, "F23", "C2", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pid) + "/" + std::to_string(c.obr) + "/" + std::to_string(c.obx));
    orx->SetPIDIndex(c.pid);
    EXPECT_EQ(orx->GetOBRCount(), c.obrCount);
    orx->SetOBRIndex(c.obr);
    EXPECT_EQ(orx->GetOBXCount(), c.obxCount);
    orx->SetOBXIndex(c.obx);
    EXPECT_EQ(orx->GetOBR()->GetFiller_Order_No()->GetEntityIdentifier(), c.filler);
    EXPECT_EQ(OBXValue(orx->GetOBX()), c.observation);
    // Set IDs count from 1 while the cursor counts from 0, so patient index 1 has set ID "2".
    EXPECT_EQ(orx->GetPID()->GetSetID(), std::to_string(c.pid + 1));
  }
}

TEST_F(DORXHandlerTest, NotesVisitsAndOrdersAreFoundWhereTheyAreAndNullWhereNot) {
  TRef<IORXAccess> access = Load(HandlerFixture("oru_two_patients.hl7"));
  // The reference borrows the object held by access, so access has to outlive it.
  TdmORXHandler& handler = *access->GetORXHandler();
  access->ORX(0, 0, 0);
  EXPECT_EQ(handler.GetPV1Count(), 1);
  EXPECT_TRUE(handler.GetPV1());
  EXPECT_EQ(handler.GetPV2Count(), 1);
  EXPECT_TRUE(handler.GetPV2());
  // Optional segments read as null here when they are absent, with a count of 0; they do not
  // raise.
  EXPECT_FALSE(handler.GetORC());
  EXPECT_EQ(handler.GetORCCount(), 0);
  // The second patient has no visit; its third order has an ORC.
  access->ORX(0, 1, 0);
  EXPECT_FALSE(handler.GetPV1());
  EXPECT_EQ(handler.GetPV1Count(), 0);
  EXPECT_EQ(handler.GetOBR_NTECount(), 2);
  EXPECT_EQ(handler.GetOBR_NTE(1)->getComment(0), "Second note on order A");
  handler.SetOBRIndex(1);
  handler.SetOBXIndex(0);
  EXPECT_EQ(handler.GetOBX_NTECount(), 2);
  EXPECT_EQ(handler.GetOBX_NTE(1)->getComment(0), "Second note on B1");
  handler.SetOBXIndex(1);
  EXPECT_EQ(handler.GetOBX_NTECount(), 0);
  handler.SetOBRIndex(2);
  ASSERT_TRUE(handler.GetORC());
  EXPECT_EQ(handler.GetORC()->getPlacer_Order_Number()->GetEntityIdentifier(), "PL23");
  EXPECT_EQ(handler.GetORCCount(), 1);
  // Reads past the counts fail; they never give another segment.
  handler.SetOBXIndex(2);
  EXPECT_THROW(handler.GetOBX(), Exception);
  handler.SetPIDIndex(2);
  EXPECT_THROW(handler.GetPID(), Exception);
}

TEST_F(DORXHandlerTest, ORXSetsTheCursorOfTheSameObject) {
  TRef<IORXAccess> access = Load(HandlerFixture("oru_two_patients.hl7"));
  // The arguments are message, patient and order. The observation index is not among them and has
  // to be set on its own.
  TRef<IMESSAGE_ORX> orx = access->ORX(0, 1, 2);
  EXPECT_EQ(orx->GetPIDIndex(), 1);
  EXPECT_EQ(orx->GetOBRIndex(), 2);
  EXPECT_EQ(access->GetPIDIndex(), 1);
  EXPECT_EQ(access->GetOBRIndex(), 2);
  EXPECT_EQ(access->GetMessageIndex(), 0);
  // An index never set reads as a conversion error, and as 0 in positions.
  EXPECT_THROW(access->GetOBXIndex(), EConvertError);
  // C1 is the first observation of the third order, which is what position 0 gives while the index
  // is unset.
  EXPECT_EQ(OBXValue(orx->GetOBX()), "C1");
}

TEST_F(DORXHandlerTest, BatchIsCountedAndIdentifiedByItsFileHeader) {
  TRef<IORXAccess> access = Load(HandlerFixture("batch_three_oru.hl7"));
  EXPECT_EQ(access->MessageCount(), 3);
  // The check only reads a single message: the type stays unknown.
  EXPECT_EQ(access->GetORXHandler()->GetMessageType(), "");
  // A text with a file header is identified by the file name in it; a single message without one
  // by its control ID, as the next test shows.
  EXPECT_EQ(access->GetMessageID(), "BATCH01.HL7");
  TRef<IFHS> header = access->FHS();
  EXPECT_EQ(header->GetName_ID(), "BATCH01.HL7");
  // Changing the header that was handed out does not reach the loaded text: the ID read afterwards
  // is still the old one.
  header->SetName_ID("CHANGED");
  EXPECT_EQ(access->GetMessageID(), "BATCH01.HL7");
  TRef<IMESSAGE_ORX> second = access->ORX(1, 1, 0);
  EXPECT_EQ(second->GetPIDCount(), 2);
  EXPECT_EQ(second->GetOBR()->GetFiller_Order_No()->GetEntityIdentifier(), "F202");
  // FHS and GetMessageID leave the selection as they found it.
  EXPECT_EQ(access->GetHL7Decoder().GetSegmentName(0), "MSH");
  // Message 1 was selected by the ORX call above and must still be current after the header reads.
  // The cast to a reference throws if the decoder is of another type, so a wrong type fails the
  // test.
  EXPECT_EQ(dynamic_cast<THL7MsgTranslator&>(access->GetHL7Decoder()).MessageIndex(), 1);
  ExpectRaises<EQDException>(
      [&] { access->SetMessageIndex(3); },
      "Invalid Message Index 3. MessageMap.Count=3. IndividualMessages=True");
}

TEST_F(DORXHandlerTest, SingleMessageTextHasANewEmptyFileHeaderAndItsControlID) {
  TRef<IORXAccess> access = Load(HandlerFixture("oru_two_patients.hl7"));
  EXPECT_EQ(access->GetMessageID(), "CTL0001");
  TRef<IFHS> header = access->FHS();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->GetName_ID(), "");
}

TEST_F(DORXHandlerTest, TemplateIsChosenByTypeTriggerAndAlias) {
  struct Case {
    const char* name;
    std::string text;
    int pidCount, obrCount, obxCount, orcCount, pv1Count;
  };
  const std::string orf = HandlerFixture("orf_r02.hl7");
  const std::string tbr = HandlerFixture("tbr_z20.hl7");
  const std::string noTrigger = ER7(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU|C1|P|2.3\n"
      "PID|1||P1\nPV1|1|O\nOBR|1||F1\nOBX|1|ST|X^X^L||x");
  const Case cases[] = {
      // A query reply counts no orders or visits of its own, though it holds an ORC.
      {"ORF^R02", orf, 1, 1, 1, 0, 0},
      // In a TBR^Z20 the OBX are children of their OBR: no observation group.
      {"TBR^Z20", tbr, 1, 1, 0, 0, 0},
      // MSH-9 without a trigger event: "ORU" is an alias of the ORU^R01 template.
      {"ORU", noTrigger, 1, 1, 1, 0, 1},
  };
  // The five counts are read at the same position 0, 0, 0 in each text, so differences come from
  // the message and the structure chosen for it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IORXAccess> access = Load(c.text);
    TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
    EXPECT_EQ(orx->GetPIDCount(), c.pidCount);
    EXPECT_EQ(orx->GetOBRCount(), c.obrCount);
    EXPECT_EQ(orx->GetOBXCount(), c.obxCount);
    EXPECT_EQ(orx->GetORCCount(), c.orcCount);
    EXPECT_EQ(orx->GetPV1Count(), c.pv1Count);
  }
}

TEST_F(DORXHandlerTest, ErrorRepliesAndEmptyTextsFailToLoad) {
  // Shared start of an acknowledgement with code AE. The cases add an ERR with a text, which
  // becomes the exception's message, or an empty ERR, which gives the general one.
  const std::string ack = "MSH|^~\\&|SRV|SRVFAC|RCV|RCVFAC|20260101||ACK|C9|P|2.3.1\nMSA|AE|C1\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"coded error", ER7(ack + "ERR|^^^101&Patient not found&HL70357"), "Patient not found"},
      {"empty ERR-1", ER7(ack + "ERR|"), "Unspecified Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRaises<EHL7ResponseException>([&] { CreateORXAccess(c.text); }, c.message);
  }
  // An envelope with no message in it.
  const std::string empty = ER7("FHS|^~\\&|LAB|LABFAC\nBHS|^~\\&|LAB|LABFAC\nBTS|0\nFTS|1");
  ExpectRaises<EQDException>(
      [&] { CreateORXAccess(empty); },
      "Invalid Message Index 0. MessageMap.Count=0. IndividualMessages=True");
  // Text that is not ER7 at all is refused by the parser.
  EXPECT_THROW(CreateORXAccess("<ClinicalDocument/>"), Exception);
  // The check on a text that holds no message.
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  ExpectRaises<EHL7ResponseException>([&] { access->CheckMessageIsValid(); }, "No results");
}

TEST_F(DORXHandlerTest, ReviewedLivesInTheOrdersPlacerField) {
  TRef<IORXAccess> access = Load(HandlerFixture("oru_two_patients.hl7"));
  TdmORXHandler& handler = *access->GetORXHandler();
  access->ORX(0, 1, 1);
  EXPECT_TRUE(handler.GetReviewed());
  // The field marks the unreviewed state: false writes UNREVIEWED into placer field 2, and true
  // empties the field again.
  handler.SetReviewed(false);
  EXPECT_FALSE(handler.GetReviewed());
  EXPECT_EQ(handler.GetOBR()->GetPlacer_Field_2(), "UNREVIEWED");
  // The mark must also be in the message text, so that it is kept when the message is written out.
  EXPECT_NE(handler.HL7Message().HL7MessageString().find("UNREVIEWED"), std::string::npos);
  handler.SetReviewed(true);
  EXPECT_EQ(handler.GetOBR()->GetPlacer_Field_2(), "");
}

TEST_F(DORXHandlerTest, EachSelectionReadsTheStructureOfItsMessageAsItIsNow) {
  // Both messages share these segments, so the counts of 2 and 0 observations can only come from
  // the structure their types select.
  const std::string body = "PID|1||P1\nOBR|1||F1\nOBX|1|ST|A^A^L||a\nOBX|2|ST|B^B^L||b\n";
  TRef<IORXAccess> access = Load(ER7(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU^R01|C1|P|2.3.1\n" + body +
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||TBR^Z20|C2|P|2.3.1\nMSA|AA|Q1\n" + body));
  ASSERT_EQ(access->MessageCount(), 2);
  // In a TBR^Z20 the OBX are children of their OBR: no observation group.
  struct Case {
    std::int32_t message, obxCount;
  };
  // Each message is visited twice, alternating, so a structure kept from the previous selection
  // would show up as a wrong count.
  const Case walk[] = {{0, 2}, {1, 0}, {0, 2}, {1, 0}};
  for (const Case& c : walk) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(access->ORX(c.message, 0, 0)->GetOBXCount(), c.obxCount);
  }
  // An edit of MSH-9 is read when the message is next selected: as a TBR^Z20 the first
  // message lacks the MSA that structure requires.
  TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
  orx->GetMSH()->GetMessage_Type()->SetMessageType("TBR");
  orx->GetMSH()->GetMessage_Type()->SetTriggerEvent("Z20");
  // Moving to the other message first makes the return to message 0 a new selection, which is when
  // its edited type is read.
  access->SetMessageIndex(1);
  ExpectRaises<EHL7MessageRuleException>([&] { access->SetMessageIndex(0); },
                                         "Missing required Segment: MSA");
}

// A cursor asks the same positions of every message; each answer is the selected message's own,
// whatever shape and structure the messages selected before it had. The second message is read
// by the grammar structure of version 2.1 results, the others by the result template.
TEST_F(DORXHandlerTest, CursorReadsAnswerForTheMessageSelectedNow) {
  const std::string msh = "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||";
  TRef<IORXAccess> access = Load(ER7(
      msh + "ORU^R01|C1|P|2.3.1\nPID|1||P1\nOBR|1||F1\nOBX|1|ST|A1^A1^L||a\n"
            "OBX|2|ST|A2^A2^L||a\n" +
      msh + "ORU|C2|P|2.1\nPID|1||P2\nOBR|1||F2\nOBX|1|ST|B1^B1^L||b\nNTE|1||n\n"
            "OBX|2|ST|B2^B2^L||b\n" +
      msh + "ORU^R01|C3|P|2.3.1\nPID|1||P3\nPV1|1|O\nOBR|1||F3\nOBX|1|ST|C1^C1^L||c\n"
            "NTE|1||n\nNTE|2||n\nOBX|2|ST|C2^C2^L||c\nOBR|2||F4\nOBX|1|ST|D1^D1^L||d\n"));
  ASSERT_EQ(access->MessageCount(), 3);
  TdmORXHandler& handler = *access->GetORXHandler();
  struct Case {
    std::int32_t message, obr, obx;
    const char* observation;
    std::int32_t obrCount, obxCount, obxNotes;
  };
  // Neighbouring rows often ask the same position of another message. From {0, 0, 1} to {1, 0, 1}
  // the answer must change from A2 to B2; an answer remembered by position alone would still be
  // A2. Later rows return to earlier messages, and the note counts differ too: 0, 1 or 2.
  const Case walk[] = {
      {0, 0, 1, "A2", 1, 2, 0}, {1, 0, 1, "B2", 1, 2, 0}, {1, 0, 0, "B1", 1, 2, 1},
      {2, 0, 1, "C2", 2, 2, 0}, {2, 0, 0, "C1", 2, 2, 2}, {0, 0, 0, "A1", 1, 2, 0},
      {2, 1, 0, "D1", 2, 1, 0}, {1, 0, 0, "B1", 1, 2, 1}, {0, 0, 1, "A2", 1, 2, 0},
  };
  for (const Case& c : walk) {
    SCOPED_TRACE(std::to_string(c.message) + "/" + std::to_string(c.obr) + "/" +
                 std::to_string(c.obx));
    // The third argument is the order, with the patient fixed at 0. The observation is set
    // separately below, after the counts are checked.
    TRef<IMESSAGE_ORX> orx = access->ORX(c.message, 0, c.obr);
    EXPECT_EQ(orx->GetOBRCount(), c.obrCount);
    EXPECT_EQ(orx->GetOBXCount(), c.obxCount);
    orx->SetOBXIndex(c.obx);
    EXPECT_EQ(OBXValue(orx->GetOBX()), c.observation);
    EXPECT_EQ(handler.GetOBX_NTECount(), c.obxNotes);
    // Among the three messages, the one at index 2 has a PV1; for the other two the read must give
    // null, even right after that message was selected.
    EXPECT_EQ(orx->GetPV1() != nullptr, c.message == 2);
  }
  // A position that raises raises each time it is asked.
  access->ORX(0, 0, 0);
  // The second round shows that a failed read leaves nothing behind that could be returned as an
  // answer the next time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_THROW(handler.GetOBR_NTE(-1), EAssertionFailed);
  }
}

TEST_F(DORXHandlerTest, SecondTextIsReadWithItsOwnStructure) {
  TRef<IORXAccess> access = Load(HandlerFixture("oru_two_patients.hl7"));
  access->ORX(0, 0, 0);
  access->ProcessMessage(HandlerFixture("tbr_z20.hl7"));
  // Loading a new text drops the selection, so a message has to be selected again before segments
  // are read.
  EXPECT_EQ(access->GetMessageIndex(), -1);
  TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
  EXPECT_EQ(orx->GetPIDCount(), 1);
  EXPECT_EQ(orx->GetOBXCount(), 0);
  EXPECT_EQ(orx->GetMessageType(), "TBR");
}

// Loaded again after its cursor moved, a handler reads as a new one: the patient, order and
// observation it had selected are forgotten with the text.
TEST_F(DORXHandlerTest, SecondTextReadsAsANewHandlerReadsIt) {
  const std::string text = HandlerFixture("oru_two_patients.hl7");
  // Each read returns a string, so that counts and identifiers can be compared in one loop. The
  // lambdas capture nothing, which is what lets them convert to plain function pointers.
  struct Read {
    const char* name;
    std::string (*read)(TdmORXHandler& handler);
  };
  const Read reads[] = {
      {"observation", [](TdmORXHandler& h) { return OBXValue(h.GetOBX()); }},
      {"observation notes", [](TdmORXHandler& h) { return IntToStr(h.GetOBX_NTECount()); }},
      {"observations", [](TdmORXHandler& h) { return IntToStr(h.GetOBXCount()); }},
      {"order",
       [](TdmORXHandler& h) { return h.GetOBR()->GetFiller_Order_No()->GetEntityIdentifier(); }},
      {"patient", [](TdmORXHandler& h) { return h.GetPID()->GetPatient_Name(0)->GetFamilyName(); }},
  };
  TRef<IORXAccess> fresh = Load(text);
  fresh->SetMessageIndex(0);
  TRef<IORXAccess> loadedAgain = Load(text);
  // Moves all three indexes off 0 before the text is loaded again. An index left over would then
  // show: the observation read would give B2 and not GLU.
  loadedAgain->ORX(0, 1, 1);
  loadedAgain->SetOBXIndex(1);
  loadedAgain->ProcessMessage(text);
  // Selected with SetMessageIndex and not with ORX, because ORX would set the patient and order
  // itself and hide indexes left over from the first load.
  loadedAgain->SetMessageIndex(0);
  for (const Read& read : reads) {
    SCOPED_TRACE(read.name);
    EXPECT_EQ(read.read(*loadedAgain->GetORXHandler()), read.read(*fresh->GetORXHandler()));
  }
}

TEST_F(DORXHandlerTest, SingleMessageAsORXCopiesTheDecodersCurrentMessage) {
  TRef<IORXAccess> batch = Load(HandlerFixture("batch_three_oru.hl7"));
  // The copy is made from whichever message the decoder has selected, so this line decides that
  // the view gets CTL0102.
  batch->SetMessageIndex(1);
  TRef<IMESSAGE_ORX> orx = TdmORXHandler::SingleMessageAsORX(batch->GetHL7Decoder());
  EXPECT_EQ(orx->GetPIDCount(), 2);
  // The view starts with its patient and order indexes set to 0, so it can be read without
  // positioning it first.
  EXPECT_EQ(orx->GetPIDIndex(), 0);
  EXPECT_EQ(orx->GetOBRIndex(), 0);
  EXPECT_EQ(orx->GetMSH()->GetMessage_Control_ID(), "CTL0102");
  // A copy: the view's writes stay in its own text.
  orx->GetOBR()->SetPlacer_Field_2("X");
  // Puts the batch on the same message, patient and order that the view has just written to, so
  // the empty field shows that the two texts are separate.
  batch->ORX(1, 0, 0);
  EXPECT_EQ(batch->GetORXHandler()->GetOBR()->GetPlacer_Field_2(), "");
}

TEST_F(DORXHandlerTest, DisplayDataAndSequencesAnswerForTheHandler) {
  TRef<IORXAccess> access = Load(HandlerFixture("oru_two_patients.hl7"));
  access->ORX(0, 1, 1);
  TRef<IDisplayData> display = Supports<IDisplayData>(access);
  ASSERT_TRUE(display);
  EXPECT_EQ(display->DisplayType(), THL7DisplayType::dtORX);
  EXPECT_TRUE(display->GetHavePID());
  EXPECT_TRUE(display->HaveORXMessage());
  EXPECT_EQ(display->GetPID()->GetSetID(), "2");
  // Asking the display data for its source must give back the very same object, not another
  // handler on the same text.
  EXPECT_EQ(Supports<IORXAccess>(display->GetData()), access);
  TRef<IOBR_NTESequence> orders = Supports<IOBR_NTESequence>(access);
  TRef<IOBX_NTESequence> observations = Supports<IOBX_NTESequence>(access);
  ASSERT_TRUE(orders && observations);
  EXPECT_EQ(orders->GetOBRCount(), 3);
  // The sequence interfaces share the handler's cursor, still on the second patient's second
  // order. Its first observation is B1, with two notes.
  observations->SetOBXIndex(0);
  EXPECT_EQ(observations->GetOBX_NTECount(), 2);
}

// The result-group analysers read through the installed handler.
TEST_F(DORXHandlerTest, AnalysersReadThroughTheInstalledHandler) {
  const std::string text = ER7(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU^R01|C1|P|2.3.1\nPID|1||P1\nOBR|1||F1\n"
      "OBX|1|ST|QD_IMAGE_TITLE^Title^L||Chest\nOBX|2|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^AA==");
  THL7ImageAnalysis images;
  EXPECT_TRUE(images.ContainsImages(text));
  // The range is zero-based and includes both ends: the title at 0 and the image data at 1 belong
  // together.
  EXPECT_EQ(images.GetStartOBX(), 0);
  EXPECT_EQ(images.GetEndOBX(), 1);

  // The editing analysis of each message of a batch: free text, an image, a signature.
  const std::string head = "MSH|^~\\&|LAB|NORTH|||20260101||ORU^R01|";
  const std::string batch = ER7(
      "FHS|^~\\&|LAB\nBHS|^~\\&|LAB\n" + head + "1|P|2.3.1\nPID|1\nOBR|1\n"
      "OBX|1|ST|NOTE^Note^L||n\n" + head + "2|P|2.3.1\nPID|1\nOBR|1\n"
      "OBX|1|FT|12345-6^Report^LN||text\nOBX|2|ST|QD_IMAGE_TITLE^Title^L||Chest\n"
      "OBX|3|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^AA==\n"
      "OBX|4|ST|SIGNATURE_HEADER^Signature^L||s\nOBX|5|ST|AUSSHA1HASH^Hash^L||h\nBTS|2\nFTS|1");
  TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
  EXPECT_FALSE(analysis->ReadMessage(batch, 0));
  EXPECT_TRUE(analysis->ReadMessage(batch, 1));
  // Indexes count from 0 within the message: SIGNATURE_HEADER has set ID 4 and therefore index 3.
  EXPECT_EQ(analysis->GetSignatureHeaderIndex(), 3);
  EXPECT_TRUE(analysis->ContainsImages());
  // The batch has two messages, so 2 is past the end; ReadMessage answers false there and does not
  // raise.
  EXPECT_FALSE(analysis->ReadMessage(batch, 2));
}

}  // namespace
}  // namespace halyard

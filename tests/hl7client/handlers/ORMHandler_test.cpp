/*
 * Builds order messages as pipe-delimited text, hands them to the access factory and checks what
 * the order handler reads back. The access selects a message, and the handler on the same object
 * reads that message through zero-based cursors for orders, observations, insurance groups and
 * components. Cursors start at -1 and survive a change of message, so most tests set the order
 * cursor before they ask about an order's contents. Questions that scan by themselves, such as the
 * image checks, must leave the cursors as they found them, even when they raise. Text that holds
 * no message or carries a server error has to fail when the access is created.
 */
#include "hl7client/handlers/ORMHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IIN1Gen.h"
#include "hl7/IIN3Gen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IRXCGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7ClientFixture.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using TdmORMHandlerTest = THL7ClientTest;

// Puts an MSH segment with the message control ID in front of the body. Segments end in a carriage
// return, and the body has to bring its own, so two results can be joined into one text with two
// messages.
std::string OrderText(const std::string& id, const std::string& body,
                      const std::string& type = "ORM^O01") {
  return "MSH|^~\\&|GP|SURGERY|LAB|PATH|20260101120000||" + type + "|" + id + "|P|2.3.1\r" +
         body;
}

const char* const kPatient = "PID|1||P1||Smith^Ann\r";

// Returns a counted reference to the handler, so callers may pass a temporary access: the handler
// stays alive after that temporary is gone.
TRef<TdmORMHandler> Handler(const TRef<IORMAccess>& access) {
  return TRef<TdmORMHandler>(&access->GetHandler());
}

TEST_F(TdmORMHandlerTest, OrderGroupsAreReadByKind) {
  struct Case {
    const char* name;
    std::string groups;
    TORCType type;
    std::int32_t obrCount;
    std::int32_t rxoCount;
    // The type follows from which detail segments the group holds: OBR alone or RXO alone decides
    // it, while both or neither give the unknown type. Without a kind there is no place to look
    // for OBX segments, hence the raise instead of a count of zero.
    std::int32_t obxCount;  // -1: OBXCount raises
  };
  const Case cases[] = {
      {"one OBR with two OBX", "ORC|NW\rOBR|1\rOBX|1|ST|A||a\rOBX|2|ST|B||b\r",
       TORCType::orctOBR, 1, 0, 2},
      {"one RXO", "ORC|NW\rRXO|x\rRXR|PO\rOBX|1|ST|C||c\r", TORCType::orctRXO, 0, 1, 1},
      {"OBR and RXO", "ORC|NW\rRXO|x\rOBR|1\r", TORCType::orctUnknown, 1, 1, -1},
      {"neither", "ORC|NW\rCTI|S1\r", TORCType::orctUnknown, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IORMAccess> access = CreateORMHandlerAccess(OrderText("M1", kPatient + c.groups));
    TRef<TdmORMHandler> orm = Handler(access);
    EXPECT_EQ(orm->ORCCount(), 1);
    // The cursor starts at -1, so the group must be selected before its type or its OBR, RXO and
    // OBX segments are read.
    orm->SetORCIndex(0);
    EXPECT_EQ(orm->ORCType(), c.type);
    EXPECT_EQ(access->OBRCount(), c.obrCount);
    EXPECT_EQ(access->RXOCount(), c.rxoCount);
    if (c.obxCount < 0) {
      // Counting, fetching and the image question must all refuse with the same message, so that a
      // caller cannot mistake an unknown group for one without observations.
      ExpectRaises<Exception>([&] { orm->OBXCount(); }, kUnknownORMType);
      ExpectRaises<Exception>([&] { orm->OBX(); }, kUnknownORMType);
      ExpectRaises<Exception>([&] { orm->HasImage(); }, kUnknownORMType);
      continue;
    }
    EXPECT_EQ(orm->OBXCount(), c.obxCount);
    // The cursor counts from zero while the set IDs in the text count from one: with two OBX
    // segments, index 1 yields set ID "2".
    orm->SetOBXIndex(c.obxCount - 1);
    EXPECT_EQ(orm->OBX()->GetSet_ID(), std::to_string(c.obxCount));
  }
}

TEST_F(TdmORMHandlerTest, TheAccessGivesItsHandlerAndTheTranslatorOfTheSelectedMessage) {
  const std::string text = OrderText("M1", std::string(kPatient) + "ORC|NW\rOBR|1\r") +
                           OrderText("M2", "PID|1||P2\rORC|NW\rOBR|1\rOBX|1|ST|x||a\r");
  TRef<IORMAccess> access = CreateORMHandlerAccess(text);
  // Access and handler are two views of one object. The cast brings both to the same pointer type,
  // since the addresses of different base classes need not be equal.
  EXPECT_EQ(static_cast<IORMAccess*>(&access->GetHandler()), access.get());
  // The translator covers just the selected message, header included: MSH, PID, ORC and OBR make
  // 4. The second message adds an OBX, which gives 5 segments with that OBX at index 4.
  EXPECT_EQ(access->HL7Decoder().GetCount(), 4);
  access->SetMessageIndex(1);
  EXPECT_EQ(access->HL7Decoder().GetCount(), 5);
  EXPECT_EQ(access->HL7Decoder().GetSegmentName(4), "OBX");
}

TEST_F(TdmORMHandlerTest, SecondMessageIsReadAfterSelectionAndCursorsKeepTheirValues) {
  const std::string text =
      OrderText("M1", std::string(kPatient) + "ORC|NW|A1\rOBR|1\rORC|NW|A2\rOBR|2\r") +
      OrderText("M2", "PID|1||P2\rORC|NW|B1\rOBR|1\rORC|NW|B2\rOBR|2\rORC|NW|B3\rOBR|3\r");
  TRef<IORMAccess> access = CreateORMHandlerAccess(text);
  TRef<TdmORMHandler> orm = Handler(access);
  EXPECT_EQ(access->MessageCount(), 2);
  EXPECT_EQ(orm->ORCCount(), 2);
  orm->SetORCIndex(1);
  EXPECT_EQ(orm->ORC()->getPlacer_Order_Number()->GetEntityIdentifier(), "A2");
  // Selecting a message changes what the cursors point into but does not reset them. With the
  // order cursor at 1, the placer number goes from "A2" in the first message to "B2" in the
  // second. Code that wants to start from the first order has to set the cursor itself.
  access->SetMessageIndex(1);
  access->CheckMessageIsValid();
  EXPECT_EQ(access->GetMessageIndex(), 1);
  EXPECT_EQ(orm->ORCIndex(), 1);
  EXPECT_EQ(orm->MSH()->GetMessage_Control_ID(), "M2");
  EXPECT_EQ(orm->ORCCount(), 3);
  EXPECT_EQ(orm->ORC()->getPlacer_Order_Number()->GetEntityIdentifier(), "B2");
}

TEST_F(TdmORMHandlerTest, AMissingVisitIsNullWhileAMissingPatientRaises) {
  TRef<TdmORMHandler> orm = Handler(CreateORMHandlerAccess(
      OrderText("M1", std::string(kPatient) + "PV1|1|O\rPV2|\rORC|NW\rOBR|1\r")));
  EXPECT_EQ(orm->MSH()->GetMessage_Control_ID(), "M1");
  EXPECT_EQ(orm->PV1Count(), 1);
  // Stops the test on a null visit, because the next line dereferences it.
  ASSERT_TRUE(orm->PV1());
  EXPECT_EQ(orm->PV1()->GetSet_ID(), "1");
  // A PV2 segment with no filled fields still counts as present.
  EXPECT_EQ(orm->PV2Count(), 1);
  TRef<TdmORMHandler> bare = Handler(CreateORMHandlerAccess(OrderText("M2", "ORC|NW\rOBR|1\r")));
  EXPECT_EQ(bare->PV1Count(), 0);
  EXPECT_FALSE(bare->PV1());
  EXPECT_EQ(bare->PIDCount(), 0);
  // Callers can test a visit for null, but for the patient they have to look at PIDCount first,
  // because reading an absent PID ends in a list index error.
  ExpectRaises<EListError>([&] { bare->PID(); }, "List index out of bounds (-1)");
}

TEST_F(TdmORMHandlerTest, InsuranceAndMedicationCursors) {
  TRef<TdmORMHandler> orm = Handler(CreateORMHandlerAccess(OrderText(
      "M1", std::string(kPatient) +
                "IN1|1|PLAN1\rIN1|2|PLAN2\rIN2|2\rIN3|1\r"
                "ORC|NW\rRXO|x\rRXC|A|C1\rRXC|B|C2\r")));
  EXPECT_EQ(orm->IN1Count(), 2);
  // IN2 and IN3 belong to the IN1 segment they follow. Both come after the second IN1 in the text,
  // so cursor 1 finds one of each and cursor 0 finds none.
  orm->SetIN1Index(1);
  EXPECT_EQ(orm->IN2Count(), 1);
  EXPECT_EQ(orm->IN3Count(), 1);
  EXPECT_EQ(orm->IN3()->getSet_ID_IN3(), "1");
  // IN1 reads the first insurance group whatever the cursor.
  EXPECT_EQ(orm->IN1()->getSet_ID_IN1(), "1");
  orm->SetIN1Index(0);
  EXPECT_EQ(orm->IN2Count(), 0);
  EXPECT_EQ(orm->IN3Count(), 0);
  // RXC segments are counted inside the selected order, so the order cursor has to be set before
  // the component cursor means anything.
  orm->SetORCIndex(0);
  EXPECT_EQ(orm->RXCCount(), 2);
  orm->SetRXCIndex(1);
  EXPECT_EQ(orm->RXC()->getRX_Component_Type(), "B");
}

// The service identifier, its text and its coding system must all match in exact case, and the
// order control must be NW. One differing part is enough for a false answer, as the rows that
// change one value at a time show.
TEST_F(TdmORMHandlerTest, ScannedOrderNeedsExactServiceAndNewOrder) {
  struct Case {
    const char* name;
    const char* groups;
    bool scanned;
  };
  const Case cases[] = {
      {"new scanned order", "ORC|NW\rOBR|1|||ScannedOrder^Scanned order^QD\r", true},
      {"identifier in another case", "ORC|NW\rOBR|1|||scannedorder^Scanned order^QD\r", false},
      {"text in another case", "ORC|NW\rOBR|1|||ScannedOrder^Scanned Order^QD\r", false},
      {"other coding system", "ORC|NW\rOBR|1|||ScannedOrder^Scanned order^L\r", false},
      {"cancelled order", "ORC|CA\rOBR|1|||ScannedOrder^Scanned order^QD\r", false},
      {"other service", "ORC|NW\rOBR|1|||FBC^Full blood count^L\r", false},
      {"only the second order",
       "ORC|NW\rOBR|1|||FBC^Full blood count^L\rORC|NW\rOBR|2|||ScannedOrder^Scanned order^QD\r",
       false},
      {"medication order", "ORC|NW\rRXO|x\r", false},
      {"no order", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TdmORMHandler> orm =
        Handler(CreateORMHandlerAccess(OrderText("M1", std::string(kPatient) + c.groups)));
    EXPECT_EQ(orm->IsScannedImageOrder(), c.scanned);
    // The question is asked with no order selected, and the cursor must still be -1 afterwards,
    // also for a message without orders.
    EXPECT_EQ(orm->ORCIndex(), -1);
  }
}

TEST_F(TdmORMHandlerTest, TheQuestionsPutTheSelectedOrderBack) {
  TRef<TdmORMHandler> orm = Handler(CreateORMHandlerAccess(
      OrderText("M1", std::string(kPatient) + "ORC|NW\rOBR|1|||ScannedOrder^Scanned order^QD\r"
                                              "ORC|NW\rOBR|2\rOBX|1|RP|x||p^app^IM\r")));
  EXPECT_TRUE(orm->HasImage());
  EXPECT_TRUE(orm->IsScannedImageOrder());
  EXPECT_EQ(orm->ORCIndex(), -1);
  EXPECT_EQ(orm->OBXIndex(), -1);
  orm->SetORCIndex(1);
  // The second order is selected here and names no service, yet the answer stays true: the
  // scanned-order question looks at the first order whatever the cursor says.
  EXPECT_TRUE(orm->IsScannedImageOrder());
  // The image sits in the second group, and it was also found above while the cursor was -1,
  // because the search walks through the groups itself.
  EXPECT_TRUE(orm->HasImage());
  EXPECT_EQ(orm->ORCIndex(), 1);
  EXPECT_EQ(orm->OBXIndex(), -1);
}

// The value type in OBX-2 decides where the kind of data is read: an RP value such as p^app^IM has
// it in the third component, an ED value such as app^IM^JPEG in the second. An ST value with the
// same text as a pointer is no image.
TEST_F(TdmORMHandlerTest, HasImageLooksAtEncapsulatedDataAndKeepsCursors) {
  struct Case {
    const char* name;
    const char* groups;
    bool image;
  };
  const Case cases[] = {
      {"pointer to an image", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^IM^JPEG\r", true},
      {"pointer to a scanned image", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^SI\r", true},
      {"pointer to a non-scanned image", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^NS\r", true},
      {"pointer to an application", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^AP^PDF\r", false},
      {"encapsulated image", "ORC|NW\rOBR|1\rOBX|1|ED|x||app^IM^JPEG^Base64^AAAA\r", true},
      {"MIME image", "ORC|NW\rOBR|1\rOBX|1|ED|x||app^image^png^Base64^AAAA\r", true},
      {"application", "ORC|NW\rOBR|1\rOBX|1|ED|x||app^AP^PDF^Base64^AAAA\r", false},
      {"text that names an image", "ORC|NW\rOBR|1\rOBX|1|ST|x||p^app^IM\r", false},
      {"image in the second group",
       "ORC|NW\rOBR|1\rOBX|1|ST|x||a\rORC|NW\rRXO|x\rOBX|1|RP|x||p^app^IM\r", true},
      {"text only", "ORC|NW\rOBR|1\rOBX|1|ST|x||a\r", false},
      {"no OBX", "ORC|NW\rOBR|1\r", false},
      {"no order", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TdmORMHandler> orm =
        Handler(CreateORMHandlerAccess(OrderText("M1", std::string(kPatient) + c.groups)));
    // Setting a cursor does not check its range: the row without orders accepts 0 as well and
    // simply answers false.
    orm->SetORCIndex(0);
    orm->SetOBXIndex(0);
    EXPECT_EQ(orm->HasImage(), c.image);
    EXPECT_EQ(orm->ORCIndex(), 0);
    EXPECT_EQ(orm->OBXIndex(), 0);
  }
  // A group of neither kind raises, and the cursors are still put back.
  TRef<TdmORMHandler> orm = Handler(CreateORMHandlerAccess(
      OrderText("M1", std::string(kPatient) + "ORC|NW\rOBR|1\rORC|NW\rRXO|x\rOBR|2\r")));
  orm->SetORCIndex(0);
  // An OBX cursor of 3 lies outside the first group, which has no OBX at all. The value must come
  // back unchanged, so restoring it may not depend on the index being valid.
  orm->SetOBXIndex(3);
  // The first group holds no image, so the search goes on to the second, which has both RXO and
  // OBR and raises. Restoring the cursors therefore has to work on the exception path too.
  ExpectRaises<Exception>([&] { orm->HasImage(); }, kUnknownORMType);
  EXPECT_EQ(orm->ORCIndex(), 0);
  EXPECT_EQ(orm->OBXIndex(), 3);
}

// A status reply puts MSA and QRD segments ahead of the patient and the orders. The message type
// in the header selects the layout, so the same handler calls find the patient and both orders.
TEST_F(TdmORMHandlerTest, StatusReplyHasItsOwnTemplate) {
  TRef<TdmORMHandler> orm = Handler(CreateORMHandlerAccess(
      OrderText("R1", "MSA|AA|Q1\rQRD|20260101|R|I|Q1\rPID|1||P9\rNTE|1||note\r"
                      "ORC|SC|A1\rOBR|1\rOBX|1|ST|x||a\rORC|SC|A2\rOBR|2\r",
                "OSR^Q06")));
  EXPECT_EQ(orm->PIDCount(), 1);
  EXPECT_EQ(orm->PID()->GetInternal_ID(0)->GetIDNumber(), "P9");
  EXPECT_EQ(orm->ORCCount(), 2);
  orm->SetORCIndex(0);
  EXPECT_EQ(orm->OBXCount(), 1);
}

// The error comes out of the factory call, before a handler exists. For a server error the text is
// taken from the second subcomponent of the fourth component of ERR-1, so 207&Patient unknown
// reports "Patient unknown", and an empty field falls back to a general text.
TEST_F(TdmORMHandlerTest, BadTextRaisesTheReplyError) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"empty text", "", kEmptyORMMessage},
      {"line breaks only", "\r\n\r", kEmptyORMMessage},
      {"empty ERR-1", OrderText("R1", "MSA|AE|Q1\rERR|\rQRD|20260101|R|I|Q1\r", "OSR^Q06"),
       "Unspecified Server Error"},
      {"ERR text",
       OrderText("R1", "MSA|AE|Q1\rERR|^^^207&Patient unknown\rQRD|20260101|R|I|Q1\r",
                 "OSR^Q06"),
       "Patient unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRaises<EHL7ResponseException>([&] { CreateORMHandlerAccess(c.text); }, c.message);
  }
}

TEST_F(TdmORMHandlerTest, InstalledAccessIsTheHandler) {
  RegisterORMAccess();
  TRef<IORMAccess> access =
      CreateORMAccess(OrderText("M1", std::string(kPatient) + "ORC|NW\rOBR|1\r"));
  // Unregistering right after the creation, ahead of the ASSERT that can leave the test early,
  // keeps the registration from leaking into other tests. The access that was already made goes on
  // working.
  UnregisterORMAccess();
  TRef<IDisplayData> display = Supports<IDisplayData>(TRef<IInterface>(access));
  ASSERT_TRUE(display);
  EXPECT_EQ(display->DisplayType(), THL7DisplayType::dtORM);
  EXPECT_TRUE(display->GetHavePID());
  EXPECT_EQ(access->ORM()->ORCCount(), 1);
}

}  // namespace
}  // namespace halyard

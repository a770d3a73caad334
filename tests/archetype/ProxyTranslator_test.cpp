/*
 * Tests a read-only translator that shows a structured message as one flat, indexed list of
 * segments, and a reader that builds a tree of nodes from the same kinds of message. The tests
 * write a message as segment strings, load it through an access object or a combo, and hand the
 * resulting message interface to a TProxyTranslator factory or to the reader. Small helpers turn
 * the list or the tree back into strings, so that order and nesting compare as plain vectors.
 * Dispenses come from a hand-made message object that points at decoded segments. The fixture
 * registers HL7 and starts the framework before a message is loaded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archetype/ArchetypedMessageReader.h"
#include "archetype/HL7MsgIntfToTranslator.h"
#include "core/Exception.h"
#include "core/ebInterface.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisRDSAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/handlers/ORMHandler.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class ProxyTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    StartTestFramework(TTestServices());
  }
  void TearDown() override { StopTestFramework(); }
};

// Ends each segment, the last one too, with a carriage return: {"A", "B"} gives "A\rB\r". The copy
// test compares this text with the written message, so the closing return matters.
std::string ProxyTestMessage(const std::vector<std::string>& segments) {
  std::string text;
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

// Takes the base translator type, so the same helper lists both the proxy and the writable target
// of a copy.
std::vector<std::string> ProxyNames(THL7Translator& translator) {
  std::vector<std::string> names;
  for (std::int32_t index = 0; index < translator.Count(); ++index)
    names.push_back(translator.GetSegmentName(index));
  return names;
}

// The observation identifiers of the OBX segments, in list order.
std::vector<std::string> ProxyOBXCodes(THL7Translator& translator) {
  std::vector<std::string> codes;
  // Supports gives an empty reference for a segment that is not an OBX, so other segments are
  // skipped and the codes keep their message order.
  for (std::int32_t index = 0; index < translator.Count(); ++index)
    if (TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index)))
      codes.push_back(obx->GetObservation_Identifier()->GetIdentifier());
  return codes;
}

// Eleven segments with two ORC groups: a history order at positions 4 to 7 and a medication order
// at 8 to 10. Tests rely on these positions and on the count, so a segment added or moved here
// changes their expected values.
const std::vector<std::string> kProxyREFSegments = {
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1",
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1",
    "PRD|RP|REFERRING^DOCTOR",
    "PID|1||P1^^^AUTH||FIRST^PATIENT",
    "ORC|RE|PL1",
    "OBR|1||H1|HIST1^History one^L",
    "OBX|1|ST|H1A^First^L||h1a",
    "OBX|2|ST|H1B^Second^L||h1b",
    "ORC|NW|RX1",
    "RXO|MED1^Drug one^L",
    "RXR|PO^Oral^L",
};

TEST_F(ProxyTranslatorTest, ReferralReadsInMessageOrder) {
  TRef<IREFAccess> access = CreateREFAccess(ProxyTestMessage(kProxyREFSegments));
  std::unique_ptr<TProxyTranslator> proxy = TProxyTranslator::CreateForREFMessage(access->GetREF());
  EXPECT_EQ(proxy->Translator_Type(), "HL7Interface2Translator");
  EXPECT_EQ(ProxyNames(*proxy), (std::vector<std::string>{"MSH", "RF1", "PRD", "PID", "ORC", "OBR",
                                                          "OBX", "OBX", "ORC", "RXO", "RXR"}));
  EXPECT_EQ(ProxyOBXCodes(*proxy), (std::vector<std::string>{"H1A", "H1B"}));
  // Both ORC segments have the same name in the list, so the text is compared to show that
  // position 8 is the second one.
  EXPECT_EQ(THL7ComboBase::SegmentString("ORC", proxy->GetSegment(8)), "ORC|NW|RX1");
  // With eleven segments the valid indexes are 0 to 10; Count() is the first one past the end and
  // -1 the first one before the start.
  ExpectRaisesPrefix<EListError>([&] { proxy->GetSegment(proxy->Count()); }, "");
  ExpectRaisesPrefix<EListError>([&] { proxy->GetSegmentName(-1); }, "");
}

TEST_F(ProxyTranslatorTest, ResultGroupWithoutORCFollowsThePreviousGroup) {
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(ProxyTestMessage({
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20260101||ORU^R01|ORU1|P|2.3.1",
      "PID|1||P1^^^AUTH||FIRST^PATIENT",
      "PV1|1|O",
      "ORC|RE|PL1",
      "OBR|1||F1|T1^Test one^L",
      "OBX|1|ST|A1^A^L||a",
      "OBX|2|ST|A2^B^L||b",
      "OBR|2||F2|T2^Test two^L",
      "OBX|1|ST|B1^C^L||c",
  }));
  std::unique_ptr<TProxyTranslator> proxy =
      TProxyTranslator::CreateForORXMessage(access->ORX(0, 0, 0));
  // The second OBR has no ORC of its own. The list puts it straight after the last OBX of the
  // first group, with no empty ORC in between.
  EXPECT_EQ(ProxyNames(*proxy), (std::vector<std::string>{"MSH", "PID", "PV1", "ORC", "OBR", "OBX",
                                                          "OBX", "OBR", "OBX"}));
  EXPECT_EQ(ProxyOBXCodes(*proxy), (std::vector<std::string>{"A1", "A2", "B1"}));
}

TEST_F(ProxyTranslatorTest, OrderReadsEachOrderWithItsOBX) {
  TRef<IORMAccess> access = CreateORMHandlerAccess(ProxyTestMessage({
      "MSH|^~\\&|GP|GPFAC|LAB|LABFAC|20260101||ORM^O01|ORM1|P|2.3.1",
      "PID|1||P1^^^AUTH||FIRST^PATIENT",
      "ORC|NW|PL1",
      "OBR|1|PL1||T1^Test one^L",
      "OBX|1|ST|A1^A^L|1|a",
      "ORC|NW|PL2",
      "OBR|2|PL2||T2^Test two^L",
      "OBX|1|ST|B1^B^L|1|b",
      "OBX|2|ST|B2^C^L|2|c",
  }));
  std::unique_ptr<TProxyTranslator> proxy = TProxyTranslator::CreateForORMMessage(access->ORM());
  // The OBX segments are listed inside their order, not gathered at the end: A1 comes before the
  // second ORC, and B1 and B2 after the second OBR.
  EXPECT_EQ(ProxyNames(*proxy), (std::vector<std::string>{"MSH", "PID", "ORC", "OBR", "OBX", "ORC",
                                                          "OBR", "OBX", "OBX"}));
  EXPECT_EQ(ProxyOBXCodes(*proxy), (std::vector<std::string>{"A1", "B1", "B2"}));
}

// A writable translator that counts the CopyComplete calls it receives.
class TCopyCountingTranslator : public THL7MsgTranslator {
 public:
  // Counts the call and then passes it on, so the copy is still completed as it would be by the
  // plain translator.
  void CopyComplete() override {
    ++CopyCompleteCount;
    THL7MsgTranslator::CopyComplete();
  }
  int CopyCompleteCount = 0;
};

TEST_F(ProxyTranslatorTest, CopytoReproducesTheSegmentsAndCompletesOnce) {
  TRef<IREFAccess> access = CreateREFAccess(ProxyTestMessage(kProxyREFSegments));
  std::unique_ptr<TProxyTranslator> proxy = TProxyTranslator::CreateForREFMessage(access->GetREF());
  THL7Message message;
  TCopyCountingTranslator target;
  // The target writes into this message, so it has to be set before the copy. The message is
  // declared first and therefore outlives the translator that points to it.
  target.SetMessageComponent(&message);
  proxy->Copyto(target);
  // One call for the whole copy of eleven segments, not one for each segment.
  EXPECT_EQ(target.CopyCompleteCount, 1);
  EXPECT_EQ(ProxyNames(target), ProxyNames(*proxy));
  EXPECT_EQ(message.HL7MessageString(), ProxyTestMessage(kProxyREFSegments));
  EXPECT_EQ(proxy->Count(), 11) << "copying changed the proxy";
}

TEST_F(ProxyTranslatorTest, EveryWriteIsRefusedAndChangesNothing) {
  TRef<IREFAccess> access = CreateREFAccess(ProxyTestMessage(kProxyREFSegments));
  std::unique_ptr<TProxyTranslator> proxy = TProxyTranslator::CreateForREFMessage(access->GetREF());
  TRef<IInterface> pid = proxy->GetSegment(2);
  // One refused call: the name shown in a failure's trace, the call itself, and the exception
  // class and message it has to raise.
  struct Case {
    const char* name;
    std::function<void()> write;
    const char* className;
    const char* message;
  };
  // Refusals raise EHL7AccessException, while the two calls that the proxy does not implement
  // raise EQDException. The lambdas hold the proxy by reference and run only in the loop below.
  const std::vector<Case> cases = {
      {"WriteSegment",
       [&] { proxy->WriteSegment("PID", pid, false, THL7Version::hl7v2_3_1); },
       "EHL7AccessException", "Read only Translator"},
      {"AddSegmentForVersion",
       [&] { proxy->AddSegmentForVersion("OBX", THL7Version::hl7v2_3_1, false); },
       "EHL7AccessException", "Can only read from this atm"},
      {"AddNewSegment", [&] { proxy->AddNewSegment("OBX"); }, "EHL7AccessException",
       "Can only read from this atm"},
      {"HL7Message", [&] { proxy->GetHL7Message(); }, "EHL7AccessException",
       "Cannot access message here"},
      {"DeleteSegment", [&] { proxy->DeleteSegment(0); }, "EHL7AccessException",
       "Read only Translator"},
      {"MoveSegment", [&] { proxy->MoveSegment(0, 1); }, "EHL7AccessException",
       "Read only Translator"},
      {"MoveSegments", [&] { proxy->MoveSegments(0, 2, 1); }, "EHL7AccessException",
       "Read only Translator"},
      {"SwapSegment", [&] { proxy->SwapSegment(0, 1); }, "EQDException",
       "SwapSegment not implemented in TProxyTranslator"},
      {"GetSegmentOverloaded", [&] { proxy->GetSegmentOverloaded(0, "THL7PID"); }, "EQDException",
       "TProxyTranslator.GetSegmentOverloaded not implemented"},
  };
  const std::vector<std::string> before = ProxyNames(*proxy);
  // This text comes from the decoder beneath the proxy, so comparing it after the loop also
  // catches a write that reached the source message without altering the proxy's list of names.
  const std::string messageBefore = access->GetHL7Decoder().ExtractCurrentMessage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRaisesClass(c.write, c.className, c.message);
    // Compared after each call, so that a change is reported under the name of the call that made
    // it.
    EXPECT_EQ(ProxyNames(*proxy), before);
  }
  EXPECT_EQ(access->GetHL7Decoder().ExtractCurrentMessage(), messageBefore);
  EXPECT_EQ(proxy->ExtractCurrentMessage(), "");
  EXPECT_FALSE(proxy->FHS());
}

// A dispense message over segments of a loaded message: no handler of the program serves one.
class TProxyTestRDS : public TebInterfacedObject, public virtual IMESSAGE_RDS {
 public:
  // One order of the dispense: its ORC and the OBX segments below it, which may be none.
  struct TOrder {
    TRef<IORC> ORC;
    std::vector<TRef<IOBX>> OBX;
  };
  TRef<IMSH> GetMSH() override { return MSH; }
  TRef<IPID> GetPID() override { return PID; }
  // The count follows from whether PV1 is set. ProxyTestRDSOver leaves it empty, so its dispenses
  // report 0.
  std::int32_t GetPV1Count() override { return PV1 ? 1 : 0; }
  TRef<IPV1> GetPV1() override { return PV1; }
  std::int32_t GetOrderCount() override { return static_cast<std::int32_t>(Orders.size()); }
  std::int32_t GetOrderIndex() override { return FOrder; }
  void SetOrderIndex(std::int32_t value) override { FOrder = value; }
  // The message is read through a cursor: this getter, GetOBXCount and GetOBX all act on the order
  // last chosen with SetOrderIndex. An index outside the list throws std::out_of_range from at().
  TRef<IORC> GetORC() override { return Orders.at(FOrder).ORC; }
  std::int32_t GetOBXCount() override {
    return static_cast<std::int32_t>(Orders.at(FOrder).OBX.size());
  }
  std::int32_t GetOBXIndex() override { return FOBX; }
  // Stored without a check, and not reset when the order changes, so a caller sets the order first
  // and then the OBX before it calls GetOBX.
  void SetOBXIndex(std::int32_t value) override { FOBX = value; }
  TRef<IOBX> GetOBX() override { return Orders.at(FOrder).OBX.at(FOBX); }

  // Public, so that a test can fill the message or take a segment away, as the dispense test does
  // with MSH.
  TRef<IMSH> MSH;
  TRef<IPID> PID;
  TRef<IPV1> PV1;
  std::vector<TOrder> Orders;

 private:
  std::int32_t FOrder = 0;
  std::int32_t FOBX = 0;
};

// Positions count from 0 at the MSH. {2, {3, 4}} means the ORC at position 2 with the OBX segments
// at 3 and 4.
struct TProxyTestRDSOrder {
  std::int32_t ORC;
  std::vector<std::int32_t> OBX;
};

// A dispense over a loaded message: MSH and PID its segments 0 and 1, each order an ORC and OBX
// given by their positions.
TRef<TProxyTestRDS> ProxyTestRDSOver(THL7MsgTranslator& decoder,
                                     const std::vector<TProxyTestRDSOrder>& orders) {
  TRef<TProxyTestRDS> rds = MakeRef<TProxyTestRDS>();
  rds->MSH = Supports<IMSH>(decoder.GetSegment(0));
  rds->PID = Supports<IPID>(decoder.GetSegment(1));
  for (const TProxyTestRDSOrder& order : orders) {
    // Starts the order with an empty OBX list, which the inner loop fills in the order the
    // positions are given.
    TProxyTestRDS::TOrder made{Supports<IORC>(decoder.GetSegment(order.ORC)), {}};
    for (std::int32_t obx : order.OBX) made.OBX.push_back(Supports<IOBX>(decoder.GetSegment(obx)));
    rds->Orders.push_back(std::move(made));
  }
  return rds;
}

TEST_F(ProxyTranslatorTest, DispenseReadsEachOrderWithItsOBX) {
  THL7ComboBase combo;
  combo.LoadFromString(ProxyTestMessage({
      "MSH|^~\\&|PH|PHFAC|GP|GPFAC|20260101||RDS^O01|RDS1|P|2.3.1",
      "PID|1||P1^^^AUTH||FIRST^PATIENT",
      "ORC|RE|RX1",
      "OBX|1|ST|D1^A^L||a",
      "OBX|2|ST|D2^B^L||b",
      "ORC|RE|RX2",
  }));
  // The second order, {5, {}}, has an ORC and no OBX, so the expected list ends with a bare ORC.
  TRef<TProxyTestRDS> rds = ProxyTestRDSOver(combo.HL7Decoder(), {{2, {3, 4}}, {5, {}}});
  std::unique_ptr<TProxyTranslator> proxy = TProxyTranslator::CreateForRDSMessage(rds);
  EXPECT_EQ(ProxyNames(*proxy),
            (std::vector<std::string>{"MSH", "PID", "ORC", "OBX", "OBX", "ORC"}));
  EXPECT_EQ(ProxyOBXCodes(*proxy), (std::vector<std::string>{"D1", "D2"}));

  // Without its MSH the message has no list to give.
  rds->MSH = nullptr;
  // The missing MSH is noticed while the proxy is being created, before a segment is asked for.
  ExpectRaisesPrefix<EAssertionFailed>([&] { TProxyTranslator::CreateForRDSMessage(rds); },
                                       "Assertion failure");
}

// The root's children of a reader as "<name><identifier>", an OBR's children in brackets.
std::vector<std::string> ProxyReaderRoot(const IArchetypedMessageReader& reader) {
  std::vector<std::string> names;
  for (std::int32_t index = 0; index < reader.Count(); ++index) {
    const TArchetypeNode* node = reader.GetNode(index);
    // The identifier is appended without a separator: "RF11" is an RF1 with identifier 1, and
    // "OBR5[2]" is an OBR with identifier 5 and two children. The identifiers expected below match
    // positions in the message, with the MSH at 0.
    std::string text = node->GetSegmentName() + node->ID();
    if (node->Count() > 0) text += "[" + std::to_string(node->Count()) + "]";
    names.push_back(text);
  }
  return names;
}

TEST_F(ProxyTranslatorTest, TheReaderReadsHandlerMessagesInTheProxysOrder) {
  // A referral whose history carries a PIT-coded report: that OBX is in no node.
  std::vector<std::string> referral = kProxyREFSegments;
  // Position 8 lies between the second history OBX and the medication ORC, so the report belongs
  // to the history OBR.
  referral.insert(referral.begin() + 8, "OBX|3|FT|PIT^Report^PIT||text");
  TRef<IREFAccess> ref = CreateREFAccess(ProxyTestMessage(referral));
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  reader->ReadREFInterface(ref->GetREF());
  // The OBR has three OBX segments in the message but two children, because the PIT one is left
  // out. The medication's ORC and RXO are not at the root; they are reached through GetMedication.
  EXPECT_EQ(ProxyReaderRoot(*reader),
            (std::vector<std::string>{"RF11", "PRD2", "PID3", "ORC4", "OBR5[2]"}));
  EXPECT_TRUE(reader->GetPID());
  // The cast to a reference throws std::bad_cast if the reader is of another class, so the lines
  // below can use it without a null test.
  auto& full = dynamic_cast<TArchetypedMessageReader&>(*reader);
  ASSERT_EQ(full.Medication_Count(), 1);
  EXPECT_EQ(full.GetMedication(0)->GetChild(0)->Count(), 1);  // the RXR under its RXO

  TRef<IORMAccess> orm = CreateORMHandlerAccess(ProxyTestMessage({
      "MSH|^~\\&|GP|GPFAC|LAB|LABFAC|20260101||ORM^O01|ORM1|P|2.3.1",
      "PID|1||P1^^^AUTH||FIRST^PATIENT",
      "ORC|NW|PL1",
      "OBR|1|PL1||T1^Test one^L",
      "OBX|1|RP|60572-5^^LN^ENTRY^^EN 13606|1|TEST-Order.v1^Test&99A-0&L^TEXT^Octet-stream",
      "OBX|2|ST|B1^B^L|1.1|b",
      "ORC|NW|PL2",
      "OBR|2|PL2||T2^Test two^L",
  }));
  // The same reader is used again, and the new read replaces the old tree: no node of the referral
  // appears in the expected root.
  reader->ReadORMInterface(orm->ORM());
  // The first OBR has two OBX segments but one child. The OBX with sub-identifier 1 names the
  // archetype, and the one with 1.1 is found through it below.
  EXPECT_EQ(ProxyReaderRoot(*reader),
            (std::vector<std::string>{"PID1", "ORC2", "OBR3[1]", "ORC6", "OBR7"}));
  TArchetypeNode* node = nullptr;
  // The identifier is given in lower case while the message has "TEST-Order.v1", so the search has
  // to ignore case. The found node comes back through the last argument.
  ASSERT_TRUE(reader->FindArchetypedDataNode("test-order.v1", "1.1", node));
  EXPECT_EQ(node->asOBX()->GetObservation_Identifier()->GetIdentifier(), "B1");

  TRef<IORXAccess> orx = MakeRef<TdmORXHandler>();
  orx->ProcessMessage(ProxyTestMessage({
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20260101||ORU^R01|ORU1|P|2.3.1",
      "PID|1||P1^^^AUTH||FIRST^PATIENT",
      "PV1|1|O",
      "OBR|1||F1|T1^Test one^L",
      "OBX|1|ST|A1^A^L||a",
  }));
  reader->ReadORXInterface(orx->ORX(0, 0, 0));
  // This message has no ORC, and the reader adds none: the OBR keeps position 3, right after the
  // PV1.
  EXPECT_EQ(ProxyReaderRoot(*reader), (std::vector<std::string>{"PID1", "PV12", "OBR3[1]"}));
  EXPECT_TRUE(reader->GetPV1());
}

TEST_F(ProxyTranslatorTest, TheReaderStopsAtADispensesOBXWithoutOBR) {
  THL7ComboBase combo;
  combo.LoadFromString(ProxyTestMessage({
      "MSH|^~\\&|PH|PHFAC|GP|GPFAC|20260101||RDS^O01|RDS1|P|2.3.1",
      "PID|1||P1^^^AUTH||FIRST^PATIENT",
      "ORC|RE|RX1",
      "OBX|1|ST|D1^A^L||a",
  }));
  TRef<TProxyTestRDS> rds = ProxyTestRDSOver(combo.HL7Decoder(), {{2, {3}}});
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  // The proxy accepts an OBX directly under a dispense's ORC, but the reader needs an OBR to hang
  // it on and raises instead.
  ExpectRaisesPrefix<EAssertionFailed>([&] { reader->ReadRDSInterface(rds); }, "Missing OBR");
  // What was read before stays.
  EXPECT_EQ(ProxyReaderRoot(*reader), (std::vector<std::string>{"PID1"}));
}

}  // namespace
}  // namespace halyard

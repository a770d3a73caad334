/*
 * Tests how order hub consent is written into and read from ORM messages, where each order carries
 * a group of OBX segments: one header and five numbered items. Writers work in place on a
 * THL7ComboBase, and the tests compare the resulting segment lines with ones made by helpers,
 * separators included. Reading is checked through the writers' getters, through the archetype view
 * and through ORM access built from message text. Archetypes are registered and the test framework
 * is started before each test, and the framework is stopped after it.
 */
#include "archetype/OrderHubConsentArchetype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archetype/RegisterArchetype.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class OrderHubConsentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterArchetype();
    StartTestFramework(TTestServices());
  }
  void TearDown() override { StopTestFramework(); }
};

// Each entry must be one segment without its terminator, since the CR is added here. MSH and PID
// are always the first two segments.
std::string ConsentTestMessage(const std::vector<std::string>& segments) {
  std::string text = "MSH|^~\\&|HALYARD|TEST|LAB|LABFAC|20260101||ORM^O01|ORM1|P|2.3.1\r"
                     "PID|1||123^^^HOMEAA^MR||CITIZEN^John\r";
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

// Two orders: the first with a notes OBX, the second with only its OBR.
const std::vector<std::string> kConsentTwoOrders = {
    "ORC|NW|PL1", "OBR|1|PL1||T1^Test one^L", "OBX|1|FT|NOTES^Notes^L||Tired",
    "ORC|NW|PL2", "OBR|2|PL2||T2^Test two^L"};

// The segment lines of the message after MSH and PID.
std::vector<std::string> ConsentTestLines(THL7ComboBase& combo) {
  std::vector<std::string> lines;
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  // Starting at 2 skips MSH and PID, so index 0 of the result is the first segment the test passed
  // in. The fixed indexes used in the tests count from there.
  for (std::int32_t index = 2; index < decoder.GetCount(); ++index)
    lines.push_back(THL7ComboBase::SegmentString(decoder.GetSegmentName(index),
                                                 decoder.GetSegment(index)));
  return lines;
}

std::string ConsentHeader(const std::string& setID, const std::string& root) {
  // `root` is the sub-ID in OBX-4, which the items extend with .1 to .5. The six bars after OBX-5
  // put the closing O in OBX-11.
  return "OBX|" + setID + "|RP|60572-5^^LN^ENTRY^^EN 13606|" + root +
         "|CEN-OrderHubConsent.v1^Order Hub Consent&99A-734D26CC5FA7EB3D&L^TEXT^Octet-stream"
         "||||||O";
}

// The five items of a group; `upload` is OBX-5 of item 1.
std::vector<std::string> ConsentItemLines(int firstSetID, const std::string& root,
                                          const std::string& upload = "") {
  // Set IDs run on from firstSetID, so ConsentItemLines(3, "1") gives set IDs 3 to 7 with sub-IDs
  // 1.1 to 1.5. Items 2 and 4 share the code 309370004, and only the sub-ID tells them apart.
  const auto id = [&](int offset) { return std::to_string(firstSetID + offset); };
  return {"OBX|" + id(0) + "|CE|728301000168101^Patient consent to upload healthcare document^SCT|" +
              root + ".1|" + upload + "||||||O",
          "OBX|" + id(1) + "|CE|309370004^Consent Status^SCT|" + root + ".2|||||||O",
          "OBX|" + id(2) + "|ST|424966008^Patient - email address^SCT|" + root + ".3|||||||O",
          "OBX|" + id(3) + "|CE|309370004^Consent Status^SCT|" + root + ".4|||||||O",
          "OBX|" + id(4) + "|ST|428481002^Patient mobile telephone number^SCT|" + root +
              ".5|||||||O"};
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

// Leaves out the first `from` lines so that a test can drop or replace leading items; `from` must
// not exceed the number of lines.
std::vector<std::string> ConsentTail(const std::vector<std::string>& lines, std::size_t from) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
}

TEST_F(OrderHubConsentTest, WritersGiveEachOrderItsGroupAndWriteOnlyTheirOrder) {
  THL7ComboBase combo;
  combo.LoadFromString(ConsentTestMessage(kConsentTwoOrders));
  TRef<IOrderHubConsentArchetypeWriter> first =
      MakeRef<TOrderHubConsentArchetypeWriter>(combo, 0);
  // Both writers are made before any value is set, and making them is enough to add the groups:
  // the first order's empty group is expected below although only the second writer has written.
  TRef<IOrderHubConsentArchetypeWriter> second =
      MakeRef<TOrderHubConsentArchetypeWriter>(combo, 1);
  second->SetUploadConsent(true);
  const std::string notWithdrawn = "728321000168105^Patient consent not withdrawn^SCT";
  // Set IDs go on within an order and start again with the next. The first order already has notes
  // as OBX 1, so its header is 2 and its items 3 to 7; the second has no OBX, so its header is 1
  // and its items 2 to 6. The root sub-ID is 1 in both.
  EXPECT_EQ(ConsentTestLines(combo),
            Joined({{"ORC|NW|PL1", "OBR|1|PL1||T1^Test one^L", "OBX|1|FT|NOTES^Notes^L||Tired",
                     ConsentHeader("2", "1")},
                    ConsentItemLines(3, "1"),
                    {"ORC|NW|PL2", "OBR|2|PL2||T2^Test two^L", ConsentHeader("1", "1")},
                    ConsentItemLines(2, "1", notWithdrawn)}));
  EXPECT_TRUE(second->GetUploadConsent());
  EXPECT_FALSE(first->GetUploadConsent()) << "an empty upload item reads false";
  first->SetUploadConsent(false);
  EXPECT_FALSE(first->GetUploadConsent());
  EXPECT_EQ(ConsentTestLines(combo)[4],
            ConsentItemLines(3, "1", "728311000168103^Patient consent withdrawn^SCT")[0]);
}

TEST_F(OrderHubConsentTest, CodedConsentsWriteTheirCodeOrClearTheCE) {
  THL7ComboBase combo;
  // The message already has a full group, put together from item 1, an email item with consent
  // given, and items 3 to 5 from the tail.
  combo.LoadFromString(ConsentTestMessage(Joined(
      {{"ORC|NW|PL1", "OBR|1|PL1||T1^Test one^L", ConsentHeader("1", "1")},
       {ConsentItemLines(2, "1")[0],
        "OBX|3|CE|309370004^Consent Status^SCT|1.2|705025004^Consent given for communication by "
        "email^SCT||||||O"},
       ConsentTail(ConsentItemLines(2, "1"), 2)})));
  TOrderHubConsentArchetypeWriter writer(combo, 0);
  EXPECT_TRUE(writer.GetEmailConsent());
  writer.SetEmailConsent(false);
  EXPECT_FALSE(writer.GetEmailConsent());
  // For email and SMS, false is written as an empty OBX-5, so the line equals an untouched item.
  EXPECT_EQ(ConsentTestLines(combo)[4], ConsentItemLines(2, "1")[1]);
  EXPECT_FALSE(writer.GetSMSConsent());
  writer.SetSMSConsent(true);
  EXPECT_TRUE(writer.GetSMSConsent());
  EXPECT_EQ(ConsentTestLines(combo)[6],
            "OBX|5|CE|309370004^Consent Status^SCT|1.4|699237001^Consent given for "
            "communication by short message service text messaging^SCT||||||O");
  writer.SetEmailConsent(true);
  EXPECT_EQ(ConsentTestLines(combo)[4],
            "OBX|3|CE|309370004^Consent Status^SCT|1.2|705025004^Consent given for communication "
            "by email^SCT||||||O");
}

TEST_F(OrderHubConsentTest, AddressAndMobileNumberReadBackAsWritten) {
  THL7ComboBase combo;
  combo.LoadFromString(ConsentTestMessage(kConsentTwoOrders));
  {
    TOrderHubConsentArchetypeWriter writer(combo, 1);
    writer.SetMobileNumber("0412 345 678");
    writer.SetEMailAddress("john@example.org");
    EXPECT_EQ(writer.GetMobileNumber(), "0412 345 678");
    EXPECT_EQ(writer.GetEMailAddress(), "john@example.org");
  }
  const std::vector<std::string> lines = ConsentTestLines(combo);
  EXPECT_EQ(lines.back(),
            "OBX|6|ST|428481002^Patient mobile telephone number^SCT|1.5|0412 345 678||||||O");
  // A message text of its own: values come from the text, instance 0 first.
  TOrderHubConsentArchetypeWriter fromText(combo.AsString());
  // Instance 0 is the first order, which was given no number; what was set for the second order
  // must not show here.
  EXPECT_EQ(fromText.GetMobileNumber(), "");
  TOrderHubConsentArchetypeWriter again(combo, 1);
  EXPECT_EQ(again.GetMobileNumber(), "0412 345 678");
  EXPECT_EQ(again.GetEMailAddress(), "john@example.org");
}

TEST_F(OrderHubConsentTest, WriterRefusesMessagesItCannotServe) {
  THL7ComboBase empty;
  empty.LoadFromString(ConsentTestMessage({"PV1|1|O"}));
  const std::string before = empty.AsString();
  // The message has neither ORC nor OBR, so the constructor itself raises, and the next check
  // shows that it added nothing before doing so.
  ExpectRaises<EQDException>([&] { TOrderHubConsentArchetypeWriter writer(empty, 0); },
                             "Order message holds no order");
  EXPECT_EQ(empty.AsString(), before);
  EXPECT_FALSE(GetOrderHubConsentArchetype(empty));

  THL7ComboBase combo;
  combo.LoadFromString(ConsentTestMessage(kConsentTwoOrders));
  // There are only orders 0 and 1. Making a writer for index 2 succeeds all the same; the error
  // comes at the first access to an item, for setters and getters alike.
  TOrderHubConsentArchetypeWriter third(combo, 2);
  ExpectRaises<EQDException>([&] { third.SetUploadConsent(true); },
                             "Order hub consent item 1 of instance 2 is missing");
  ExpectRaises<EQDException>([&] { third.GetMobileNumber(); },
                             "Order hub consent item 5 of instance 2 is missing");
}

TEST_F(OrderHubConsentTest, WithdrawnReadsTheFirstGroupsUploadItem) {
  const std::vector<std::string> order = {"ORC|NW|PL1", "OBR|1|PL1||T1^Test one^L",
                                          "OBX|1|FT|NOTES^Notes^L||Tired"};
  const std::string withdrawn = "728311000168103^Patient consent withdrawn^SCT";
  const std::string given = "728321000168105^Patient consent not withdrawn^SCT";
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    bool expected;
  };
  // A missing group or a missing upload item counts as withdrawn, but an upload item that is there
  // and empty does not. GetUploadConsent differs on that last point: it reads an empty item as
  // false. The root sub-ID is 2 in the first order's groups, so the reading does not depend on a
  // root of 1.
  const std::vector<Case> cases = {
      {"no consent group", order, true},
      {"withdrawn", Joined({order, {ConsentHeader("2", "2")}, ConsentItemLines(3, "2", withdrawn)}),
       true},
      {"not withdrawn", Joined({order, {ConsentHeader("2", "2")}, ConsentItemLines(3, "2", given)}),
       false},
      {"upload item empty", Joined({order, {ConsentHeader("2", "2")}, ConsentItemLines(3, "2")}),
       false},
      {"upload item missing",
       Joined({order, {ConsentHeader("2", "2")},
               ConsentTail(ConsentItemLines(3, "2"), 1)}),
       true},
      {"only the first group counts",
       Joined({order, {ConsentHeader("2", "2")}, ConsentItemLines(3, "2", given),
               {"ORC|NW|PL2", "OBR|2|PL2||T2^Test two^L", ConsentHeader("1", "1")},
               ConsentItemLines(2, "1", withdrawn)}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IORMAccess> access = CreateORMHandlerAccess(ConsentTestMessage(c.segments));
    TRef<IMESSAGE_ORM> orm = access->ORM();
    orm->SetORCIndex(0);
    EXPECT_EQ(IsOrderHubConsentWithdrawn(orm), c.expected);
    // The selected order is state the caller shares with the function, so the function has to
    // leave it where it was.
    EXPECT_EQ(orm->ORCIndex(), 0) << "the selected order was not put back";
  }
}

TEST_F(OrderHubConsentTest, ViewFindsItemsThroughTheReader) {
  THL7ComboBase combo;
  // The first group has 1.1 twice, and the later segment, B, is the one found. PLAIN has no sub-ID
  // and cannot be reached by a path. In the second group the PIT segment sits at 1.2 but is not
  // taken as an item.
  combo.LoadFromString(ConsentTestMessage(
      {"OBR|1", ConsentHeader("1", "0"), "OBX|2|ST|A|1.1|a", "OBX|3|ST|B|1.1|b",
       "OBX|4|ST|C|1.3|c", "OBX|5|ST|PLAIN||p", "OBR|2", ConsentHeader("1", "1"),
       "OBX|2|ST|D|1.1|d", "OBX|3|ST|PIT^^PIT|1.2|x", "OBX|4|ST|F|1.4|f"}));
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  reader->ReadHL7Message(combo.HL7Decoder());
  // The archetype name is matched without regard to case, and without the identifier that follows
  // & in the header.
  EXPECT_EQ(reader->GetArchetypeRootInstanceCount("cen-orderhubconsent.V1"), 2);
  TRef<TArchOrderHubConsent> view =
      TArchOrderHubConsent::CreateForCENObject(nullptr, reader, nullptr, -1, "");
  struct Case {
    const char* path;
    std::int32_t instance;
    const char* expected;  // OBX-3 identifier, "" for none
  };
  // A root written "0" is read as "1"; a one-component path other than the root's is no node.
  const Case cases[] = {
      {"1", 0, "60572-5"}, {"0", 0, ""},    {"1.1", 0, "B"}, {"7.1", 0, "B"},
      {"1.2", 0, ""},      {"1.3", 0, "C"}, {"1.1", 1, "D"}, {"1.2", 1, ""},
      {"1.4", 1, "F"},     {"1.1", 2, ""},  {"1.5", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + "#" + std::to_string(c.instance));
    TRef<IOBX> obx;
    // The return value and the reference must agree: false goes with an empty obx, which the next
    // line turns into an empty string.
    EXPECT_EQ(view->FindOBX(c.path, c.instance, obx), *c.expected != 0);
    EXPECT_EQ(obx ? obx->GetObservation_Identifier()->GetIdentifier() : std::string(),
              c.expected);
  }
  // The items of the second instance through the view's properties.
  view->SetInstanceIndex(1);
  ASSERT_TRUE(view->GetPatientConsentToUploadHealthCareDocument());
  EXPECT_EQ(view->GetPatientConsentToUploadHealthCareDocument()->GetObservation_Identifier()
                ->GetIdentifier(),
            "D");
  // Email consent is item 1.2, which in this instance is only the PIT segment, so there is nothing
  // to return.
  EXPECT_FALSE(view->GetEmailConsentStatus());
}

// A reading that fails keeps the consent read before it.
TEST_F(OrderHubConsentTest, ConsentBeforeABadSubIDStaysReadable) {
  const std::string given = "728321000168105^Patient consent not withdrawn^SCT";
  std::vector<std::string> segments = {"ORC|NW|PL1", "OBR|1|PL1||T1^Test one^L",
                                       ConsentHeader("1", "1")};
  for (const std::string& line : ConsentItemLines(2, "1", given)) segments.push_back(line);
  // The second part of 1.x is not a number. The segment stands after the complete group, so the
  // consent has been read by the time the reading fails.
  segments.push_back("OBX|7|ST|E|1.x|e");
  THL7ComboBase combo;
  combo.LoadFromString(ConsentTestMessage(segments));
  TOrderHubConsentArchetypeWriter writer(combo, 0);
  EXPECT_TRUE(writer.GetUploadConsent());
  TRef<IORMAccess> access = CreateORMHandlerAccess(ConsentTestMessage(segments));
  EXPECT_FALSE(IsOrderHubConsentWithdrawn(access->ORM()));
}

TEST_F(OrderHubConsentTest, TheSeamWritesAndReadsRealConsent) {
  const TRef<IOrderHubConsent> consent = OrderHubConsent();
  THL7ComboBase combo;
  combo.LoadFromString(ConsentTestMessage({"ORC|NW|PL1", "OBR|1|PL1||T1^Test one^L"}));
  TOrderHubConsentValues values;
  values.UploadConsent = false;
  values.EMailAddress = "john@example.org";
  values.MobileNumber = "0412 345 678";
  // The first group is written while the message still has a single order, so the second order's
  // segments land behind it.
  consent->Write(combo, 0, values);
  // The next order is added after the first one's group, as the order builder adds it.
  combo.AddORC()->setOrder_Control("NW");
  combo.AddOBR()->SetSet_ID("2");
  // Only the upload consent changes; the address and the number stay in `values` and are written
  // to the second order too.
  values.UploadConsent = true;
  consent->Write(combo, 1, values);

  TOrderHubConsentArchetypeWriter first(combo, 0);
  EXPECT_FALSE(first.GetUploadConsent());
  EXPECT_EQ(first.GetEMailAddress(), "john@example.org");
  TOrderHubConsentArchetypeWriter second(combo, 1);
  EXPECT_TRUE(second.GetUploadConsent());
  EXPECT_EQ(second.GetMobileNumber(), "0412 345 678");

  TRef<IORMAccess> access = CreateORMHandlerAccess(combo.AsString());
  // The orders disagree, and the first one decides: it is withdrawn, so the answer is true
  // although the second order consents. The free function below must give the same answer as the
  // interface.
  EXPECT_TRUE(consent->UploadWithdrawn(access->ORM()));
  EXPECT_TRUE(OrderHubUploadWithdrawn(access->ORM()));
}

}  // namespace
}  // namespace halyard

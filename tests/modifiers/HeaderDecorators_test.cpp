// The header decorators over single messages and batches, whole and single-message: each case a
// message before and after.
#include "modifiers/HeaderDecorators.h"

#include <gtest/gtest.h>

#include "ModifierTestSupport.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const std::string kFHS = "FHS|^~\\&|Lab|LabFac|||||||F1\r";
std::string BHS(const std::string& id) {
  return "BHS|^~\\&|Lab|LabFac|||||||" + id + "\r";
}
std::string MSH(const std::string& facility, const std::string& id, const std::string& sequence) {
  return "MSH|^~\\&|Lab|" + facility + "|PMS|Clinic|20240301||ORU^R01|" + id + "|P|2.3.1" +
         (sequence.empty() ? "" : "|" + sequence) + "\r";
}
std::string OBR(const std::string& filler) {
  return "OBR|1||" + filler + "\r";
}
std::string BTS(int count) {
  return "BTS|" + std::to_string(count) + "\r";
}
const std::string kFTS = "FTS|2\r";

class HeaderDecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
};

TEST_F(HeaderDecoratorsTest, RewritesTheHeaderFieldsOfEachMessageTheChainShows) {
  std::string twoBatches = kFHS;
  std::string twoBatchesCleared = "FHS|^~\\&|Lab|LabFac\r";
  for (const std::string batch : {"B1", "B2"}) {
    twoBatches += BHS(batch);
    twoBatchesCleared += "BHS|^~\\&|Lab|LabFac\r";
    for (const std::string message : {"1", "2", "3"}) {
      twoBatches += MSH("LabFac", batch + message, "7" + message) + OBR("F^Path");
      twoBatchesCleared += MSH("LabFac", batch + message, "") + OBR("F^Path");
    }
    twoBatches += BTS(3);
    twoBatchesCleared += BTS(3);
  }
  twoBatches += kFTS;
  twoBatchesCleared += kFTS;

  const std::string quandrel = "Quandrel^Quandrel^L";
  const std::string batch = kFHS + BHS("B1") + MSH("LabFac^1.2^ISO", "1", "71") + OBR("F^Path") +
                            MSH("Other", "2", "72") + OBR("G^Rad^2.4^DNS") + BTS(2) + kFTS;
  struct Case {
    const char* Label;
    const char* Decorator;
    std::string Before;
    bool SingleMessageOnly;
    std::string After;
  };
  const Case cases[] = {
      {"batch numbers, two batches of three", "TRemoveBatchNumbers", twoBatches, false,
       twoBatchesCleared},
      {"batch numbers, first message only", "TRemoveBatchNumbers", twoBatches, true,
       MSH("LabFac", "B11", "") + OBR("F^Path")},
      {"Quandrel in every header of a batch", "TSetMSHIDToQuandrel", batch, false,
       kFHS + BHS("B1") + MSH(quandrel, "1", "71") + OBR("F^Path") + MSH(quandrel, "2", "72") +
           OBR("G^Rad^2.4^DNS") + BTS(2) + kFTS},
      {"Quandrel in the first header only", "TSetMSHIDToQuandrel", batch, true,
       MSH(quandrel, "1", "71") + OBR("F^Path")},
      {"producer: the last OBR with a namespace wins", "TSetMSHSendingFacilityToOBRValue",
       MSH("LabFac^1.2^ISO", "1", "") + OBR("F^Path^2.9^ISO") + OBR("G^Rad"), false,
       MSH("Rad", "1", "") + OBR("F^Path^2.9^ISO") + OBR("G^Rad")},
      {"producer: a blank namespace leaves MSH-4", "TSetMSHSendingFacilityToOBRValue",
       MSH("LabFac^1.2^ISO", "1", "") + OBR("F^ ^2.9^ISO") + OBR("G^^2.9^ISO"), false,
       MSH("LabFac^1.2^ISO", "1", "") + OBR("F^ ^2.9^ISO") + OBR("G^^2.9^ISO")},
      {"producer: each OBR sets its own message's MSH-4", "TSetMSHSendingFacilityToOBRValue", batch,
       false,
       kFHS + BHS("B1") + MSH("Path", "1", "71") + OBR("F^Path") + MSH("Rad^2.4^DNS", "2", "72") +
           OBR("G^Rad^2.4^DNS") + BTS(2) + kFTS},
      {"producer: first message only", "TSetMSHSendingFacilityToOBRValue", batch, true,
       MSH("Path", "1", "71") + OBR("F^Path")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(MessageModifierFactory()
                  ->CreateSingleDecorator(c.Before, c.Decorator)
                  ->HL7Response(c.SingleMessageOnly),
              c.After);
  }
}

TEST_F(HeaderDecoratorsTest, ProducerBeforeAnyHeaderIsAnAssertionWithItsPosition) {
  const std::string batch =
      kFHS + BHS("B1") + OBR("F^Path") + MSH("LabFac", "1", "") + BTS(1) + kFTS;
  ExpectRaises<EAssertionFailed>(
      [&] {
        MessageModifierFactory()
            ->CreateSingleDecorator(batch, "TSetMSHSendingFacilityToOBRValue")
            ->HL7Response(false);
      },
      "No MSH to assign Facility to on message 2");
}

}  // namespace
}  // namespace halyard

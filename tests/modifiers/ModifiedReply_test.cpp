// A reply through the processing module with the program's own factory: the preset stored for
// the user and message type changes what leaves.
#include <gtest/gtest.h>

#include "hl7server/HL7DM.h"
#include "hl7server/HL7ModuleCache.h"
#include "hl7server/HL7PipelineFixture.h"
#include "modifiers/HL7OutgoingMessageModify.h"

namespace halyard {
namespace {

// Runs a message through the processing module and checks the text that comes back, so the choice
// of the preset is tested along with its effect.
class ModifiedReplyTest : public HL7PipelineTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    // The test body clears Global in each pass and does not store this definition again, so it
    // goes in here, ahead of the base set-up.
    Global->Set("CUSTOM_MODIFIERS", "Network sender", "TSetMSHIDToQuandrel");
    HL7PipelineTest::SetUp();
  }
  void TearDown() override {
    // Cached modules are released while the base fixture is still up, before its own tear-down.
    ReleaseModuleCache();
    HL7PipelineTest::TearDown();
  }
};

TEST_F(ModifiedReplyTest, ReplyLeavesThroughThePresetStoredForUserAndMessageType) {
  struct Case {
    const char* Key;
    const char* Preset;
    bool Changed;
  };
  // The key joins user, message type and event. The preset name is matched in any case, while a
  // key for another type or another user leaves the reply unchanged.
  const Case cases[] = {
      {"ROOT^ORU^R01", "Network sender", true},
      {"ROOT^ORU^R01", "network SENDER", true},
      {"ROOT^ADT^A08", "Network sender", false},
      {"OTHER^ORU^R01", "Network sender", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + " " + c.Preset);
    // Without this the ROOT^ORU^R01 entry of the first two cases would still be there for the last
    // two, which expect no change.
    Global->Clear();
    Global->Set("OUT_MODIFIERS", c.Key, c.Preset);
    const std::string reply = THL7Module::RootLevelProcessMessage(OruMessage("1"));
    // An empty or failed reply would also lack the Quandrel text and pass the two unchanged cases,
    // so the reply has to be a message first.
    ASSERT_EQ(reply.rfind("MSH|", 0), 0u) << reply;
    // The separators on both sides make this match a whole field and not part of a longer one.
    EXPECT_EQ(reply.find("|Quandrel^Quandrel^L|") != std::string::npos, c.Changed) << reply;
  }
}

}  // namespace
}  // namespace halyard

// The value-set model end to end on the loopback: the real connection manager posts every query
// and update to the fake messaging server on 127.0.0.1, which answers value-set queries from a
// table of rows kept per set and provider and accepts every update with an MFA "S".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/StrCase.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/MFNTestSupport.h"
#include "hl7client/masterfiles/ebValueSetModel.h"

namespace halyard {
namespace {

constexpr const char* kValueSetReplyHeader = "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R1|P|2.3.1\r";

class TValueSetLoopbackTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    FResponder = [this](const std::string&, const std::string& body) {
      return Answer(TER7Fields(body));
    };
  }
  void TearDown() override {
    FreeValueSetModel();
    THL7LoopbackTest::TearDown();
  }
  // The server's side: names and values from FRows, every update accepted.
  std::string Answer(const TER7Fields& request) {
    std::string reply = kValueSetReplyHeader + std::string("MSA|AA\r");
    if (request.Field(0, 9) != "MFQ^M05") return reply + "MFA|MUP|1||S\r";
    const std::string query = request.Field(1, 10);
    for (const auto& [key, rows] : FRows) {
      if (query == "VALUESET_NAMES") reply += "RDT|" + key.first + "|" + key.second + "\r";
      // Names and providers are matched without regard to case, as the server does.
      if (query == "VALUESET" && SameText(key.first, request.Field(1, 11)) &&
          SameText(key.second, request.Field(1, 8)))
        for (const std::string& row : rows) reply += "RDT|" + row + "\r";
    }
    return reply;
  }

  // Read by the responder under FLock; the test fills it before the first exchange.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> FRows;
};

TEST_F(TValueSetLoopbackTest, TheModelLoadsReadsAndSavesOverTheWire) {
  FRows[{"EQUIPMENT", "default"}] = {"EQUIPMENT|3|1|Trolley|CE", "EQUIPMENT|7|0|Chair|CE"};
  FRows[{"LOCATIONS", "12345"}] = {"LOCATIONS|5|0|Room 1|PL|12345"};
  TebValueSetModel& model = GetValueSetModel();
  ASSERT_EQ(Bodies().size(), 3u) << "the names query and one query per names line";
  ASSERT_EQ(model.ValueSetCount(), 8);
  EXPECT_EQ(model.ValueSetByName("LOCATIONS")->Provider(0).Value(0)->GetDescription(), "Room 1");

  const TebValueSetItems& chairs = model.GetSingleValueSet("Equipment", "default");
  EXPECT_EQ(chairs.size(), 2u);
  EXPECT_EQ(&model.GetSingleValueSet("EQUIPMENT", "DEFAULT"), &chairs);
  EXPECT_EQ(Bodies().size(), 4u);

  TebProviderValues& equipment = model.ValueSetByName("EQUIPMENT")->Provider(0);
  equipment.Value(0)->SetDeleted(true);
  TRef<IebValueSet> added = model.AddNewValueToProvider("EQUIPMENT", "default", "Lamp", "CE");
  EXPECT_EQ(added->GetPrimaryKey(), 8);
  model.SaveValueSets();
  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 6u);
  EXPECT_EQ(TER7Fields(bodies[4]).Field(1, 1), "VALUESET_DELETE");
  EXPECT_EQ(TER7Fields(bodies[5]).Field(1, 1), "VALUESET");
  EXPECT_EQ(TER7Fields(bodies[5]).Field(3, 4), "Lamp");
  EXPECT_EQ(TER7Fields(bodies[5]).Field(3, 3), "1");
  EXPECT_FALSE(model.HasChanged());
}

}  // namespace
}  // namespace halyard

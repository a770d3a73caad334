// Notes appended to a stored prescription through the stored-procedure client.
#include <gtest/gtest.h>

#include "medication/MedicationTestSupport.h"
#include "prescribing/UMedicationUtils.h"
#include "support/FakeStoredProcedureClient.h"

namespace halyard {
namespace {

class AppendNotesTest : public TMedicationTest {
 protected:
  void SetUp() override {
    TMedicationTest::SetUp();
    // The accessor captures this fixture, so TearDown must remove it before the fixture is
    // destroyed; a later call would otherwise reach a dead object.
    SetStoredProcedureClientAccessor([this] { return TRef<IStoredProcedureClient>(Client); });
  }
  void TearDown() override {
    SetStoredProcedureClientAccessor(nullptr);
    TMedicationTest::TearDown();
  }
  // Created with the fixture, before SetUp installs the accessor that hands it out.
  TRef<TFakeStoredProcedureClient> Client = MakeRef<TFakeStoredProcedureClient>();
};

constexpr const char* kNote = "Reprinted 01/02/2024 by Dr A Example.";

TEST_F(AppendNotesTest, TheNoteTravelsAsTheProcedureWithItsKey) {
  EXPECT_TRUE(AppendPrescriptionNotes("RX-991", kNote));
  const auto calls = Client->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].MessageType, THL7MessageType::mtORU_W);
  EXPECT_EQ(calls[0].ServerName, "DEFAULT");
  EXPECT_EQ(calls[0].TriggerEvent, "Z13");
  EXPECT_EQ(calls[0].QueryTag, "APPEND_PRESCRIPTION_NOTE");
  // The note itself travels as the procedure name, and the prescription's key is the only
  // parameter, a single value and not a list.
  EXPECT_EQ(calls[0].ProcedureName, kNote);
  ASSERT_EQ(calls[0].Parameters.size(), 1u);
  EXPECT_EQ(calls[0].Parameters[0].Name, "key");
  ASSERT_EQ(calls[0].Parameters[0].Values.size(), 1u);
  EXPECT_EQ(calls[0].Parameters[0].Values[0], "RX-991");
  EXPECT_FALSE(calls[0].Parameters[0].IsList);
}

TEST_F(AppendNotesTest, AFailedExchangeIsLoggedAndAnswersFalse) {
  // The failure is set up under the note's text because that is the procedure name of the call.
  // The exception must not reach the caller.
  Client->Fail(kNote, Exception("The server has rejected your call"));
  EXPECT_FALSE(AppendPrescriptionNotes("RX-991", kNote));
  EXPECT_FALSE(Log->LinesWith("UMedicationUtils.AppendPrescriptionNotes").empty());

  // Having no client at all gives the same answer as a failed call.
  SetStoredProcedureClientAccessor(nullptr);
  EXPECT_FALSE(AppendPrescriptionNotes("RX-991", kNote)) << "no client installed";
}

}  // namespace
}  // namespace halyard

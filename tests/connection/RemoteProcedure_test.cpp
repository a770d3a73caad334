// The stored-procedure client seam: nothing installed raises a clear error, an installed client
// is what callers get until it is removed, and the shared fake records calls and answers or
// raises what a test scripts.
#include "connection/RemoteProcedure.h"

#include <gtest/gtest.h>

#include "support/FakeStoredProcedureClient.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The accessor is global and holds a reference to the test's fake. Removing it after each test
// releases the fake and lets the next test start with nothing installed.
class StoredProcedureSeam : public ::testing::Test {
 protected:
  void TearDown() override { SetStoredProcedureClientAccessor(nullptr); }
};

TEST_F(StoredProcedureSeam, InstalledClientUntilRemoved) {
  // Depends on no accessor being left over from an earlier test, which TearDown sees to.
  ExpectRaises<Exception>([] { StoredProcedureClient(); },
                          "Nothing to implement StoredProcedureClient with");
  TRef<TFakeStoredProcedureClient> fake = MakeRef<TFakeStoredProcedureClient>();
  SetStoredProcedureClientAccessor([fake] { return TRef<IStoredProcedureClient>(fake); });
  EXPECT_EQ(StoredProcedureClient().get(), static_cast<IStoredProcedureClient*>(fake.get()));
  // An accessor that yields a null reference counts as none: the caller gets the same error and
  // never a null client.
  SetStoredProcedureClientAccessor([] { return TRef<IStoredProcedureClient>(); });
  ExpectRaises<Exception>([] { StoredProcedureClient(); },
                          "Nothing to implement StoredProcedureClient with");
  SetStoredProcedureClientAccessor(nullptr);
  ExpectRaises<Exception>([] { StoredProcedureClient(); },
                          "Nothing to implement StoredProcedureClient with");
}

TEST_F(StoredProcedureSeam, FakeRecordsCallsAndAnswersOrRaisesByProcedure) {
  TRef<TFakeStoredProcedureClient> fake = MakeRef<TFakeStoredProcedureClient>();
  SetStoredProcedureClientAccessor([fake] { return TRef<IStoredProcedureClient>(fake); });
  // One column is described but the second row carries two values, so that reading by position can
  // be checked beyond the described columns.
  fake->Answer("FindCRL", {{"Found", "ST"}}, {{"Y"}, {"N", "extra"}});
  // Scripts are looked up by procedure name, so this failure leaves FindCRL untouched.
  fake->Fail("Delete", EHL7FailedMethod(kServerRejectedCall));

  TStoredProcedureResult result = StoredProcedureClient()->Execute(
      THL7MessageType::mtORU_R, "Main", "Z01", "IPKIKEYS", "FindCRL",
      {TStoredProcedureParam::Text("CommonName", "Site CA"),
       TStoredProcedureParam::List("Names", {"a", "b"})});
  ASSERT_EQ(result.Columns.size(), 1u);
  EXPECT_EQ(result.Columns[0].Name, "Found");
  EXPECT_EQ(result.Columns[0].DataType, "ST");
  ASSERT_EQ(result.Rows.size(), 2u);
  EXPECT_EQ(result.Rows[0]->GetField_Value(0), "Y");
  // The row keeps its surplus value although result.Columns has no entry for it.
  EXPECT_EQ(result.Rows[1]->GetField_Value(1), "extra");
  EXPECT_EQ(result.Rows[0]->GetField_Value(5), "") << "a column the row lacks reads empty";

  ExpectRaises<EHL7FailedMethod>(
      [] {
        StoredProcedureClient()->Execute(THL7MessageType::mtSTF, "", "Z01", "Q", "Delete", {});
      },
      "The server has rejected your call");

  const auto calls = fake->Calls();
  // The call that raised is recorded as well, so a test can check what was asked even when the
  // answer is an error.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ServerName, "Main");
  EXPECT_EQ(calls[0].QueryTag, "IPKIKEYS");
  ASSERT_EQ(calls[0].Parameters.size(), 2u);
  EXPECT_FALSE(calls[0].Parameters[0].IsList);
  // A text parameter is held as a one-element list, so Values serves both forms and IsList is what
  // tells them apart.
  EXPECT_EQ(calls[0].Parameters[0].Values, std::vector<std::string>{"Site CA"});
  EXPECT_TRUE(calls[0].Parameters[1].IsList);
  EXPECT_EQ(calls[1].MessageType, THL7MessageType::mtSTF);
  EXPECT_EQ(calls[1].ProcedureName, "Delete");
}

}  // namespace
}  // namespace halyard

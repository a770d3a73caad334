// The parameter object: never without an error handler, data managers by table name, the
// object IDs, the security-log entry and its record, and the pooled-connection hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/ebPoolMan.h"
#include "core/ebSubNotify.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7db/ebErrorBase.h"
#include "hl7server/HL7DBTransactionIntf.h"
#include "hl7server/HL7ParamObj.h"
#include "hl7server/ebNullObj.h"
#include "support/LinesLog.h"
#include "support/RecordingMailer.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Records its releases into a shared journal; raises from the release when told to.
class TJournalDataManager : public TebInterfacedObject, public virtual IHL7DataManagerCore {
 public:
  TJournalDataManager(std::string name, std::vector<std::string>& journal, bool fail = false)
      : FName(std::move(name)), FJournal(journal), FFail(fail) {}
  void ReleaseConnection() override {
    // The name is journalled before the raise, so a failing release still leaves its trace.
    FJournal.push_back(FName);
    if (FFail) throw EQDException("connection lost");
  }

 private:
  std::string FName;
  std::vector<std::string>& FJournal;
  bool FFail;
};

class TCountingTransactionManager : public TebInterfacedObject, public virtual IHL7DBTransaction {
 public:
  void SetParameterObject(THL7ParamObj* parameterObject) override { Given = parameterObject; }
  // Counting up before returning makes the first ID 42 from the starting value 41.
  std::int32_t NextDBObjectID() override { return ++NextID; }
  THL7ParamObj* Given = nullptr;
  std::int32_t NextID = 41;
};

class ParamObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
    // The accessor captures the fixture, so TearDown has to clear it before the fixture is
    // destroyed.
    SetEMailSenderAccessor([this] { return TRef<IEMailSender>(Mailer); });
  }
  void TearDown() override {
    SetEMailSenderAccessor(nullptr);
    StopTestFramework();
  }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TRecordingMailer> Mailer = MakeRef<TRecordingMailer>();
  std::vector<std::string> Journal;
};

// Handlers are compared by address: a null one must be replaced by the one shared null object, and
// a component must hand over its own handler, not a copy.
TEST_F(ParamObjTest, ANullErrorHandlerBecomesTheSharedNullOne) {
  THL7ParamObj params;
  params.SetErrorHandler(nullptr);
  EXPECT_EQ(params.ErrorHandler().get(), NullErrorHandler().get());
  TebServerError component;
  params.SetHL7ErrorHandler(&component);
  EXPECT_EQ(params.ErrorHandler().get(), component.ErrorHandler().get());
}

TEST_F(ParamObjTest, AFreedComponentIsForgottenAndItsServiceKept) {
  THL7ParamObj params;
  // This reference outlives the component below, so the address comparison after the inner scope
  // is made against a live object.
  TRef<ISignalServer> server;
  {
    // The component dies at the end of this scope while the parameter object still knows it. The
    // raw pointer to it must then read as null, but the counted signal server it supplied stays in
    // use.
    TSigServer component;
    params.SetHL7SignalServerComp(&component);
    server = component.Getsignalserver();
    EXPECT_EQ(params.SignalServer().get(), server.get());
  }
  EXPECT_EQ(params.HL7SignalServerComp(), nullptr);
  EXPECT_EQ(params.SignalServer().get(), server.get());
}

TEST_F(ParamObjTest, DataManagersAreFoundByTheFirstNameIgnoringCase) {
  THL7ParamObj params;
  TRef<IHL7DataManagerCore> first = MakeRef<TJournalDataManager>("first", Journal);
  TRef<IHL7DataManagerCore> second = MakeRef<TJournalDataManager>("second", Journal);
  params.SetDataManager("PATIENT", first);
  // A second manager under the same name in another case does not replace the first: the look-up
  // of "Patient" still finds the one added as "PATIENT".
  params.SetDataManager("patient", second);
  EXPECT_EQ(params.GetDataManager("Patient").get(), first.get());
  // The message quotes the table name as the caller gave it, and a missing table raises instead of
  // returning null.
  ExpectRaises<EDatamanagerNotFound>([&] { params.GetDataManager("ORDERS"); },
                                     "No Datamanager for table ORDERS");
  params.ClearDataManagers();
  ExpectRaises<EDatamanagerNotFound>([&] { params.GetDataManager("PATIENT"); },
                                     "No Datamanager for table PATIENT");
}

TEST_F(ParamObjTest, ObjectIDsCountFromAThousandAndTheManagerGivesDatabaseIDs) {
  THL7ParamObj params;
  EXPECT_EQ(params.cdsObjectID(), 1000);
  EXPECT_EQ(params.cdsObjectID(), 1001);
  // Database IDs come from the transaction manager, so asking before one is set raises. The object
  // IDs above need no manager because the parameter object counts them itself.
  EXPECT_THROW(params.DBObjectID(), EAssertionFailed);
  auto manager = MakeRef<TCountingTransactionManager>();
  params.SetHL7TransactionManager(TRef<IHL7DBTransaction>(manager));
  // Setting the manager also hands it a pointer back to the parameter object.
  EXPECT_EQ(manager->Given, &params);
  EXPECT_EQ(params.DBObjectID(), 42);
  params.SetDataManager("PATIENT", MakeRef<TJournalDataManager>("first", Journal));
  // Taking the transaction manager away also drops the data managers: the one added just above is
  // gone.
  params.SetHL7TransactionManager(nullptr);
  EXPECT_EQ(params.DataManagerCount(), 0);
}

// Each piece is formatted first and then joined. With "Start" before it, "Mode=%s" becomes "Start
// Mode=x", while ", Mode=%s" brings its own separator and gets no blank. An empty entry gets no
// leading blank in either case.
TEST_F(ParamObjTest, AppendPutsABlankOnlyBetweenPiecesThatDoNotStartWithAComma) {
  struct Case {
    const char* Before;
    const char* Piece;
    const char* Expected;
  };
  const Case cases[] = {
      {"", "Mode=%s", "Mode=x"},
      {"", ", Mode=%s", ", Mode=x"},
      {"Start", ", Mode=%s", "Start, Mode=x"},
      {"Start", "Mode=%s", "Start Mode=x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Piece);
    THL7ParamObj params;
    // An empty Before is skipped, so those cases run on an entry that nothing has been appended to
    // yet.
    if (*c.Before) params.AppendToSecurityLogEntry(c.Before, {});
    params.AppendToSecurityLogEntry(c.Piece, {"x"});
    EXPECT_EQ(params.SecurityLogEntry().Text(), c.Expected);
  }
}

TEST_F(ParamObjTest, TheRecordNamesTheProcessingTypeAndKeepsValuesOutOfTheFormat) {
  THL7ParamObj params;
  params.SetMessageProcessingType(THL7ProcessingType::ptNoDatabase);
  // The value itself contains "%s". It must reach the log unchanged, which would fail if the
  // finished entry were used as a format again when the record is built.
  params.AppendToSecurityLogEntry(", Note=%s", {"100%s sure"});
  // Prepending after the append puts Mode ahead of Note in the record. The type goes before both
  // and the time passed to LogSecurityEntry, here 7, comes last.
  params.PrependToSecurityLogEntry(", Mode=%s", {"Immediate"});
  params.LogSecurityEntry(7);
  const auto lines = Log->LinesWith("HL7 Execution");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("HL7 Execution: Type=No Database, Mode=Immediate, Note=100%s sure, "
                          "Processing Time (msecs) = 7"),
            std::string::npos)
      << lines[0];
}

TEST_F(ParamObjTest, ABrokenConnectionIsReportedWithOrWithoutAPoolItem) {
  THL7ParamObj params;
  int downs = 0;
  params.SetOnDatabaseisDown([&downs](THL7ParamObj&) { ++downs; });
  // No pool item is set yet, so the event is the whole effect of this call. With an item set, the
  // same call fires the event again and also marks the item broken.
  params.SetPooledItemBroken();
  EXPECT_EQ(downs, 1);
  TPooledItem item(0);
  params.SetPooledItem(&item);
  params.SetPooledItemBroken();
  EXPECT_EQ(downs, 2);
  EXPECT_TRUE(item.Broken());
}

TEST_F(ParamObjTest, ReleaseLetsEveryManagerGoInOrderAndForgetsThem) {
  THL7ParamObj params;
  int released = 0;
  params.SetOnReleasePooledConnection([&released](THL7ParamObj&) { ++released; });
  params.SetHL7TransactionManager(MakeRef<TCountingTransactionManager>());
  params.SetDataManager("PATIENT", MakeRef<TJournalDataManager>("patient", Journal));
  params.SetDataManager("ORDERS", MakeRef<TJournalDataManager>("orders", Journal));
  params.ReleasePooledConnection();
  // The journal shows the order in which the managers were added, not an alphabetical one, which
  // would put "orders" first.
  EXPECT_EQ(Journal, (std::vector<std::string>{"patient", "orders"}));
  EXPECT_EQ(params.DataManagerCount(), 0);
  EXPECT_FALSE(params.HL7TransactionManager());
  EXPECT_EQ(released, 1);
  // Mail is kept for failures, so a clean release sends none.
  EXPECT_TRUE(Mailer->Sent.empty());
}

// The failing manager raises from its release. The error must still reach the caller with its own
// class and message, after the release event has fired once, so that the owner of the connection
// hears of the release in the failing case too.
TEST_F(ParamObjTest, AFailedReleaseIsMailedLoggedAndRaisedAndTheEventStillFires) {
  THL7ParamObj params;
  int released = 0;
  params.SetOnReleasePooledConnection([&released](THL7ParamObj&) { ++released; });
  params.SetDataManager("PATIENT", MakeRef<TJournalDataManager>("patient", Journal, true));
  ExpectRaises<EQDException>([&] { params.ReleasePooledConnection(); }, "connection lost");
  EXPECT_EQ(released, 1);
  ASSERT_EQ(Mailer->Sent.size(), 1u);
  // The mail carries the class name and the text of the exception, so the cause can be read
  // without the log.
  EXPECT_EQ(Mailer->Sent[0],
            "Error releasing Datamanagers\r\nEQDException:connection lost||Hunt for server "
            "error|none|text|");
  // The log entry is found by the name of the method that failed.
  EXPECT_FALSE(Log->LinesWith("THL7ParamObj.ReleasePooledConnection").empty());
}

}  // namespace
}  // namespace halyard

// The transaction signals on a real database: a data manager of the test tree keeps a table in
// an SQLite file and answers the pipeline's BEGINTRANSACTION, COMMIT and ROLLBACK; a server
// action that raises leaves no row behind and its message is answered "AE".
#include "HL7PipelineFixture.h"

#include "hl7/IPIDGen.h"
#include "hl7db/ebSQLiteQuery.h"
#include "store/SQLiteDB.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

class TSQLitePatients : public TebInterfacedObject, public virtual IHL7DataManagerCore {
 public:
  TSQLitePatients(const std::string& fileName, const TRef<ISignalServer>& signals)
      : FDatabase(fileName) {
    FDatabase.Execute("CREATE TABLE IF NOT EXISTS patient(family TEXT NOT NULL)");
    FQuery.SetDatabase(&FDatabase);
    FQuery.SQL().Add("INSERT INTO patient(family) VALUES(:family)");
    FSubscriber = TSubscriber::CreateForEvent([this](const std::string& key, ISignalServer&) {
      if (key == "BEGINTRANSACTION") FDatabase.BeginTransaction();
      if (key == "COMMIT") FDatabase.Commit();
      if (key == "ROLLBACK") FDatabase.Rollback();
    });
    for (const char* key : {"BEGINTRANSACTION", "COMMIT", "ROLLBACK"})
      signals->RegisterforKey(key, FSubscriber);
  }
  void ReleaseConnection() override { FDatabase.Close(); }

  void Insert(const std::string& family) {
    FQuery.ParamByName("family")->SetAsString(family);
    FQuery.ExecQuery();
  }

 private:
  TSQLiteDatabase FDatabase;
  TebSQLiteQuery FQuery;
  TRef<ISubScribe> FSubscriber;
};

int RowsIn(const std::string& fileName) {
  TSQLiteDatabase database(fileName);
  TSQLiteStatement count = database.Prepare("SELECT COUNT(*) FROM patient");
  count.Step();
  return count.ColumnInt(0);
}

using TransactionTest = HL7PipelineTest;

TEST_F(TransactionTest, AnActionThatRaisesLeavesNoRowAndIsAnsweredWithAnError) {
  const std::string fileName = Folder.File("patients.db");
  Params.SetDataManager("PATIENT",
                        MakeRef<TSQLitePatients>(fileName, Params.SignalServer()));
  // The second message's action writes its row and then fails.
  Behaviour.Action = [](THL7ProcessorBase& processor) {
    auto& patients = dynamic_cast<TSQLitePatients&>(*processor.GetDataManager("patient"));
    TRef<IPID> pid = Supports<IPID>(processor.InTranslator()->GetSegment(1));
    const std::string control =
        Supports<IMSH>(processor.InTranslator()->GetSegment(0))->GetMessage_Control_ID();
    patients.Insert(pid->GetPatient_Name(0)->GetFamilyName() + "-" + control);
    if (control == "M2") throw EHL7Exception("Ward is full");
  };
  RunSynch(BatchOf({OruMessage("M1"), OruMessage("M2"), OruMessage("M3")}));
  const std::string reply = Reply();
  EXPECT_NE(reply.find("MSA|AA|M1\n"), std::string::npos);
  EXPECT_NE(reply.find("MSA|AE|M2||||EHL7Exception^Ward is full"), std::string::npos) << reply;
  EXPECT_NE(reply.find("MSA|AA|M3\n"), std::string::npos);
  EXPECT_EQ(RowsIn(fileName), 2);
  Params.ReleasePooledConnection();
}

}  // namespace
}  // namespace halyard

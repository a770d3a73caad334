// The repository's service routines.
#include "repository/DataRepositoryServices.h"

#include <cmath>
#include <filesystem>

#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HL7Identity.h"
#include "config/ServerParameters.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "repository/DataRepositoryAdmin.h"
#include "repository/DataRepositoryHL7Producer.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTableNameUtilities.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RDTAdapter.h"
#include "repository/RepositoryExceptions.h"
#include "repository/UserCodesSQLite.h"

namespace halyard {
namespace {

// Ignores case, so a server that spells the name differently still cannot get this table fetched,
// subscribed or refreshed like an ordinary one.
bool IsUserCodesTable(const std::string& tableName) {
  return SameText(tableName, kUserCodesTable);
}

// The subscribed tables, then every table held locally; a name may appear twice.
void CandidateTables(IDataRepositoryReader& reader, TStringList& tables) {
  FrameworkConfig()->DataRepositoryConfig()->LoadSubscribedTables(tables);
  // Reading the table names opens the connection, and opening creates a missing file with its
  // folder and schema. The test keeps a mere listing from doing that.
  if (reader.Database().DatabaseExists()) reader.Database().RetrieveTableNames(&tables);
}

bool ListHoldsText(const TStringList& list, const std::string& text) {
  for (int i = 0; i < list.Count(); ++i)
    if (SameText(list[i], text)) return true;
  return false;
}

// Walks the server's catalogue, not the wanted names: a wanted table the server doesn't list is
// passed over, and a name held twice in `only` is still fetched once. A null `only` takes every
// table. The writer must already be on the file that belongs to `metaData`. `count` is added to,
// never reset.
void UpdateTablesOf(IDataRepositoryWriter& writer, IDataRepositoryHL7Producer& producer,
                    const TRef<IDataRepositoryTableMetaData>& metaData, const TStringList* only,
                    int& count) {
  for (std::int32_t i = 0; i < metaData->Count(); ++i) {
    TRef<IDataRepositoryTableMetaDataItem> item = metaData->GetItem(i);
    const std::string name = item->TableName();
    // User codes travel the other way, from here to the master through
    // SendDataRepositoryUserCodesToMaster, so they are never fetched.
    if (IsUserCodesTable(name)) continue;
    if (only) {
      if (!ListHoldsText(*only, name)) continue;
      if (TRef<IebLog> log = FrameworkLog())
        log->SendFmtMsg(6, 0,
                        "UpdateSubscribedDataRepositoryTables - Checking Table %s Master "
                        "Continuation Pointer: \"%s\" Local Continuation Pointer: \"%s\"",
                        {name, item->UpstreamContinuationPointer(),
                         item->OurContinuationPointer()});
    }
    // More than a question: the call may rebuild the table or switch its full-text index to the
    // server's flag. It therefore comes before the fetch, which fills the table as it then stands.
    if (writer.Database().IsTableUpdateRequired(item)) {
      producer.UpdateData(writer, name);
      ++count;
    }
  }
}

class TRepositoryFiles : public TebInterfacedObject, public virtual IDataRepositoryFiles {
 public:
  bool TableExists(const std::string& tableName) override {
    return RepositoryTableExists(tableName);
  }
  // Gives an empty list when the repository is disabled or nothing matches, but an unknown table
  // raises EDataRepository from DataRepositoryTableToRDT. The rows pass through a temporary
  // message that lasts only for this call.
  std::vector<TRef<IRDT>> Rows(const std::string& tableName, const std::string& search) override {
    std::vector<TRef<IRDT>> rows;
    if (!DataRepositoryEnabled()) return rows;
    THL7ComboBase holder;
    holder.AddMSH();  // the row list reads a whole message
    DataRepositoryTableToRDT(tableName, holder.HL7Decoder(), search);
    TDataRepositoryRDTList list(holder.HL7Decoder());
    for (std::int32_t i = 0; i < list.Count(); ++i) rows.push_back(list.GetRDT(i)->RDT());
    return rows;
  }
};

class TRepositoryUpdater : public TebInterfacedObject, public virtual IDataRepositoryUpdater {
 public:
  void UpdateDataRepository() override { CheckDataRepositoryUpdate(); }
  void UpdateSubscribedDataRepository() override { CheckSubscribedDataRepositoryUpdate(); }
};

}  // namespace

bool DataRepositoryEnabled() { return FrameworkConfig()->DataRepositoryConfig()->GetEnabled(); }

bool IsMasterServer() { return FrameworkConfig()->ServerParameters()->GetMasterServer(); }

bool UserCodesDatabaseExists() {
  std::error_code error;
  // The error_code overload makes a failed file check count as "no file" instead of raising.
  return DataRepositoryEnabled() && std::filesystem::exists(UserCodesFilename(), error);
}

bool RepositoryTableExists(const std::string& tableName) {
  if (!DataRepositoryEnabled()) return false;
  // User codes live in a file of their own, so the ordinary catalogue is not asked about them. The
  // file is tested for first, and the table look-up runs only when there is one.
  if (tableName == kUserCodesTable)
    return UserCodesDatabaseExists() &&
           DataRepositoryUserCodes()->Database().SQLiteTableExists(tableName);
  if (!DataRepositoryTableNameIsValid(tableName)) return false;
  return DataRepositoryReader()->Database().TableExists(tableName);
}

// Appends one RDF segment with the column definitions, then an RDT segment per row. The result is
// true only when a row was added; after false the message may still have gained the RDF.
bool DataRepositoryTableToRDT(const std::string& tableName, THL7MsgTranslator& translator,
                              const std::string& search) {
  if (!DataRepositoryEnabled()) return false;
  CheckValidDataRepositoryTableName(tableName);
  // `database` is a reference into this reader, so the reader has to be held until the last query
  // is done.
  TRef<IDataRepositoryReader> reader = DataRepositoryReader();
  TDataRepositorySQLiteTable& database = reader->Database();
  if (!database.TableExists(tableName))
    throw EDataRepository("Data repository table \"%s\" does not exist.", {tableName});
  (void)translator.GetCount();
  translator.GetHL7Message()->AddNewSegmentFromString(
      "RDF", database.ColumnDefinitions(tableName)->Data());
  // An empty search asks for every live row. Without a full-text index the search is a
  // substring match, where the index's "RDT*" would match nothing.
  if (search.empty() && !database.RetrieveFullTextSearchConfig(tableName))
    return database.RetrieveAllData(tableName, translator) > 0;
  // The search makes the text a query for the index itself; a table without one matches it
  // as it was typed.
  return database.Search(tableName, search.empty() ? kDefaultDataRepositorySearch : search,
                         translator) > 0;
}

// The adapter is never null. With the repository disabled it comes back with an untouched message,
// without even the MSH; an unknown table raises.
TRef<IRDTAdapter> DataRepositoryRDTAdapter(const std::string& tableName,
                                           const std::string& search) {
  TRef<TRDTAdapterLite> adapter = MakeRef<TRDTAdapterLite>();
  if (DataRepositoryEnabled()) {
    adapter->GetHL7Combo().AddMSH();  // the held message is read and rewritten whole
    DataRepositoryTableToRDT(tableName, adapter->HL7Translator(), search);
  }
  return adapter;
}

// Search does this conversion itself for a table with a full-text index, so text meant for Search
// is passed as typed.
std::string PrepareDataRepositorySearchString(const std::string& search) {
  return DataRepositoryFullTextQuery(search);
}

int UpdateAllDataRepositoryTables() {
  if (!DataRepositoryEnabled()) return 0;
  // A master has no upstream to fetch from. It only runs the upgrade checks and stamps the time,
  // and reports 0 tables.
  if (IsMasterServer()) {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().PerformUpgradeChecks();
    writer->Database().SetLastUpdated(DataRepositoryNow());
    return 0;
  }
  DeleteOrphanedDataRepositories();
  TRef<IDataRepositoryHL7Producer> producer = NewDataRepositoryHL7Producer();
  // Asked for before the writer is taken, so the writer is not held during this request. If it
  // raises, the update time stays as it was.
  TRef<IDataRepositoryTableMetaData> metaData = producer->RetrieveTableMetaData();
  int count = 0;
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    // Has to precede the other uses of the writer: the identifier picks the file that the upgrade
    // checks, the fetched rows and the time stamp go to.
    writer->SetDatabaseIdentifier(metaData->DatabaseIdentifier());
    writer->Database().PerformUpgradeChecks();
    UpdateTablesOf(*writer, *producer, metaData, nullptr, count);
    // Reached only when every table went through. A fetch that raises skips the stamp, so the next
    // check does not take the pass for done.
    writer->Database().SetLastUpdated(DataRepositoryNow());
  }
  // The block above has let go of the writer before the user codes are sent.
  SendDataRepositoryUserCodesToMaster();
  return count;
}

int UpdateSubscribedDataRepositoryTables() {
  if (!DataRepositoryEnabled() || IsMasterServer()) return 0;
  DeleteOrphanedDataRepositories();
  // Held to the end of the function, since releasing it logs the method's exit. It stays null
  // without a log.
  TRef<IInterface> scope;
  if (TRef<IebLog> log = FrameworkLog())
    scope = log->EnterMethodAutoExit(nullptr, "UpdateSubscribedDataRepositoryTables");
  int count = 0;
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    TStringList candidates;
    // Collected before the identifier is set, so the local names come from the file in use until
    // now. When the server's identifier has changed, the tables of the former file are still
    // candidates for the new one.
    CandidateTables(*writer, candidates);
    if (candidates.Count() > 0) {
      TRef<IDataRepositoryHL7Producer> producer = NewDataRepositoryHL7Producer();
      TRef<IDataRepositoryTableMetaData> metaData = producer->RetrieveTableMetaData();
      writer->SetDatabaseIdentifier(metaData->DatabaseIdentifier());
      UpdateTablesOf(*writer, *producer, metaData, &candidates, count);
    }
    // Stamped even with no candidates and no request made, so an installation without tables also
    // waits a full interval before its next check.
    writer->Database().SetSubscribedLastUpdated(DataRepositoryNow());
  }
  SendDataRepositoryUserCodesToMaster();
  return count;
}

// TDateTime counts days, hence the factor 24 * 60, and part minutes are dropped. With an interval
// of 30, an age of 0.02 days is 28.8 minutes, cut to 28 and not due; 0.021 days is 30.24, cut to
// 30 and due. The absolute value lets a stamp two hours in the future count as 120 minutes, so a
// clock set back does not hold updates off until it catches up.
bool IsDataRepositoryUpdateDue(TDateTime lastUpdate) {
  const double minutes = std::trunc(std::fabs(DataRepositoryNow() - lastUpdate) * 24 * 60);
  return minutes >= FrameworkConfig()->DataRepositoryConfig()->GetUpdateIntervalMinutes();
}

namespace {

// True means that a pass ran, not that a table changed. The inner block releases the reader before
// the update takes a writer.
bool CheckUpdate(bool subscribed) {
  if (!DataRepositoryEnabled() || IsMasterServer()) return false;
  TDateTime last = 0;
  {
    TRef<IDataRepositoryReader> reader = DataRepositoryReader();
    last = subscribed ? reader->Database().SubscribedLastUpdated()
                      : reader->Database().LastUpdated();
  }
  // 0 means there is no settings row yet, which is due at once. LastUpdated gives midnight today
  // for an unreadable value, so at 09:00 that counts as 540 minutes old.
  if (last != 0 && !IsDataRepositoryUpdateDue(last)) return false;
  if (subscribed)
    UpdateSubscribedDataRepositoryTables();
  else
    UpdateAllDataRepositoryTables();
  return true;
}

}  // namespace

bool CheckDataRepositoryUpdate() { return CheckUpdate(false); }

bool CheckSubscribedDataRepositoryUpdate() { return CheckUpdate(true); }

void SubscribeDataRepositoryTable(const std::string& tableName) {
  if (!DataRepositoryEnabled() || IsMasterServer() || IsUserCodesTable(tableName)) return;
  if (!DataRepositoryTableNameIsValid(tableName)) return;
  TRef<IDataRepositoryConfig> config = FrameworkConfig()->DataRepositoryConfig();
  TStringList subscribed;
  config->LoadSubscribedTables(subscribed);
  if (!ListHoldsText(subscribed, tableName)) {
    subscribed.Add(tableName);
    // Saved before the fetch: if the fetch raises, the subscription stays and the periodic pass
    // picks the table up.
    config->SaveSubscribedTables(subscribed);
  }
  bool held = false;
  {
    TRef<IDataRepositoryReader> reader = DataRepositoryReader();
    held = reader->Database().TableExists(tableName);
  }
  // A table already held is left to the periodic pass, which compares it with the server first;
  // only a new one is fetched here.
  if (held) return;
  TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
  NewDataRepositoryHL7Producer()->UpdateData(*writer, tableName);
}

// Fetches without asking IsTableUpdateRequired or the update interval, and leaves both update
// times alone.
void RequestDataRepositoryTableUpdate(const std::string& tableName) {
  if (!DataRepositoryEnabled() || IsMasterServer() || IsUserCodesTable(tableName)) return;
  TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
  NewDataRepositoryHL7Producer()->UpdateData(*writer, tableName);
}

void AddDataRepositoryUserCode(const std::string& tableName, const std::string& userName,
                               const std::string& text) {
  if (!DataRepositoryEnabled()) return;
  TRef<IDataRepositoryUserCode> code = NewDataRepositoryUserCode();
  code->SetTableName(tableName);
  code->SetText(text);
  code->SetCount(1);
  code->SetFirstDateTime(DataRepositoryNow());
  code->SetFirstUsername(userName);
  // Without an assigning facility of its own the code is still stored, only without the three
  // origin fields.
  if (TRef<IHL7HD> own = FrameworkConfig()->Identity()->GetMyAssigningFacility()) {
    code->SetFirstNamespaceID(own->GetNameSpaceID());
    code->SetFirstUniversalID(own->GetUniversalID());
    code->SetFirstUniversalIDType(own->GetUniversalIDType());
  }
  code->SetLastDateTime(0);
  DataRepositoryUserCodes()->Database().AddUserCode(code);
}

// Blank text and a table the repository doesn't hold give false before the user codes are
// consulted. Trim serves only the blank test; the look-up gets the text as passed.
bool DataRepositoryUserCodeExists(const std::string& tableName, const std::string& text) {
  if (!DataRepositoryEnabled() || Trim(text).empty() || !RepositoryTableExists(tableName))
    return false;
  // The look-up answers with a number, negative for not found, so 0 is a hit.
  return DataRepositoryUserCodes()->Database().UserCodeExists(tableName, text) >= 0;
}

int SendDataRepositoryUserCodesToMaster() {
  if (!DataRepositoryEnabled() || IsMasterServer()) return 0;
  return NewDataRepositoryHL7Producer()->SendUserCodesToMaster();
}

// Hands the dataset layer and other callers their implementations through interfaces, so they need
// not link to these routines directly. It has to run before those interfaces are used.
void InstallDataRepositoryServices() {
  SetDataRepositoryFiles(MakeRef<TRepositoryFiles>());
  SetDataRepositoryUpdater(MakeRef<TRepositoryUpdater>());
  SetDataRepositoryAdmin(NewDataRepositoryAdmin());
}

}  // namespace halyard

// What the data-repository configuration page asks of the repository, each call on its own
// reader or writer.
#include "repository/DataRepositoryAdmin.h"

#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryServices.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTableNameUtilities.h"
#include "repository/DataRepositoryTypes.h"

namespace halyard {
namespace {

// Serves a configuration page by passing its calls on to the repository, keeping no state of its
// own. Calls that use the database directly borrow a pooled handle: a reader for queries, a writer
// for changes. Where the handle is an unnamed temporary, it goes back to the pool at the end of
// the statement, so a reference got from Database() must not be kept beyond it. The remaining
// calls hand over to free functions of the repository. Removing the database also involves the
// pool, whose items may still be connected to the old one.
class TDataRepositoryAdmin : public TebInterfacedObject, public virtual IDataRepositoryAdmin {
 public:
  bool DatabaseExists() override { return DataRepositoryReader()->Database().DatabaseExists(); }
  double FullLastUpdated() override { return DataRepositoryReader()->Database().LastUpdated(); }
  double SubscribedLastUpdated() override {
    return DataRepositoryReader()->Database().SubscribedLastUpdated();
  }
  void SetLastUpdated(double when) override {
    DataRepositoryWriter()->Database().SetLastUpdated(when);
  }
  void ResetLastUpdated() override { DataRepositoryWriter()->Database().ResetLastUpdated(); }

  // Copies the repository's list into plain structs, so the page holds none of the repository's
  // reference-counted objects.
  std::vector<TDataRepositoryTableMetaData> TableMetaData(bool withRecordCounts) override {
    TRef<IDataRepositoryTableMetaData> list =
        DataRepositoryReader()->Database().RetrieveTableMetaData(withRecordCounts);
    std::vector<TDataRepositoryTableMetaData> items;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
      TRef<IDataRepositoryTableMetaDataItem> item = list->GetItem(i);
      // The braced values are matched by position, so their order has to follow the declaration of
      // TDataRepositoryTableMetaData.
      items.push_back({item->TableName(), item->RecordCount(), item->OurContinuationPointer(),
                       item->UpstreamContinuationPointer(), item->FullTextSearch()});
    }
    return items;
  }

  int UpdateAllTables() override { return UpdateAllDataRepositoryTables(); }
  int UpdateSubscribedTables() override { return UpdateSubscribedDataRepositoryTables(); }
  void RequestTableUpdate(const std::string& tableName) override {
    RequestDataRepositoryTableUpdate(tableName);
  }

  bool IsValidTableName(const std::string& tableName, std::string& problem) override {
    return IsValidDataRepositoryTableName(tableName, problem);
  }
  // Collects the findings as a list, where IsValidTableName reports through a single text.
  std::vector<std::string> TableNameProblems(const std::string& tableName) override {
    std::vector<std::string> problems;
    CheckDataRepositoryTableName(tableName, problems);
    return problems;
  }
  bool CleanTableName(const std::string& tableName, std::string& cleaned) override {
    return CleanDataRepositoryTableName(tableName, cleaned);
  }
  std::string TableNameRules() override { return DataRepositoryTableNameRules(); }
  std::string PrepareSearchString(const std::string& search) override {
    return PrepareDataRepositorySearchString(search);
  }
  bool TableExists(const std::string& tableName) override {
    return RepositoryTableExists(tableName);
  }

  void ResetContinuationPointer(const std::string& tableName) override {
    DataRepositoryWriter()->Database().ResetContinuationPointerMetadata(tableName);
  }
  void ResetAllContinuationPointers() override {
    DataRepositoryWriter()->Database().ResetAllContinuationPointersMetadata();
  }
  void EnableFullTextSearch(const std::string& tableName) override {
    DataRepositoryWriter()->Database().EnableFullTextSearch(tableName);
  }
  void DisableFullTextSearch(const std::string& tableName) override {
    DataRepositoryWriter()->Database().DisableFullTextSearch(tableName);
  }
  // A null column object is turned into an empty text, so the page needs no null check.
  std::string ColumnDefinitions(const std::string& tableName) override {
    TRef<IDataRepositoryColumnData> columns =
        DataRepositoryReader()->Database().ColumnDefinitions(tableName);
    return columns ? columns->Data() : std::string();
  }
  std::string NewColumnDefinitionText() override {
    return NewDataRepositoryRDF()->AsString();
  }
  void AddTable(const std::string& tableName, const std::string& definition, bool fullTextSearch,
                const std::string& uniqueIdentifier) override {
    // The name is checked before a writer is asked for, so a refused name does not have to wait
    // for the write lock.
    CheckValidDataRepositoryTableName(tableName);
    DataRepositoryWriter()->Database().AddTable(tableName, definition, fullTextSearch,
                                                uniqueIdentifier);
  }
  void DeleteAllData(const std::string& tableName) override {
    DataRepositoryWriter()->Database().DeleteAllData(tableName);
  }
  void DeleteTable(const std::string& tableName) override {
    DataRepositoryWriter()->Database().DeleteTable(tableName);
  }
  void CreateDatabase() override { DataRepositoryWriter()->Database().CheckDatabase(); }
  // The pool is told to renew its items before the writer is taken, so that connections to the
  // deleted database are not kept for later use.
  void DeleteDatabase() override {
    DataRepositoryPool().RecreatePooledItemsWhenPossible();
    DataRepositoryWriter()->Database().DeleteDatabase();
  }
  void FullReset() override {
    DataRepositoryPool().RecreatePooledItemsWhenPossible();
    // One named writer spans both steps. With a temporary for each, the write lock would be
    // released between deleting and creating, and another writer could get in.
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().DeleteDatabase();
    writer->Database().CheckDatabase();
  }
  std::string DatabasePath() override { return DataRepositoryReader()->Database().Filename(); }

  // Lets the repository write the table into a scratch message and cuts that message into
  // segments. The default search text is passed on as an empty query.
  std::vector<std::string> TableToRDT(const std::string& tableName,
                                      const std::string& query) override {
    THL7ComboBase holder;
    holder.AddMSH();
    DataRepositoryTableToRDT(tableName, holder.HL7Decoder(),
                             query == kDefaultDataRepositorySearch ? std::string() : query);
    // Every segment after the MSH the holder needs.
    std::vector<std::string> segments;
    const std::string text = holder.AsString();
    // Starting at the first CR skips the MSH. "MSH|a\rRDF|b\rRDT|c\r" gives "RDF|b" and "RDT|c";
    // the final CR has nothing after it and ends the loop. Without a final CR, `end` is npos,
    // substr runs to the end of the text, and the loop stops as well.
    std::size_t start = text.find('\r');
    while (start != std::string::npos && start + 1 < text.size()) {
      const std::size_t end = text.find('\r', start + 1);
      segments.push_back(text.substr(start + 1, end - start - 1));
      start = end;
    }
    return segments;
  }
  void AddUserCode(const std::string& tableName, const std::string& userName,
                   const std::string& text) override {
    AddDataRepositoryUserCode(tableName, userName, text);
  }
  int SendUserCodesToMaster() override { return SendDataRepositoryUserCodesToMaster(); }
};

}  // namespace

TRef<IDataRepositoryAdmin> NewDataRepositoryAdmin() { return MakeRef<TDataRepositoryAdmin>(); }

}  // namespace halyard

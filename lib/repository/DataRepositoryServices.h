// The front door of the local data repository for the rest of the program: whether it is on,
// which tables it has, tables read as RDF and RDT segments, subscriptions, updates from the
// server and user codes. The routines keep no state; every switch is read from the settings.
#pragma once

#include <string>

#include "core/DateUtils.h"
#include "core/ebInterface.h"

namespace halyard {

class IRDTAdapter;
class THL7MsgTranslator;

inline constexpr const char* kDefaultDataRepositorySearch = "RDT*";

bool DataRepositoryEnabled();
// This instance holds the master copy and never asks a server for rows.
bool IsMasterServer();
bool UserCodesDatabaseExists();

// Exactly "User Codes" looks in the user-codes file; any other name among the tables.
bool RepositoryTableExists(const std::string& tableName);

// Appends the table's RDF and one RDT per live row that `search` finds (every live row for an
// empty search); true when it appended a row. Raises EDataRepository for a bad name or a table
// that does not exist; false and nothing appended while switched off.
bool DataRepositoryTableToRDT(const std::string& tableName, THL7MsgTranslator& translator,
                              const std::string& search);

// The table's rows (as DataRepositoryTableToRDT) in a sortable adapter over a message of its
// own; empty while switched off.
TRef<IRDTAdapter> DataRepositoryRDTAdapter(const std::string& tableName,
                                           const std::string& search);

// A user's search text as the full-text index's query (DataRepositoryFullTextQuery).
std::string PrepareDataRepositorySearchString(const std::string& search);

// The number of tables updated.
int UpdateAllDataRepositoryTables();
int UpdateSubscribedDataRepositoryTables();
// Whether the update was due (and so ran).
bool CheckDataRepositoryUpdate();
bool CheckSubscribedDataRepositoryUpdate();
bool IsDataRepositoryUpdateDue(TDateTime lastUpdate);

void SubscribeDataRepositoryTable(const std::string& tableName);
void RequestDataRepositoryTableUpdate(const std::string& tableName);
void AddDataRepositoryUserCode(const std::string& tableName, const std::string& userName,
                               const std::string& text);
bool DataRepositoryUserCodeExists(const std::string& tableName, const std::string& text);
int SendDataRepositoryUserCodesToMaster();

// Installs the repository behind the seams of lib/hl7client (tables, rows, periodic update);
// RegisterRepository() calls it.
void InstallDataRepositoryServices();

}  // namespace halyard

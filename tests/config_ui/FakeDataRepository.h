// An in-memory local data repository for the data-repository page: tables with their metadata,
// the two last-updated times, the updates it was asked for and the calls it took, in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7client/datasets/DataRepositoryFiles.h"

namespace halyard {

// Keeps a whole repository in plain public fields, so a test prepares tables, times and results
// directly and reads back what was asked for. Operations that take a request append a line to
// Calls before they touch any other state, so a request can be checked even when it fails or has
// no effect. Table lookups go through Find, bulk updates through Update and the full-text switches
// through FullText. Asking for a table update, flagging a table and dropping it are recorded only
// and leave Tables as it was.
class TFakeDataRepository : public TebInterfacedObject, public virtual IDataRepositoryAdmin {
 public:
  struct TTable {
    TDataRepositoryTableMetaData Meta;
    std::string Definition = "RDF|2|name^ST^100";
    std::vector<std::string> Rows;  // RDT segments
  };

  bool Exists = true;
  double Full = 0;
  double Subscribed = 0;
  std::vector<TTable> Tables;
  int UpdatedCount = 0;
  // Makes both bulk updates throw once they are recorded; a single table's update request is
  // unaffected.
  bool UpdateRaises = false;
  int UserCodes = 0;
  std::string Path = "/data/data_repository.db3";
  // "<operation> <name>" for every change asked for.
  std::vector<std::string> Calls;

  // Prepares a table without a line in Calls. The one pointer fills both pointer fields, so they
  // start equal.
  void AddTable(const std::string& name, std::int64_t records, const std::string& pointer) {
    TTable table;
    table.Meta = {name, records, pointer, pointer, false};
    Tables.push_back(table);
  }

  // Matches the name exactly and answers null when there is none. The pointer goes into the
  // vector, so adding or clearing tables makes it invalid.
  TTable* Find(const std::string& name) {
    for (TTable& table : Tables)
      if (table.Meta.Name == name) return &table;
    return nullptr;
  }

  bool DatabaseExists() override { return Exists; }
  double FullLastUpdated() override { return Full; }
  double SubscribedLastUpdated() override { return Subscribed; }
  void SetLastUpdated(double when) override { Full = when; }
  void ResetLastUpdated() override { Full = 0; }
  std::vector<TDataRepositoryTableMetaData> TableMetaData(bool withRecordCounts) override {
    std::vector<TDataRepositoryTableMetaData> items;
    for (const TTable& table : Tables) {
      items.push_back(table.Meta);
      // Only the copy loses its count, with -1 for "not counted"; the stored table keeps its own.
      if (!withRecordCounts) items.back().RecordCount = -1;
    }
    return items;
  }
  int UpdateAllTables() override { return Update("update all"); }
  int UpdateSubscribedTables() override { return Update("update subscribed"); }
  void RequestTableUpdate(const std::string& name) override { Calls.push_back("update " + name); }
  bool IsValidTableName(const std::string& name, std::string& problem) override {
    std::vector<std::string> problems = TableNameProblems(name);
    if (problems.empty()) return true;
    // Only the first problem is handed out, and a valid name leaves the caller's text untouched.
    problem = problems.front();
    return false;
  }
  std::vector<std::string> TableNameProblems(const std::string& name) override {
    std::vector<std::string> problems;
    if (name.empty()) problems.push_back("Table name is blank.");
    if (name.find('\'') != std::string::npos) problems.push_back("Table name has a bad character.");
    return problems;
  }
  bool CleanTableName(const std::string& name, std::string& cleaned) override {
    cleaned = name;
    return !name.empty();
  }
  std::string TableNameRules() override { return "Not blank.\nNo quotes."; }
  std::string PrepareSearchString(const std::string& search) override {
    // The word flu becomes "flu"* with the quotes included.
    return "\"" + search + "\"*";
  }
  // Without a database no table exists, even one still held in Tables.
  bool TableExists(const std::string& name) override { return Exists && Find(name); }
  void ResetContinuationPointer(const std::string& name) override {
    // Recorded before the lookup, so a reset of an unknown table still shows in Calls.
    Calls.push_back("reset " + name);
    if (TTable* table = Find(name)) table->Meta.DatabasePointer = table->Meta.ConfigPointer = "0";
  }
  void ResetAllContinuationPointers() override {
    for (TTable& table : Tables) ResetContinuationPointer(table.Meta.Name);
  }
  void EnableFullTextSearch(const std::string& name) override { FullText(name, true); }
  void DisableFullTextSearch(const std::string& name) override { FullText(name, false); }
  std::string ColumnDefinitions(const std::string& name) override {
    TTable* table = Find(name);
    return table ? table->Definition : std::string();
  }
  std::string NewColumnDefinitionText() override { return "RDF|0"; }
  void AddTable(const std::string& name, const std::string& definition, bool fullTextSearch,
                const std::string& key) override {
    Calls.push_back("add " + name + " " + definition + (fullTextSearch ? " fts " : " ") + key);
    // The overload for tests adds the table at the back, which is why the definition can then be
    // set through back().
    AddTable(name, 0, "0");
    Tables.back().Definition = definition;
  }
  void DeleteAllData(const std::string& name) override { Calls.push_back("flag " + name); }
  void DeleteTable(const std::string& name) override { Calls.push_back("drop " + name); }
  void CreateDatabase() override {
    Calls.push_back("create database");
    Exists = true;
  }
  void DeleteDatabase() override {
    Calls.push_back("delete database");
    Exists = false;
    Tables.clear();
  }
  void FullReset() override {
    Calls.push_back("full reset");
    Tables.clear();
    // A full reset leaves an empty database in place, whether or not there was one before.
    Exists = true;
  }
  std::string DatabasePath() override { return Path; }
  std::vector<std::string> TableToRDT(const std::string& name, const std::string& query) override {
    Calls.push_back("search " + name + " " + query);
    TTable* table = Find(name);
    // The definition comes first, then the matching rows; an unknown table gives the single
    // segment RDF|0. An empty query or RDT* takes every row, and other text must occur in the row
    // exactly as given.
    std::vector<std::string> segments = {table ? table->Definition : "RDF|0"};
    if (table)
      for (const std::string& row : table->Rows)
        if (query.empty() || query == "RDT*" || row.find(query) != std::string::npos)
          segments.push_back(row);
    return segments;
  }
  void AddUserCode(const std::string& table, const std::string& user,
                   const std::string& text) override {
    Calls.push_back("user code " + table + " " + user + " " + text);
  }
  int SendUserCodesToMaster() override { return UserCodes; }

 private:
  int Update(const std::string& call) {
    Calls.push_back(call);
    if (UpdateRaises) throw std::runtime_error("Server unreachable");
    return UpdatedCount;
  }
  void FullText(const std::string& name, bool on) {
    Calls.push_back(std::string(on ? "fts on " : "fts off ") + name);
    if (TTable* table = Find(name)) table->Meta.FullTextSearch = on;
  }
};

}  // namespace halyard

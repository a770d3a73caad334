// Test support for the repository's exchange with the server: the repository fixture with a
// connection manager that hands every server name one scripted in-memory server, and builders
// of its replies.
#pragma once

#include <string>

#include "RepositoryFixture.h"
#include "support/FakeHL7Connection.h"

namespace halyard {

class IDataRepositoryWriter;
class TDataRepositorySQLiteBase;
class TDataRepositorySQLiteTable;

inline constexpr const char* kSyncRDF = "RDF|3|Key^ST~DeleteDate^TS~Name^ST\r";

class TSyncTestServers : public TStubConnectionManager {
 public:
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("Main");
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
};

class RepositorySyncTest : public RepositoryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TRef<TSyncTestServers> Servers = MakeRef<TSyncTestServers>();
  TRef<TFakeHL7Connection> Server = Servers->Server;
};

// A reply: MSH with `identifier` in MSH-14, MSA "AA", then `segments`.
std::string SyncReply(const std::string& segments, const std::string& identifier = "");
// The SPR line of a request.
std::string SPRLine(const std::string& request);
// The table's pointer, then its live rows, each followed by "|".
std::string TableState(TDataRepositorySQLiteTable& database, const std::string& table);
// Makes the table "RDF" layout with rows 1 "one" and 2 "two" and the pointer "10".
void HoldTable(IDataRepositoryWriter& writer, const std::string& table, bool fullText = true);

}  // namespace halyard

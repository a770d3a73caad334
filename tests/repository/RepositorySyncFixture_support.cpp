// Test support for the repository's exchange with the server.
#include "RepositorySyncFixture.h"

#include "ebobj/ebTransportServices.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"

namespace halyard {

// The base set-up runs first. The accessor then hands out the fixture's own server object, so code
// that asks for the connection manager reaches the scripted servers.
void RepositorySyncTest::SetUp() {
  RepositoryTest::SetUp();
  // The lambda captures this counted copy, not the fixture, so the accessor keeps the servers
  // alive by itself.
  TRef<TSyncTestServers> servers = Servers;
  SetConnectionManagerAccessor([servers] { return TRef<IConnectionManager>(servers); });
}

// The accessor goes before the pools are freed, and the base fixture, set up first, is torn down
// last.
void RepositorySyncTest::TearDown() {
  SetConnectionManagerAccessor(nullptr);
  FreeDataRepositoryPools();
  RepositoryTest::TearDown();
}

// The identifier lands in MSH-14, the continuation pointer. MSA repeats the control ID R1 from
// MSH-10.
std::string SyncReply(const std::string& segments, const std::string& identifier) {
  return "MSH|^~\\&|SRV|FAC||C|20260101||SPR^Z22|R1|P|2.3.1||" + identifier + "\rMSA|AA|R1\r" +
         segments;
}

// A request without an SPR segment gives empty text, and a last segment without a closing carriage
// return is taken to the end.
std::string SPRLine(const std::string& request) {
  const std::size_t start = request.find("SPR|");
  if (start == std::string::npos) return {};
  const std::size_t end = request.find('\r', start);
  return request.substr(start, end == std::string::npos ? end : end - start);
}

std::string TableState(TDataRepositorySQLiteTable& database, const std::string& table) {
  std::string state = database.RetrieveContinuationPointerMetaData(table) + "|";
  TRef<IDataRepositoryDataList> rows = database.RetrieveData(table);
  for (std::int32_t i = 0; i < rows->Count(); ++i) state += rows->GetItems(i)->Data() + "|";
  return state;
}

// The table must exist before its rows and its continuation pointer can be stored.
void HoldTable(IDataRepositoryWriter& writer, const std::string& table, bool fullText) {
  TDataRepositorySQLiteTable& database = writer.Database();
  database.AddTable(table, "RDF|3|Key^ST~DeleteDate^TS~Name^ST", fullText, "G0");
  database.AddData(table, 1, "RDT|1||one");
  database.AddData(table, 2, "RDT|2||two");
  database.UpdateContinuationPointerMetadata(table, "10");
}

}  // namespace halyard

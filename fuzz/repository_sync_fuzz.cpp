// Fuzzed server replies to a repository table update: the update sends its request to an
// in-memory server that answers a reply header followed by the fuzzed segments, and stores what
// the reply carries in a scratch repository, into a table it holds or into a new one. Only the
// program's exceptions may come out, and a refused reply leaves the rows and the continuation
// pointer exactly as they were.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "repository/DataRepositoryHL7Producer.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RegisterRepository.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

constexpr const char* kSyncFuzzHeader = "MSH|^~\\&|SRV|FAC||C|20260101||SPR^Z22|R1|P|2.3.1||||\r"
                                        "MSA|AA\r";
constexpr const char* kSyncFuzzHeld = "Held";
constexpr const char* kSyncFuzzNew = "Fresh";

class TSyncFuzzServer : public TStubConnectionManager {
 public:
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("Fuzz");
  // Emptied after every input: the traces of every exchange would otherwise pile up.
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
};

TSyncFuzzServer& SyncFuzzServer() {
  static TRef<TSyncFuzzServer> manager = [] {
    static TRef<TFakeStore> store = MakeRef<TFakeStore>();
    TRef<TSyncFuzzServer> made = MakeRef<TSyncFuzzServer>();
    TTestServices services;
    services.Log = made->Log;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = store->Global();
    services.UserStorage = store->User();
    services.Store = store;
    services.BaseDirectory = fuzz::ScratchFolder("repository-sync");
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterRepository();
    StartTestFramework(services);
    SetConnectionManagerAccessor([made] { return TRef<IConnectionManager>(made); });
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    TDataRepositorySQLiteTable& database = writer->Database();
    database.AddTable(kSyncFuzzHeld, "RDF|2|Key^ST~DeleteDate^TS~Name^ST", true, "G1");
    database.AddData(kSyncFuzzHeld, 1, "RDT|1||one");
    database.AddData(kSyncFuzzHeld, 2, "RDT|2||two");
    database.UpdateContinuationPointerMetadata(kSyncFuzzHeld, "P0");
    // The pools go before the repository's own statics, which their connections still use
    // when they close (registered after those statics were made, so it runs first).
    std::atexit(FreeDataRepositoryPools);
    return made;
  }();
  return *manager;
}

// The live rows as text, and the pointer.
std::string SyncFuzzState(TDataRepositorySQLiteTable& database, const std::string& table) {
  std::string state = database.RetrieveContinuationPointerMetaData(table) + "\n";
  if (!database.TableExists(table)) return state + "absent";
  TRef<IDataRepositoryDataList> rows = database.RetrieveData(table);
  for (std::int32_t i = 0; i < rows->Count(); ++i) state += rows->GetItems(i)->Data() + "\n";
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TSyncFuzzServer& manager = SyncFuzzServer();
  FuzzedDataProvider input(data, size);
  const std::string table = input.ConsumeBool() ? kSyncFuzzHeld : kSyncFuzzNew;
  std::string body = input.ConsumeRemainingBytesAsString();
  if (body.size() > 4096) body.resize(4096);
  manager.Server->QueueReply(std::string(kSyncFuzzHeader) + body);
  TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
  const std::string before = SyncFuzzState(writer->Database(), table);
  bool stored = false;
  fuzz::Guarded([&] {
    NewDataRepositoryHL7Producer()->UpdateData(*writer, table);
    stored = true;
  });
  const std::string after = SyncFuzzState(writer->Database(), table);
  if (!stored && after != before) __builtin_trap();
  if (writer->Database().TableExists(kSyncFuzzNew)) writer->Database().DeleteTable(kSyncFuzzNew);
  manager.Log->Clear();
  return 0;
}

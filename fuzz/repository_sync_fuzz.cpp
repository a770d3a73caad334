// Fuzzed server replies to a repository table update: the update sends its request to an
// in-memory server that answers a reply header followed by the fuzzed segments, and stores what
// the reply carries in a scratch repository, into a table it holds or into a new one. Only the
// program's exceptions may come out, and a refused reply leaves the rows and the continuation
// pointer exactly as they were.
#include <string>

#include "RepositoryFuzzSupport.h"
#include "repository/DataRepositoryHL7Producer.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"

using namespace halyard;

namespace {

constexpr const char* kSyncFuzzHeader = "MSH|^~\\&|SRV|FAC||C|20260101||SPR^Z22|R1|P|2.3.1||||\r"
                                        "MSA|AA\r";
constexpr const char* kSyncFuzzHeld = "Held";
constexpr const char* kSyncFuzzNew = "Fresh";

fuzz::TRepositoryFuzzWorld& SyncFuzzServer() {
  static fuzz::TRepositoryFuzzWorld& world = [] () -> fuzz::TRepositoryFuzzWorld& {
    fuzz::TRepositoryFuzzWorld& made = fuzz::RepositoryFuzzWorld("repository-sync");
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    TDataRepositorySQLiteTable& database = writer->Database();
    database.AddTable(kSyncFuzzHeld, "RDF|2|Key^ST~DeleteDate^TS~Name^ST", true, "G1");
    database.AddData(kSyncFuzzHeld, 1, "RDT|1||one");
    database.AddData(kSyncFuzzHeld, 2, "RDT|2||two");
    database.UpdateContinuationPointerMetadata(kSyncFuzzHeld, "P0");
    return made;
  }();
  return world;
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
  fuzz::TRepositoryFuzzWorld& manager = SyncFuzzServer();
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

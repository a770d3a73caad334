// Fuzzed server replies to the repository's other SPQ^Z22 requests: the table metadata (each
// item then judged by the update check of a scratch repository), the user codes the master took,
// and the name of a new database file. Only the program's exceptions may come out; the name is
// empty or ends ".db3", and the user codes are left alone unless the reply names them.
#include <string>

#include "RepositoryFuzzSupport.h"
#include "repository/DataRepositoryHL7Producer.h"
#include "repository/DataRepositoryServices.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/UserCodesSQLite.h"

using namespace halyard;

namespace {

constexpr const char* kZ22FuzzHeader = "MSH|^~\\&|SRV|FAC||C|20260101||SPR^Z22|R1|P|2.3.1||||\r"
                                       "MSA|AA\r";

fuzz::TRepositoryFuzzWorld& Z22FuzzServer() {
  static fuzz::TRepositoryFuzzWorld& world = [] () -> fuzz::TRepositoryFuzzWorld& {
    fuzz::TRepositoryFuzzWorld& made = fuzz::RepositoryFuzzWorld("z22-reply");
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().AddTable("Held", "RDF|2|Key^ST~DeleteDate^TS~Name^ST", true, "G1");
    return made;
  }();
  return world;
}

std::int32_t Z22FuzzUserCodes() {
  THL7ComboBase rows;
  return DataRepositoryUserCodes()->Database().RetrieveAllData(kUserCodesTable,
                                                               rows.HL7Decoder());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TRepositoryFuzzWorld& manager = Z22FuzzServer();
  FuzzedDataProvider input(data, size);
  const int request = input.ConsumeIntegralInRange(0, 2);
  std::string body = input.ConsumeRemainingBytesAsString();
  if (body.size() > 4096) body.resize(4096);
  manager.Server->QueueReply(std::string(kZ22FuzzHeader) + body);
  TRef<IDataRepositoryHL7Producer> producer = NewDataRepositoryHL7Producer();
  switch (request) {
    case 0:
      fuzz::Guarded([&] {
        TRef<IDataRepositoryTableMetaData> metaData = producer->RetrieveTableMetaData();
        TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
        for (std::int32_t i = 0; i < metaData->Count(); ++i) {
          if (metaData->GetItem(i)->OurContinuationPointer() != "UNKNOWN") __builtin_trap();
          fuzz::Guarded([&] { writer->Database().IsTableUpdateRequired(metaData->GetItem(i)); });
        }
      });
      break;
    case 1: {
      AddDataRepositoryUserCode("Report Titles", "fuzz", "Code");
      const std::int32_t before = Z22FuzzUserCodes();
      std::int32_t accepted = 0;
      bool answered = false;
      fuzz::Guarded([&] {
        accepted = producer->SendUserCodesToMaster();
        answered = true;
      });
      const std::int32_t after = Z22FuzzUserCodes();
      if (!answered && after != before) __builtin_trap();
      if (answered && after < before - accepted) __builtin_trap();
      break;
    }
    default:
      fuzz::Guarded([&] {
        const std::string name = producer->RetrieveNewDataRepositoryName();
        if (!name.empty() && (name.size() < 4 || name.compare(name.size() - 4, 4, ".db3") != 0))
          __builtin_trap();
      });
      break;
  }
  manager.Log->Clear();
  return 0;
}

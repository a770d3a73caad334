// The client dataset against the fake messaging server on the loopback: opening a table of
// 10,000 rows (the virtual-table query, its reply read into the in-memory table) and applying
// 1,000 changed rows (one master-file update, 1,000 MFA replies written back). Beside each, in the
// same run: the same reply parsed and every value read without the table, and the same request
// posted by the same server kind with nothing built or read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/HTTPServers.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/datasets/HL7ClientDataSet.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "support/FakeStorage.h"
#include "support/FakeStore.h"
#include "support/ServerAnswer.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/LoopbackServerSettings.h"

namespace halyard {
namespace {

constexpr int kRows = 10000;
constexpr int kChanged = 1000;

class TBenchStandInEngine : public TNullEncryptionEngine {
 public:
  TEncryptionType EncryptionType() override { return etPKI; }
};

std::string TableReply() {
  std::string reply =
      "MSH|^~\\&|SRV|FAC||C|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA\r"
      "RDF|5|GUID_KEY^ftInteger~NAME^ST~Create_Date^ftTimeStamp~UPDNO^ftInteger~NOTE^ST\r";
  for (int row = 1; row <= kRows; ++row)
    reply += "RDT|" + std::to_string(row) + "|Name " + std::to_string(row) +
             "|20240102030405|1|A note of some length for row " + std::to_string(row) + "\r";
  return reply;
}

std::string UpdateReply() {
  std::string reply = "MSH|^~\\&|SRV|FAC||C|20240601||MFK^Z02|R2|P|2.3.1\rMSA|AA\r";
  for (int row = 1; row <= kChanged; ++row)
    reply += "MFA|MUP||20240601|S|" + std::to_string(row) + "^2^^" + std::to_string(row) + "\r";
  return reply;
}

struct TDatasetBenchWorld {
  std::string Folder;
  TRef<TFakeGlobalStorage> Global = MakeRef<TFakeGlobalStorage>();
  TRef<TFakeSharedStorage> Shared = MakeRef<TFakeSharedStorage>();
  TRef<TConnectionManager> Manager;
  std::unique_ptr<testnet::TFakeHttpServer> Fake;
  std::string Table = TableReply();
  std::string Update = UpdateReply();
  std::string QueryRequest, UpdateRequest;

  TDatasetBenchWorld() {
    Folder = MakeProcessFolder("halyard-dataset-bench");
    Folder.pop_back();
    Global->FileName = Folder + "/Halyard.db3";
    Global->Set("GENERAL", "SERVER", "Table");
    RegisterConfig();
    RegisterHL7();
    RegisterHTTPServerKinds();
    TTestServices services;
    services.Store = MakeRef<TFakeStore>();
    services.GlobalStorage = Global;
    services.SharedStorage = Shared;
    services.BaseDirectory = Folder + "/";
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    // A manager of its own: engines an earlier world registered would stay in force before ours.
    ShutdownEncryptionManager();
    StartEncryptionManager();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                           EncryptionEngineClass<TBenchStandInEngine>());
    CreateHTTPSClientPool();
    ClearConnectionCaches();
    RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
    Fake = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, nullptr,
                                                      std::chrono::milliseconds(30000));
    Fake->OnRequest("POST", "/qd/hl7/", [this](const testnet::THttpRequest& request) {
      const bool update = request.Body.find("|MFN^Z02|") != std::string::npos;
      // As a messaging server answers: the reply acknowledges the query's control id.
      return testnet::THttpReply::Text(200, "OK", AnswerAsServer(request.Body, update ? Update : Table),
                                       "application/x-pki");
    });
    testnet::WriteLoopbackServerSettings(*Shared, "Table", Fake->Port());
    Manager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });

    // One open and one apply, checked, give the requests the references post.
    THL7ClientDataSet data;
    data.SetTableName("HL7ZSC");
    data.Open();
    if (data.RecordCount() != kRows) std::abort();
    ChangeRows(data);
    data.ApplyUpdates(0);
    if (data.ChangeCount() != 0) std::abort();
    for (const testnet::THttpRequest& request : Fake->Requests()) {
      if (request.Body.find("|VQQ^Q01|") != std::string::npos) QueryRequest = request.Body;
      if (request.Body.find("|MFN^Z02|") != std::string::npos) UpdateRequest = request.Body;
    }
    if (QueryRequest.empty() || UpdateRequest.empty()) std::abort();
  }
  static void ChangeRows(THL7ClientDataSet& data) {
    for (int record = 0; record < kChanged; ++record) {
      data.SetRecNo(record);
      data.Edit();
      data.SetAsString(1, "Changed " + std::to_string(record));
      data.Post();
    }
  }
  static TDatasetBenchWorld& Get() {
    static TDatasetBenchWorld* world = new TDatasetBenchWorld;
    return *world;
  }
};

void BM_OpenTableOf10000Rows(benchmark::State& state) {
  TDatasetBenchWorld::Get();
  for (auto _ : state) {
    THL7ClientDataSet data;
    data.SetTableName("HL7ZSC");
    data.Open();
    benchmark::DoNotOptimize(data.RecordCount());
  }
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

// Reference: the same reply parsed and each row's five values read, no table, no exchange.
void BM_ReadSameReplyWithoutTable(benchmark::State& state) {
  TDatasetBenchWorld& world = TDatasetBenchWorld::Get();
  for (auto _ : state) {
    THL7ComboBase reply;
    reply.LoadFromString(world.Table);
    THL7MsgTranslator& translator = reply.HL7Decoder();
    std::size_t bytes = 0;
    for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
      if (translator.GetSegmentName(index) != "RDT") continue;
      TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(index));
      for (std::int32_t field = 0; field < 5; ++field) bytes += row->GetField_Value(field).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

// Reference: the query posted by the server kind and its reply received, nothing built or read.
void BM_PostSameQueryOnly(benchmark::State& state) {
  TDatasetBenchWorld& world = TDatasetBenchWorld::Get();
  TRef<IHL7Connect> server = world.Manager->ServerConnection("");
  for (auto _ : state)
    benchmark::DoNotOptimize(server->SendHL7Message(world.QueryRequest, THL7MessageType::mtORU_R));
}

void BM_Apply1000ChangedRows(benchmark::State& state) {
  TDatasetBenchWorld::Get();
  THL7ClientDataSet data;
  data.SetTableName("HL7ZSC");
  data.Open();
  for (auto _ : state) {
    state.PauseTiming();
    TDatasetBenchWorld::ChangeRows(data);
    state.ResumeTiming();
    data.ApplyUpdates(0);
  }
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kChanged, benchmark::Counter::kIsRate);
}

// Reference: the same update posted by the server kind and its 1,000 MFA received.
void BM_PostSameUpdateOnly(benchmark::State& state) {
  TDatasetBenchWorld& world = TDatasetBenchWorld::Get();
  TRef<IHL7Connect> server = world.Manager->ServerConnection("");
  for (auto _ : state)
    benchmark::DoNotOptimize(server->SendHL7Message(world.UpdateRequest, THL7MessageType::mtORU_W));
}

BENCHMARK(BM_OpenTableOf10000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSameReplyWithoutTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostSameQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Apply1000ChangedRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostSameUpdateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace halyard

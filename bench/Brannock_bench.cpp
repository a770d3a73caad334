// The download client's run: Execute over a batch of 1,000 results into a scratch folder on the
// HL7 path, every file written whole and durable (fsync, rename), beside loading the batch and
// taking each message out of it alone in the same run; and a file transfer of a 4 MiB PDF beside
// loading the message and decoding its ED alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "HL7BenchMessages.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "hl7server/HL7MessageModifier.h"
#include "routing/TolvaneACKManager.h"
#include "support/FakeBrannockConfig.h"
#include "support/FakeModifierFactory.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

constexpr int kBenchMessages = 1000;

struct TBrannockBenchWorld {
  ScopedFolder Base{"brannock-bench"};
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  std::string Text = Batch(kBenchMessages);

  TBrannockBenchWorld() {
    RegisterConfig();
    RegisterHL7();
    RegisterHL7Client();
    Storage->Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtNone");
    Storage->Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
    TTestServices services;
    services.GlobalStorage = Storage;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = MakeRef<TLinesLog>(0);
    services.BaseDirectory = Base.Path() + "/";
    StartTestFramework(services);
    SetMessageModifierFactory(Factory);
  }
};

TBrannockBenchWorld& World() {
  static TBrannockBenchWorld world;
  return world;
}

// One Execute of `batch` into an emptied `out`, only the run itself timed; its success count.
int BenchTimedRun(benchmark::State& state, const std::string& out, const std::string& batch) {
  state.PauseTiming();
  fs::remove_all(out);
  fs::create_directories(out);
  ReleaseACKManager();
  TRef<TFakeBrannockConfig> config = MakeRef<TFakeBrannockConfig>();
  // Results of every kind (clinical, investigation, radiology) land in the scratch folder.
  config->Folder = config->Pathology = config->Radiology = out;
  TRef<TBrannockProcess> process = MakeRef<TBrannockProcess>();
  state.ResumeTiming();
  process->Execute(batch, TRef<IBrannockProcessConfig>(config), nullptr);
  return config->SuccessCount;
}

void BM_BrannockExecute1000Results(benchmark::State& state) {
  TBrannockBenchWorld& world = World();
  const std::string out = world.Base.Path() + "/out";
  for (auto _ : state) {
    if (BenchTimedRun(state, out, world.Text) != kBenchMessages)
      state.SkipWithError("not every message accepted");
  }
  state.SetItemsProcessed(state.iterations() * kBenchMessages);
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBenchMessages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrannockExecute1000Results)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the batch loaded and each message taken out of it, nothing written.
void BM_BrannockExecute1000Results_ReferenceLoadAndSplit(benchmark::State& state) {
  TBrannockBenchWorld& world = World();
  for (auto _ : state) {
    THL7ComboBase combo;
    combo.LoadFromString(world.Text);
    THL7MsgTranslator& translator = combo.HL7Decoder();
    translator.SetIndividualMessages(true);
    std::size_t bytes = 0;
    for (std::int32_t message = 0; message < translator.MessageCount(); ++message) {
      translator.SetMessageIndex(message);
      bytes += translator.ExtractCurrentMessage().size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kBenchMessages);
}
BENCHMARK(BM_BrannockExecute1000Results_ReferenceLoadAndSplit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A file transfer carrying one 4 MiB PDF (base64 in an ED OBX), written as its bytes.
constexpr std::size_t kBenchFileBytes = 4u << 20;

std::string BenchTransferFile() {
  std::string bytes(kBenchFileBytes, '\0');
  for (std::size_t index = 0; index < bytes.size(); ++index)
    bytes[index] = static_cast<char>((index * 131u) >> 3);
  return bytes;
}

const std::string& BenchTransferMessage() {
  static const std::string message =
      "MSH|^~\\&|SENDER|SENDFAC|APP|HOME|||ORU^R01|FTB|P|2.3.1\rPID|1\r"
      "OBR|1||FTBF|QD_FILE^File transfer^L\rOBX|1|ED|WRAPPED_MESSAGE^big.pdf^L||^TX^Octet-stream"
      "^Base64^" +
      Base64EncodeAnsi(BenchTransferFile()) + "||||||F\r";
  return message;
}

void BM_BrannockFileTransfer4MiB(benchmark::State& state) {
  TBrannockBenchWorld& world = World();
  const std::string out = world.Base.Path() + "/files";
  const std::string& message = BenchTransferMessage();
  for (auto _ : state) {
    if (BenchTimedRun(state, out, message) != 1) state.SkipWithError("the file was not accepted");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBenchFileBytes));
}
BENCHMARK(BM_BrannockFileTransfer4MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same message loaded and its ED decoded, nothing written.
void BM_BrannockFileTransfer4MiB_ReferenceLoadAndDecode(benchmark::State& state) {
  World();
  const std::string& message = BenchTransferMessage();
  for (auto _ : state) {
    THL7ComboBase combo;
    combo.LoadFromString(message);
    THL7MsgTranslator& translator = combo.HL7Decoder();
    translator.SetIndividualMessages(true);
    translator.SetMessageIndex(0);
    TRef<IOBX> obx;
    translator.FirstOfSegmentType<IOBX>("OBX", obx);
    benchmark::DoNotOptimize(Supports<IHL7ED>(obx->GetObservation_Value(0))->LoadDataTBytes());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBenchFileBytes));
}
BENCHMARK(BM_BrannockFileTransfer4MiB_ReferenceLoadAndDecode)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace halyard

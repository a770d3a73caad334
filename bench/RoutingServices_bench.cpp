// The routing services' figures: matching acknowledgement files against a large store, durable
// tracked adds, archived messages and zip archiving, each beside a same-run reference (the
// durable write, plain file write or file copy the operation is built on).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "collections/HDValue.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IMSHGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "platform/AtomicFile.h"
#include "routing/ArchiveZIPManager.h"
#include "routing/TolvaneACKManager.h"
#include "routing/TolvaneArchiver.h"
#include "support/FakeStore.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

using namespace halyard;
namespace fs = std::filesystem;

namespace {

std::string Folder(const std::string& name) {
  return MakeProcessFolder("halyard-routing-bench-" + name);
}

void StartFramework(const std::string& base) {
  static bool started = false;
  if (!started) {
    RegisterHL7();
    started = true;
  } else {
    StopTestFramework();
  }
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeGlobalStorage>();
  services.BaseDirectory = base;
  StartTestFramework(services);
}

std::string Header(int n) {
  return "MSH|^~\\&|LabApp|LAB|PMS|Clinic|20240301||ORU^R01|C" + std::to_string(n) +
         "|P|2.3.1\r";
}

// A store of `count` entries written directly (tracking each would take one durable write).
void WriteStore(const std::string& base, int count, const TDateTime now) {
  std::string text;
  const std::string stamp = FormatDateTime("yyyymmddhhnnss", now);
  for (int n = 0; n < count; ++n)
    text += "MSH|^~\\&|LabApp|LAB|PMS|Clinic|" + stamp + "|CONSUMED|ORU^R01|C" +
            std::to_string(n) + "|P|2.3.1\r";
  fs::create_directories(base + kACKManagerFolder);
  WriteFileAtomically(base + kACKManagerFolder + "/" + kACKManagerFileName, text);
}

void BM_AckPass(benchmark::State& state) {
  const bool reference = state.range(0) == 1;
  const std::string base = Folder("ackpass");
  StartFramework(base);
  TACKManagerHooks hooks;
  hooks.SettleTime = std::chrono::milliseconds(0);
  for (auto _ : state) {
    state.PauseTiming();
    WriteStore(base, 10000, Now());
    TRef<TTolvaneACKManager> manager = MakeRef<TTolvaneACKManager>(base, hooks);
    const std::string acks = base + kDefaultAckFolderName + "/";
    fs::create_directories(acks);
    for (int n = 0; n < 1000; ++n)
      std::ofstream(acks + std::to_string(n) + ".hl7", std::ios::binary)
          << "MSH|^~\\&|PMS|Clinic|LabApp|LAB|20240301||ACK^R01|A" << n
          << "|P|2.3.1\rMSA|AA|C" << n * 10 << "\r";
    state.ResumeTiming();
    if (reference) {
      // Reading and parsing the same files without matching.
      for (int n = 0; n < 1000; ++n) {
        THL7ComboBase combo;
        combo.LoadFromFile(acks + std::to_string(n) + ".hl7");
        benchmark::DoNotOptimize(combo.HL7Decoder().GetCount());
      }
    } else {
      manager->CheckACKSSync();
    }
    state.PauseTiming();
    fs::remove_all(acks);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AckPass)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TrackedAdd(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const bool reference = state.range(1) == 1;
  const std::string base = Folder("add");
  StartFramework(base);
  WriteStore(base, entries, Now());
  TRef<TTolvaneACKManager> manager = MakeRef<TTolvaneACKManager>(base);
  THL7ComboBase combo;
  combo.LoadFromString(Header(1));
  TRef<IMSH> msh;
  combo.HL7Decoder().RetrieveSegment<IMSH>(0, msh);
  const std::string store = manager->CurrentMonitoredFiles();
  for (auto _ : state) {
    if (reference)
      WriteFileAtomically(base + "reference.hl7", store);  // the same bytes, durably
    else
      manager->AddMessageToMonitor(msh, base + "inbox.hl7", "ORU", "R01");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackedAdd)
    ->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Args({10000, 1})
    ->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_ArchiveMessage(benchmark::State& state) {
  const bool reference = state.range(0) == 1;
  const std::string base = Folder("archive");
  StartFramework(base);
  TRef<TTolvaneArchiver> archiver = MakeRef<TTolvaneArchiver>(base);
  const TRef<IHL7HD> lab = MakeRef<TDefaultHD>("LAB", "", "");
  const std::string message = Header(1) + std::string(3000, 'x') + "\r";
  std::string real;
  int n = 0;
  for (auto _ : state) {
    const std::string name = std::to_string(n++) + ".ORU";
    if (reference)
      std::ofstream(base + name, std::ios::binary) << message;
    else
      archiver->AddIncomingFile(lab, message, name, real);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArchiveMessage)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ZipFolder(benchmark::State& state) {
  const bool reference = state.range(0) == 1;
  const std::string base = Folder("zip");
  StartFramework(base);
  const std::string folder = base + "ARCHIVE/";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    for (int n = 0; n < 2000; ++n) {
      const std::string file = folder + std::to_string(n) + ".hl7";
      std::ofstream(file, std::ios::binary) << Header(n) << std::string(3000, 'x') << "\r";
      fs::last_write_time(file, old);
    }
    state.ResumeTiming();
    if (reference) {
      // Copying the files into one other folder and removing them.
      fs::create_directories(base + "copy");
      for (int n = 0; n < 2000; ++n) {
        const std::string name = std::to_string(n) + ".hl7";
        fs::copy_file(folder + name, base + "copy/" + name, fs::copy_options::overwrite_existing);
        fs::remove(folder + name);
      }
    } else {
      TArchiveManager manager(folder, "", "*.*");
      benchmark::DoNotOptimize(manager.Execute(30, nullptr, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ZipFolder)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

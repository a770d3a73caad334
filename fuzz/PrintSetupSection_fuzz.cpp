// Printer and report set-ups read from fuzzed settings: lines "section<TAB>key=value" become the
// global settings, the printer manager loads them, applies every printer set-up to a printer
// double and writes them back, and the stored print set of a fuzzed section is applied. Driver
// bytes reach the printer only when they decode to exactly the stored length.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "config/RegisterConfig.h"
#include "print/PrintExceptions.h"
#include "print/RegisterPrint.h"
#include "print/ebPrinterManager.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

class TFuzzPrinters : public TebInterfacedObject, public virtual IPrinterSystem {
 public:
  TPrinterDeviceSettings Settings[2];
  int Current = -1;

  TFuzzPrinters() {
    Settings[0].PrinterName = "Office";
    Settings[1].PrinterName = "Labels";
    for (TPrinterDeviceSettings& s : Settings) {
      s.DriverName = "CUPS";
      s.DriverVersion = 2;
    }
  }
  std::vector<std::string> PrinterNames() override { return {"Office", "Labels"}; }
  std::string DefaultPrinter() override { return "Office"; }
  int PrinterIndex() override { return Current; }
  void SetPrinterIndex(int index) override { Current = index >= 0 && index < 2 ? index : -1; }
  TPrinterDeviceSettings CurrentSettings() override { return Settings[Current < 0 ? 0 : Current]; }
  void ApplySettings(const TPrinterDeviceSettings& settings) override {
    TPrinterDeviceSettings& target = Settings[Current < 0 ? 0 : Current];
    if (settings.DriverExtra != target.DriverExtra && settings.DriverExtra.size() > 4096)
      std::abort();  // driver bytes come only from a checked, bounded store
    const std::string name = target.PrinterName;
    target = settings;
    target.PrinterName = name;
  }
};

TRef<TFakeStorage> gSettings;
TRef<TLinesLog> gLog;
TRef<TFuzzPrinters> gPrinters;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  gSettings = MakeRef<TFakeStorage>();
  services.GlobalStorage = gSettings;
  // The print set traces every read and write; the lines of one input are dropped before the
  // next, so the log does not grow over a run.
  gLog = MakeRef<TLinesLog>();
  services.Log = gLog;
  services.BaseDirectory = fuzz::ScratchFolder("print_setup_section");
  RegisterConfig();
  RegisterPrint();
  StartTestFramework(services);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  gSettings->Clear();
  gLog->Clear();
  gPrinters = MakeRef<TFuzzPrinters>();
  SetPrinterSystem(gPrinters);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    const std::size_t equals = line.find('=', tab == std::string::npos ? 0 : tab);
    if (tab != std::string::npos && equals != std::string::npos)
      gSettings->Set(line.substr(0, tab), line.substr(tab + 1, equals - tab - 1),
                     line.substr(equals + 1));
    start = end + 1;
  }
  fuzz::Guarded([&] {
    TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
    for (int i = 0; i < manager->PrinterSetupCount(); ++i) {
      TPrintSetup& setup = manager->GetPrinterSetups(i);
      fuzz::Guarded([&] { manager->ApplyPrinterSetup(setup.DisplayName); });
      fuzz::Guarded([&] { (void)setup.Color(); });
    }
    for (int i = 0; i < manager->ReportSetupCount(); ++i) (void)manager->GetReportSetups(i);
    (void)manager->GetDefaultReport();
    manager->SaveSetupsToConfig();
  });
  fuzz::Guarded([&] {
    TebJclPrintSet printSet(gPrinters);
    printSet.ReadFromFramework("PRINTER_SETTINGS/x");
    printSet.SaveToFramework("PRINTER_SETTINGS/y");
    printSet.ReadFromFramework("PRINTER_SETTINGS/y");
  });
  std::vector<std::uint8_t> bytes;
  const std::string hex = gSettings->ReadString("PRINTER_SETTINGS/x", "DriverExtraData", "");
  if (HexToBytes(hex, bytes) && BytesToHex(bytes).size() != hex.size()) std::abort();
  SetPrinterSystem(nullptr);
  return 0;
}

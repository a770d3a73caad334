// The tray form's one-second tick with a 1 MB letter on the clipboard (the search text near its
// end, so the look-up reads it all), beside a plain copy of the same text in the same run; and the
// snapshot the clipboard watcher takes once per change (lower-casing and SHA-256 of the text).
// The tick runs on the main thread and should stay under 5 ms.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "collections/HDValue.h"
#include "ebobj/PrintTargetServer.h"
#include "shell_ui/ClipboardWatcher.h"
#include "shell_ui/TrayFormPresenter.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

std::string TrayBenchLetter() {
  std::string text(1 << 20, 'x');
  text.replace(text.size() - 64, 24, "Re: John Citizen letter");
  return text;
}

// The tray form's outside world doing nothing, with the clipboard's snapshot handed out by value
// as the real watcher does.
class TTrayBenchSite : public ITrayFormSite {
 public:
  TClipboardSnapshot Current;
  int LogoShown = 0;

  TClipboardSnapshot Clipboard() override { return Current; }
  void ShowLogo() override { ++LogoShown; }
  void HideLogo() override {}
  void SetTimerInterval(int) override {}
  void ShowError(const std::string&) override {}
  void RestorePosition() override {}
  void SavePosition() override {}
  bool MainWindowExists() override { return true; }
  void CreateMainWindow() override {}
  void MainWindowCapture() override {}
  void ShowMainWindow(bool) override {}
  void MainWindowSetupForPDF(const std::string&) override {}
  void CloseMainWindow() override {}
  bool EnableTrayIcon() override { return true; }
  void SetupEnvironment() override {}
  std::string ReadSearchString() override { return kDefaultSearchString; }
  void SaveSearchString(const std::string&) override {}
  bool AskSearchString(std::string&) override { return false; }
  bool ReadLogPdf() override { return false; }
  bool ReadLogPrintJob() override { return false; }
  bool RegisterHotKey() override { return true; }
  void TellHotKeyUnavailable() override {}
  void UnregisterHotKey() override {}
  void SendSelectAllCopyEnd() override {}
  bool DispatchRepositoryUpdate() override { return true; }
  TDateTime Now() override { return 46000.0; }
  int StartOwnCopy(std::string&) override { return 0; }
  void TerminateApplication() override {}
  void StartDesktopShortcuts() override {}
  std::vector<std::string> CommandLine() override { return {"Halyard"}; }
  std::string DataFolder() override { return "/tmp/"; }
  bool EnsureLoggedIntoLocalServer() override { return false; }
  TRef<IHL7HD> PracticeFacility() override { return nullptr; }
  std::string SendToDefaultServer(const std::string&) override { return {}; }
  bool RunOnMainThread(const std::function<bool()>& work) override { return work(); }
  void TellPrintedRequest(const std::string&, const std::string&) override {}
};

void BM_TrayTick_MegabyteClipboardText(benchmark::State& state) {
  TScopedLogFramework framework;
  TTrayBenchSite site;
  TTrayFormPresenter presenter(site, nullptr);
  presenter.FormCreate();
  site.Current = MakeClipboardSnapshot(true, TrayBenchLetter());
  // The first ticks initialise and start the repository update; what follows is the steady tick.
  presenter.Tick();
  presenter.Tick();
  for (auto _ : state) presenter.Tick();
  if (site.LogoShown == 0) state.SkipWithError("the letter was never offered");
}
BENCHMARK(BM_TrayTick_MegabyteClipboardText)->Unit(benchmark::kMicrosecond);

// Reference: copying the text once.
void BM_TrayTick_CopyOfTheText(benchmark::State& state) {
  const std::string text = TrayBenchLetter();
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_TrayTick_CopyOfTheText)->Unit(benchmark::kMicrosecond);

void BM_TrayTick_SnapshotOnChange(benchmark::State& state) {
  const std::string text = TrayBenchLetter();
  for (auto _ : state) {
    TClipboardSnapshot snapshot = MakeClipboardSnapshot(true, text);
    benchmark::DoNotOptimize(snapshot.Digest.data());
  }
}
BENCHMARK(BM_TrayTick_SnapshotOnChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard

// The tray form's capture timer and actions.
#include "shell_ui/TrayFormPresenter.h"

#include <atomic>
#include <utility>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "ebobj/PrintTargetServer.h"
#include "hl7/model/HL7ComboBase.h"
#include "shell_ui/CapturedOrder.h"

namespace halyard {
namespace {

std::atomic<bool>& TrayFormCloseAllowed() {
  static std::atomic<bool> allowed{false};
  return allowed;
}

// Spool and PDF logs are copied in blocks of this size.
constexpr std::int64_t kTrayLogBlockSize = 0x100000;

void TrayLog(int level, const std::string& message, const std::string& valueFmt,
             const TArgs& valueArgs) {
  if (TRef<IebLog> log = Framework()->Log()) log->SendString(level, message, valueFmt, valueArgs);
}

void TrayLogException(const Exception& e, const std::string& location) {
  if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, location, true);
}

// The text ending as a sentence does.
std::string AsSentence(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return "The send failed.";
  const char last = trimmed.back();
  return last == '.' || last == '!' || last == '?' ? trimmed : trimmed + ".";
}

// A parameter that is "-" or "/" followed by the name, in any case.
bool HasPlainTraySwitch(const std::vector<std::string>& params, const std::string& name) {
  for (const std::string& param : params)
    if (param.size() > 1 && (param[0] == '-' || param[0] == '/') &&
        LowerCase(param.substr(1)) == LowerCase(name))
      return true;
  return false;
}

}  // namespace

bool TrayFormMayClose() { return TrayFormCloseAllowed().load(); }
void AllowTrayFormClose() { TrayFormCloseAllowed().store(true); }
void ResetTrayFormClose() { TrayFormCloseAllowed().store(false); }

TTrayFormPresenter::TTrayFormPresenter(ITrayFormSite& site, TRef<IPrintTargetServer> printServer)
    : FSite(site), FPrintServer(std::move(printServer)) {}

TTrayFormPresenter::~TTrayFormPresenter() = default;

void TTrayFormPresenter::FormCreate() {
  FInitialized = false;
  FShowError = true;
  try {
    FIgnoreHash = FSite.Clipboard().Digest;
  } catch (const Exception&) {
    // A clipboard that cannot be read at start has nothing to ignore.
  }
  if (FPrintServer) {
    TPrintTargetEvents events;
    events.OnSendOrderMessage = [this](THL7ComboBase& order) {
      return FSite.RunOnMainThread(
          [this, &order] { return SendCapturedPrintedOrderMessage(order); });
    };
    events.OnLogProducedPDFToFile = [this](TStream& pdf) { LogProducedPDF(pdf); };
    events.OnReceivedSpoolStreamEvent = [this](TStream& spool) { LogReceivedSpoolStream(spool); };
    events.OnOrderNotTaken = [this](const std::string& reason) { CapturedOrderNotTaken(reason); };
    FPrintServer->SetEvents(events);
  }
  try {
    if (!HasPlainTraySwitch(FSite.CommandLine(), kNoDesktopShortcutsSwitch))
      FSite.StartDesktopShortcuts();
  } catch (const Exception& e) {
    TrayLogException(e, "");
  }
  ReadCaptureLogSettings();
}

void TTrayFormPresenter::FormDestroy() {
  if (FPrintServer) {
    FPrintServer->StopPrintReceiver();
    FPrintServer = nullptr;
  }
  FSite.UnregisterHotKey();
  FSite.SavePosition();
}

void TTrayFormPresenter::ReadCaptureLogSettings() {
  FLogOrderCapturePDF = FSite.ReadLogPdf();
  FLogSpoolFile = FSite.ReadLogPrintJob();
}

void TTrayFormPresenter::SetSearchString(const std::string& value) {
  FSearchString = LowerCase(value);
}

void TTrayFormPresenter::InitialiseHalyard() {
  if (FInitialized) return;
  FInitialized = true;
  if (!FSite.MainWindowExists()) FSite.CreateMainWindow();
  FSite.HideLogo();
  FSite.SetupEnvironment();
  FSite.RestorePosition();
  SetSearchString(FSite.ReadSearchString());
  FSite.SetTimerInterval(kCaptureTickMs);
  if (!FSite.RegisterHotKey() && !FHotKeyUnavailableTold) {
    FHotKeyUnavailableTold = true;
    FSite.TellHotKeyUnavailable();
  }
  if (FPrintServer) FPrintServer->StartPrintReceiver(kPrintReceiverName);
}

void TTrayFormPresenter::TellForwardedJobs() {
  if (!FPrintServer) return;
  std::vector<TForwardedPrintJob> jobs;
  try {
    jobs = FPrintServer->TakeForwardedJobs();
  } catch (const Exception& e) {
    TrayLogException(e, "TfrmMain.TellForwardedJobs");
    return;
  }
  for (std::size_t index = 0; index < jobs.size() && index < kForwardedJobsToldSingly; ++index)
    FSite.TellPrintedRequest(kForwardedJobTitle,
                             Format(kForwardedJobText, {jobs[index].Title, jobs[index].When,
                                                        jobs[index].Reason}));
  if (jobs.size() > kForwardedJobsToldSingly)
    FSite.TellPrintedRequest(
        kForwardedJobTitle,
        Format(kForwardedJobsMoreText, {static_cast<int>(jobs.size() - kForwardedJobsToldSingly)}));
}

void TTrayFormPresenter::Tick() {
  CheckDataRepositoryUpdate();
  if (FExtracting) return;
  try {
    if (!FInitialized) InitialiseHalyard();
    if (!FTrayIconSet) SetTrayIcon();
  } catch (const Exception& e) {
    TrayLogException(e, "TfrmMain.InitialiseHalyard");
    if (FShowError) {
      FShowError = false;
      FSite.ShowError(e.what());
    }
  }
  if (FInitialized) TellForwardedJobs();
  try {
    const TClipboardSnapshot snapshot = FSite.Clipboard();
    if (!ClipboardOffered(snapshot)) {
      FSite.HideLogo();
    } else if (FSkipBigM) {
      FSkipBigM = false;
      Send();
    } else {
      FSite.ShowLogo();
    }
  } catch (const Exception& e) {
    TrayLogException(e, "TfrmMain.tmCaptureTimer");
  }
}

bool TTrayFormPresenter::ClipboardOffered(const TClipboardSnapshot& snapshot) const {
  bool offer = snapshot.HasDocument;
  if (offer && !FSearchString.empty())
    offer = snapshot.LowerText.find(FSearchString) != std::string::npos;
  if (offer && !FIgnoreHash.empty()) offer = snapshot.Digest != FIgnoreHash;
  return offer;
}

void TTrayFormPresenter::CheckDataRepositoryUpdate() {
  try {
    const TDateTime now = FSite.Now();
    if (!FInitialized || MinutesBetween(now, FLastDataRepositoryUpdate) <= 0) return;
    TrayLog(llDebug, "Updating data repository.", "", {});
    if (FSite.DispatchRepositoryUpdate()) FLastDataRepositoryUpdate = now;
  } catch (const Exception& e) {
    TrayLog(llError, "Error updating data repostiory. ", "%s:%s",
            {e.ClassName(), std::string(e.what())});
  }
}

void TTrayFormPresenter::SetTrayIcon() {
  if (!FSite.MainWindowExists()) return;
  try {
    if (FSite.EnableTrayIcon()) FTrayIconSet = true;
  } catch (const Exception& e) {
    TrayLog(llError, "Error setting Tray Icon", "%s", {std::string(e.what())});
    TrayLogException(e, "TfrmMain.SetTrayIcon");
  }
}

void TTrayFormPresenter::Send() {
  InitialiseHalyard();
  FExtracting = true;
  // The letter taken is not offered again (after its send, or while it is still under way once
  // the window is closed) until the clipboard holds another: one double-click would send it twice.
  try {
    FIgnoreHash = FSite.Clipboard().Digest;
  } catch (const Exception& e) {
    TrayLogException(e, "TfrmMain.actSendExecute");
  }
  if (!FSite.MainWindowExists()) AppRestart();
  FSite.HideLogo();
  FSite.MainWindowCapture();
  FSite.ShowMainWindow(FSkipBigM);
}

void TTrayFormPresenter::Ignore() {
  FIgnoreHash = FSite.Clipboard().Digest;
}

bool TTrayFormPresenter::FormClose() {
  if (TrayFormMayClose()) return true;
  if (FSite.MainWindowExists()) FSite.CloseMainWindow();
  Ignore();
  FSite.HideLogo();
  return false;
}

bool TTrayFormPresenter::KeyDown(TTrayKey key) {
  switch (key) {
    case TTrayKey::tkEscape:
      Ignore();
      return true;
    case TTrayKey::tkEnter:
      Send();
      return true;
    case TTrayKey::tkF1:
      ResetSearchString();
      return false;
    case TTrayKey::tkOther:
      return false;
  }
  return false;
}

void TTrayFormPresenter::ResetSearchString() {
  std::string answer = FSearchString;
  if (!FSite.AskSearchString(answer)) return;
  SetSearchString(answer);
  FSite.SaveSearchString(FSearchString);
}

void TTrayFormPresenter::HotKey() {
  FSite.SendSelectAllCopyEnd();
  FSkipBigM = true;
}

void TTrayFormPresenter::LaunchFromPDF(const std::string& fileName) {
  InitialiseHalyard();
  if (!FSite.MainWindowExists()) AppRestart();
  FSite.HideLogo();
  FSite.MainWindowSetupForPDF(fileName);
  FSite.ShowMainWindow(true);
}

bool TTrayFormPresenter::AppRestart() {
  std::string reason;
  const int result = FSite.StartOwnCopy(reason);
  if (result <= 32) {
    TrayLog(llError, "Restart Halyard Failed.", "ShellExecute Result = %d", {result});
    // The program goes on: the person is told, and a record's answer holds no longer.
    FSite.ShowError(Format(kRestartFailedText,
                           {reason.empty() ? "the new copy did not start" : reason}));
    return false;
  }
  TrayLog(llInfo, "Relaunched Halyard successful. Terminating.", "ShellExecute Result = %d",
          {result});
  FSite.TerminateApplication();
  return true;
}

bool TTrayFormPresenter::SendCapturedPrintedOrderMessage(THL7ComboBase& order) {
  TCapturedOrderSummary summary;
  std::string failure;
  try {
    summary = SummariseCapturedOrder(order);
    if (FSite.EnsureLoggedIntoLocalServer()) {
      FixOrderFacilities(order, FSite.PracticeFacility());
      const std::string reply = FSite.SendToDefaultServer(order.AsString());
      THL7ComboBase::CheckHL7MessageForErrors(reply);
      FSite.TellPrintedRequest(kPrintedRequestSentTitle,
                               Format(kPrintedRequestSentText, {summary.Patient, summary.Tests}));
      return true;
    }
    failure = kPrintedRequestNotLoggedIn;
  } catch (const Exception& e) {
    TrayLogException(e, "SendCapturedPrintedOrderMessage");
    failure = AsSentence(e.Message());
  }
  FSite.TellPrintedRequest(kPrintedRequestNotSentTitle,
                           Format(kPrintedRequestNotSentText,
                                  {summary.Patient, summary.Tests, failure}));
  return false;
}

void TTrayFormPresenter::CapturedOrderNotTaken(const std::string& reason) {
  const std::string text = Format(kPrintedRequestNotReadText, {reason});
  FSite.RunOnMainThread([this, &text] {
    FSite.TellPrintedRequest(kPrintedRequestNotSentTitle, text);
    return true;
  });
}

void TTrayFormPresenter::LogReceivedSpoolStream(TStream& source) {
  if (!FLogSpoolFile) return;
  std::vector<std::uint8_t> header;
  if (FPrintServer) header = FPrintServer->SpoolHeader(kSpoolLogRecordKind);
  LogStreamToFile(source, ".prn", header);
}

void TTrayFormPresenter::LogProducedPDF(TStream& source) {
  if (!FLogOrderCapturePDF) return;
  LogStreamToFile(source, ".pdf", {});
}

void TTrayFormPresenter::LogStreamToFile(TStream& source, const std::string& extension,
                                         const std::vector<std::uint8_t>& header) {
  const std::string fileName =
      FSite.DataFolder() + "LOG/" + FormatDateTime("yyyymmddhhnnss", FSite.Now()) + extension;
  TFileStream target(fileName, fmCreate, 0600);
  if (!header.empty()) target.WriteBuffer(header.data(), static_cast<std::int64_t>(header.size()));
  const std::int64_t position = source.Position();
  source.SetPosition(0);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(kTrayLogBlockSize));
  for (;;) {
    const std::int64_t count = source.Read(block.data(), kTrayLogBlockSize);
    if (count <= 0) break;
    target.WriteBuffer(block.data(), count);
  }
  source.SetPosition(position);
}

}  // namespace halyard

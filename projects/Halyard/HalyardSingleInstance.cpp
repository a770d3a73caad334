// The single running copy over the local command channel.
#include "Halyard/HalyardSingleInstance.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

// A stop request is answered at once; the copy then ends on its own time.
constexpr int kHalyardShutdownAnswerMs = 5000;

}  // namespace

std::string HalyardInstanceName(uid_t uid, const std::string& programName) {
  return "halyard-" + std::to_string(uid) + "-" + programName;
}

std::string HalyardInstanceName() { return HalyardInstanceName(::geteuid(), ExecutableName()); }

bool IsRunningCopyOf(const TLocalPeer& peer, const std::string& programName) {
  return peer.Uid == ::geteuid() && ProcessExecutableBaseName(peer.Pid) == programName;
}

bool FileStartsAsPDF(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[5] = {};
  return file.read(head, sizeof(head)) && std::string(head, sizeof(head)) == "%PDF-";
}

void THalyardStartingTarget::Shutdown() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FApplication)
    FApplication->Shutdown();
  else
    FShutdownKept = true;
}

bool THalyardStartingTarget::OpenPDF(const std::string& path) {
  std::lock_guard<std::mutex> guard(FLock);
  return FApplication && FApplication->OpenPDF(path);
}

void THalyardStartingTarget::Attach(IHalyardInstanceTarget* application) {
  std::lock_guard<std::mutex> guard(FLock);
  FApplication = application;
  if (FApplication && FShutdownKept) {
    FShutdownKept = false;
    FApplication->Shutdown();
  }
}

bool THalyardStartingTarget::ShutdownKept() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FShutdownKept;
}

bool ServeHalyardCommand(const std::string& command, IHalyardInstanceTarget& target) {
  if (command == kHalyardShutdownCommand) {
    target.Shutdown();
    return true;
  }
  const std::string prefix = kHalyardOpenPDFCommand;
  if (command.rfind(prefix, 0) != 0) return false;
  const std::string path = command.substr(prefix.size());
  // Only a PDF file is taken (which a path that does not exist is not).
  if (path.empty() || !FileStartsAsPDF(path)) return false;
  return target.OpenPDF(path);
}

std::optional<bool> ForwardPDFToHalyardCopy(const std::string& name,
                                            const std::string& programName,
                                            const std::string& path, int timeoutMs) {
  return SendLocalCommand(name, kHalyardOpenPDFCommand + path, timeoutMs,
                          [&](const TLocalPeer& peer) {
                            return IsRunningCopyOf(peer, programName);
                          });
}

bool ForwardPDFOrReport(const std::string& name, const std::string& programName,
                        const std::string& path) {
  const std::optional<bool> taken = ForwardPDFToHalyardCopy(name, programName, path);
  if (!taken) return false;
  if (!*taken) ShowMessageBox(TMsgDlgType::mtError, Format(kHalyardNotAPDFText, {path}));
  return true;
}

bool PostShutdownToHalyardCopy(const std::string& name, const std::string& programName) {
  try {
    return SendLocalCommand(name, kHalyardShutdownCommand, kHalyardShutdownAnswerMs,
                            [&](const TLocalPeer& peer) {
                              return IsRunningCopyOf(peer, programName);
                            })
        .has_value();
  } catch (const EOSError&) {
    // A copy that does not answer is waited for by the take-over like any other.
    return true;
  }
}

std::unique_ptr<TLocalCommandListener> TakeOverHalyardName(const std::string& name,
                                                           const std::string& programName,
                                                           TLocalCommandHandler handler,
                                                           int waitMs, int pollMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  bool asked = false;
  for (;;) {
    try {
      return std::make_unique<TLocalCommandListener>(name, handler);
    } catch (const EOSError&) {
      // Held: by the copy that is still draining its threads, or by a program that is no copy.
    }
    if (!asked) {
      PostShutdownToHalyardCopy(name, programName);
      asked = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

}  // namespace halyard

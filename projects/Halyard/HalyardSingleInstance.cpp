// The single running copy over the local command channel.
#include "Halyard/HalyardSingleInstance.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/ApplicationEnd.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "platform/Paths.h"

namespace halyard {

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

THalyardStopReply::THalyardStopReply() : FState(std::make_shared<TState>()) {}

void THalyardStopReply::Give(bool ends) const {
  {
    std::lock_guard<std::mutex> guard(FState->Lock);
    if (FState->Ends) return;
    FState->Ends = ends;
  }
  FState->Given.notify_all();
}

std::optional<bool> THalyardStopReply::Wait(int timeoutMs) const {
  std::unique_lock<std::mutex> guard(FState->Lock);
  FState->Given.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                         [&] { return FState->Ends.has_value(); });
  return FState->Ends;
}

THalyardStartingTarget::~THalyardStartingTarget() {
  std::lock_guard<std::mutex> guard(FLock);
  for (const THalyardStopReply& reply : FKept) reply.Give(true);
}

void THalyardStartingTarget::Shutdown(THalyardStopReply reply) {
  std::lock_guard<std::mutex> guard(FLock);
  // A copy on its way out says so at once: its loop may never come to a question again.
  if (FEnded || ApplicationEnding())
    reply.Give(true);
  else if (FApplication)
    FApplication->Shutdown(std::move(reply));
  else
    FKept.push_back(std::move(reply));
}

bool THalyardStartingTarget::OpenPDF(const std::string& path) {
  std::lock_guard<std::mutex> guard(FLock);
  return FApplication && FApplication->OpenPDF(path);
}

void THalyardStartingTarget::Attach(IHalyardInstanceTarget* application) {
  std::lock_guard<std::mutex> guard(FLock);
  FApplication = application;
  if (!FApplication) {
    FEnded = true;
    return;
  }
  // The application only posts the question: nothing waits here under the lock.
  std::vector<THalyardStopReply> kept = std::move(FKept);
  FKept.clear();
  for (THalyardStopReply& reply : kept) FApplication->Shutdown(std::move(reply));
}

bool THalyardStartingTarget::ShutdownKept() const {
  std::lock_guard<std::mutex> guard(FLock);
  return !FKept.empty();
}

bool ServeHalyardCommand(const std::string& command, IHalyardInstanceTarget& target,
                         int stopAnswerMs) {
  if (command == kHalyardShutdownCommand) {
    const THalyardStopReply reply;
    target.Shutdown(reply);
    // Unanswered in time: the copy stays (its question counts as "No" when its own wait ends).
    return reply.Wait(stopAnswerMs).value_or(false);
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

THalyardStopAnswer PostShutdownToHalyardCopy(const std::string& name, const std::string& programName,
                                             int answerMs, pid_t* holder) {
  if (holder) *holder = 0;
  try {
    const TLocalCommandAnswer answer = AskLocalCommand(
        name, kHalyardShutdownCommand, answerMs,
        [&](const TLocalPeer& peer) { return IsRunningCopyOf(peer, programName); });
    if (!answer.Reached) return THalyardStopAnswer::NoCopy;
    if (holder) *holder = answer.Pid;
    // A listener that closes with the command unanswered is one that is going away.
    if (!answer.Done) return THalyardStopAnswer::Ending;
    return *answer.Done ? THalyardStopAnswer::Ends : THalyardStopAnswer::Stays;
  } catch (const EOSError&) {
    // No answer in time: the copy is left running.
    return THalyardStopAnswer::NotAnswering;
  }
}

bool HalyardCopyGoes(THalyardStopAnswer answer) {
  return answer != THalyardStopAnswer::Stays && answer != THalyardStopAnswer::NotAnswering;
}

std::unique_ptr<TLocalCommandListener> TakeOverHalyardName(const std::string& name,
                                                           const std::string& programName,
                                                           TLocalCommandHandler handler,
                                                           int waitMs, int pollMs,
                                                           int answerMs) {
  using TClock = std::chrono::steady_clock;
  const auto wait = std::chrono::milliseconds(waitMs);
  auto deadline = TClock::now() + wait;
  // After its answer, the ending copy is waited for no longer than this in all.
  auto bound = deadline;
  bool asked = false;
  pid_t holder = 0;
  for (;;) {
    try {
      return std::make_unique<TLocalCommandListener>(name, handler);
    } catch (const EOSError&) {
      // Held: by the copy that is still draining its threads, or by a program that is no copy.
    }
    if (!asked) {
      // A copy whose user keeps it keeps its name, and so does one that does not answer: no use
      // waiting for either.
      if (!HalyardCopyGoes(PostShutdownToHalyardCopy(name, programName, answerMs, &holder)))
        return nullptr;
      asked = true;
      // The wait for the name to come free starts once the copy has answered (its user may
      // have taken a while).
      const auto answered = TClock::now();
      deadline = answered + wait;
      bound = answered + std::chrono::milliseconds(std::max(answerMs, waitMs));
    }
    const auto now = TClock::now();
    // An ending copy frees its name as its process ends, however long its threads take.
    if (holder != 0) {
      if (ProcessLives(holder))
        deadline = std::min(now + wait, bound);
      else
        holder = 0;
    }
    if (now >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

}  // namespace halyard

// The string list kept in a server configuration section.
#include "ebobj/ebRemoteableStringList.h"

#include <mutex>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

// Keeps a local copy of a server section's lines and reaches the server through two replaceable
// functions held in one process-wide record. GetList reads through ConfigSectionRetrieve once its
// copy is too old; SetList stores its copy first and then writes it through ConfigSectionSave. The
// mutex guards the installed functions only, as a list object has no lock of its own.
const char* const kNoServer = "No server connection for configuration sections";
constexpr std::int64_t kRefreshMinutes = 60;

std::mutex& CallsLock() {
  static std::mutex lock;
  return lock;
}

TConfigSectionCalls& Calls() {
  static TConfigSectionCalls calls;
  return calls;
}

// Hands out a copy so that the server call runs with the lock released and a slow request blocks
// no other caller.
TConfigSectionCalls CurrentCalls() {
  std::lock_guard<std::mutex> guard(CallsLock());
  return Calls();
}

void LogFetchFailure(const Exception& e) {
  // Without a log the failure is dropped; the next call asks the server again.
  LogWithoutRaising(
      [&] { Framework()->Log()->SendException(e, "TRemoteableStringlist.GetList", true); });
}

}  // namespace

void SetConfigSectionCalls(TConfigSectionCalls calls) {
  std::lock_guard<std::mutex> guard(CallsLock());
  Calls() = std::move(calls);
}

std::string ConfigSectionRetrieve(const std::string& section) {
  TConfigSectionCalls calls = CurrentCalls();
  if (!calls.ConfigSectionRetrieve) throw Exception(kNoServer);
  return calls.ConfigSectionRetrieve(section);
}

void ConfigSectionSave(const std::string& section, const std::string& value) {
  TConfigSectionCalls calls = CurrentCalls();
  if (!calls.ConfigSectionSave) throw Exception(kNoServer);
  calls.ConfigSectionSave(section, value);
}

TRemoteableStringlist::TRemoteableStringlist(std::string section, std::function<TDateTime()> now)
    : FSectionName(std::move(section)), FNow(now ? std::move(now) : [] { return Now(); }) {}

TRef<IRemoteableStringList> TRemoteableStringlist::CreateValued(const std::string& section,
                                                                std::function<TDateTime()> now) {
  HALYARD_ASSERT(!section.empty(), "SectionName must be specified");
  return MakeRef<TRemoteableStringlist>(section, std::move(now));
}

const TStringList& TRemoteableStringlist::GetList() {
  const TDateTime now = FNow();
  // Zero means nothing was fetched yet. Whole minutes count, so a copy 60 minutes 59 seconds old
  // is still returned and one of 61 minutes is fetched again.
  if (FLastFetch != 0 && MinutesBetween(now, FLastFetch) <= kRefreshMinutes) return FList;
  try {
    FList.SetText(ConfigSectionRetrieve(FSectionName));
    // Set only after the fetch worked; a raise above leaves the old time, so the copy still counts
    // as stale.
    FLastFetch = now;
  } catch (const Exception& e) {
    LogFetchFailure(e);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    LogFetchFailure(Exception(e.what()));
  }
  return FList;
}

void TRemoteableStringlist::SetList(const TStringList& value) {
  FList.Assign(value);
  // The fetch time is left alone, so a stale copy is still read again from the server by the next
  // GetList.
  ConfigSectionSave(FSectionName, FList.Text());
}

}  // namespace halyard

// Whether providers can receive messages electronically, per provider list: a thread-safe map
// from provider ID to status, filled by background jobs that fetch the staff records of a whole
// list in one query, so that painting a list never waits for the messaging server.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "core/ebPxaThread.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

// A provider's online status, as the list draws it.
inline constexpr std::uint8_t kProviderOnline = 0;
inline constexpr std::uint8_t kProviderNotOnline = 1;
inline constexpr std::uint8_t kProviderStatusUnknown = 2;

inline constexpr const char* kCheckProviderListFailed = "Checking the providers' online status";

using TOnlineNotifyEvent = std::function<void(IInterface* sender)>;

// The per-list status map. Its operations may be called from any thread.
class IOnlineCache : public virtual IInterface {
 public:
  virtual TOnlineNotifyEvent GetonUpdate() = 0;
  // Sets the ID's status (adding the ID when new), then notifies.
  virtual void AddStatus(const std::string& idNumber, std::uint8_t status) = 0;
  virtual void BeginUpdate() = 0;
  // Closing the last open bracket notifies.
  virtual void EndUpdate() = 0;
  virtual bool GetInitialised() = 0;
  // What the map holds for the ID; kProviderStatusUnknown when it holds nothing. Never waits
  // for the provider cache: an unknown ID of an initialised map is queued for a background
  // check, which notifies once its answers are stored.
  virtual std::uint8_t ProviderIsOnline(const std::string& idNumber) = 0;
  virtual void SetInitialised(bool value) = 0;
  // Called with the map as sender whenever statuses changed and no bracket is open, on the
  // thread that made the change (often a pool thread).
  virtual void SetonUpdate(TOnlineNotifyEvent value) = 0;
};

class TOnLineCache : public TebInterfacedObject, public virtual IOnlineCache {
 public:
  // `providerCache` answers the checks; null asks HL7STFCache() at each check.
  explicit TOnLineCache(TRef<ISTFCache> providerCache = nullptr);

  TOnlineNotifyEvent GetonUpdate() override;
  void AddStatus(const std::string& idNumber, std::uint8_t status) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  bool GetInitialised() override { return FInitialised.load(); }
  std::uint8_t ProviderIsOnline(const std::string& idNumber) override;
  void SetInitialised(bool value) override { FInitialised.store(value); }
  void SetonUpdate(TOnlineNotifyEvent value) override;

  // The provider cache the checks ask (HL7STFCache() unless one was given).
  TRef<ISTFCache> ProviderCache() const;
  // IDs queued or being checked by a follow-up check are let go (its fetch failed), so that a
  // later request asks again.
  void ForgetRequests(const std::vector<std::string>& idNumbers);

 private:
  void Notify();

  const TRef<ISTFCache> FProviderCache;
  std::atomic<bool> FInitialised{false};
  std::atomic<std::int32_t> FupdateCount{0};
  // Guards FKnowIDs, FRequested, FQueued and FCheckQueued only. Readers of known IDs share it,
  // so the painting thread and a check do not queue behind each other's reads.
  std::shared_mutex FLock;
  // Keyed by the upper-cased ID: IDs differing only in letter case share a status.
  std::unordered_map<std::string, std::uint8_t> FKnowIDs;
  std::unordered_set<std::string> FRequested;
  std::vector<std::string> FQueued;
  bool FCheckQueued = false;
  std::mutex FEventLock;  // guards FonUpdate, which a pool thread reads while the owner clears it
  TOnlineNotifyEvent FonUpdate;
};

// The background check of a list: one query for the staff records the provider cache lacks,
// then every ID's status stored inside one update bracket, so one notification follows.
class TCheckProviderList : public TPxaThreadHandler {
 public:
  // Hands a check of `idNumbers` to the global thread pool and returns at once. The first check
  // of a map marks it initialised; false when the pool took no job (it is shut down).
  static bool Execute(const TStringList& idNumbers, const TRef<IOnlineCache>& onlineCache);
  static TRef<TCheckProviderList> CreateFoRequester(std::vector<std::string> idNumbers,
                                                    const TRef<IOnlineCache>& onlineCache);
  TCheckProviderList(std::vector<std::string> idNumbers, const TRef<IOnlineCache>& onlineCache);

  void ExecuteInThread(TPxaThread& thread) override;
  // The body, on the calling thread.
  void Run();
  // Called instead of storing anything when the fetch failed.
  void SetOnFetchFailed(std::function<void(const std::vector<std::string>&)> handler) {
    FOnFetchFailed = std::move(handler);
  }

 private:
  std::vector<std::string> FIDNumbers;
  TRef<IOnlineCache> FOnlineCache;
  std::function<void(const std::vector<std::string>&)> FOnFetchFailed;
};

// Where checks go; null restores DispatchToGlobalThreadPool. For tests and benchmarks.
void SetProviderCheckDispatcher(std::function<bool(const TRef<IPxaThreadHandler>&)> dispatcher);

}  // namespace halyard

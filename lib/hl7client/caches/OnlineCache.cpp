#include "hl7client/caches/OnlineCache.h"

#include <chrono>
#include <thread>

#include "collections/ebPxaPool.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

std::mutex& DispatcherLock() {
  static std::mutex lock;
  return lock;
}

std::function<bool(const TRef<IPxaThreadHandler>&)>& DispatcherHook() {
  static std::function<bool(const TRef<IPxaThreadHandler>&)> hook;
  return hook;
}

bool DispatchCheck(const TRef<IPxaThreadHandler>& job) {
  std::function<bool(const TRef<IPxaThreadHandler>&)> dispatcher;
  {
    std::lock_guard<std::mutex> guard(DispatcherLock());
    dispatcher = DispatcherHook();
  }
  return dispatcher ? dispatcher(job) : DispatchToGlobalThreadPool(job);
}

void LogCheckFailure(const Exception& e) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kCheckProviderListFailed, true);
}

// The map's key of an ID; short IDs stay in the string's own buffer.
std::string ProviderKey(const std::string& idNumber) {
  std::string key = idNumber;
  for (char& c : key) c = AsciiToUpper(c);
  return key;
}

std::uint8_t StatusOf(TisOnline online) {
  switch (online) {
    case TisOnline::onTrue:
      return kProviderOnline;
    case TisOnline::onFalse:
      return kProviderNotOnline;
    default:
      return kProviderStatusUnknown;
  }
}

constexpr std::chrono::milliseconds kGatherTime{30};

// The check a map starts itself for IDs first asked for after it was initialised. It takes
// the queue when it runs, so IDs asked for while it waits for a worker join the same query.
class TFollowUpCheck : public TPxaThreadHandler {
 public:
  using TTakeQueue = std::function<std::vector<std::string>()>;
  TFollowUpCheck(TRef<TOnLineCache> onlineCache, TTakeQueue takeQueue)
      : FOnlineCache(std::move(onlineCache)), FTakeQueue(std::move(takeQueue)) {}

  void ExecuteInThread(TPxaThread&) override {
    // One paint of a list asks for its rows one by one: those asked for in the next moments
    // join this query instead of starting one each.
    std::this_thread::sleep_for(kGatherTime);
    TRef<TCheckProviderList> check =
        TCheckProviderList::CreateFoRequester(FTakeQueue(), TRef<IOnlineCache>(FOnlineCache));
    TOnLineCache* map = FOnlineCache.get();
    check->SetOnFetchFailed(
        [map](const std::vector<std::string>& ids) { map->ForgetRequests(ids); });
    check->Run();
  }

 private:
  TRef<TOnLineCache> FOnlineCache;
  TTakeQueue FTakeQueue;
};

}  // namespace

void SetProviderCheckDispatcher(std::function<bool(const TRef<IPxaThreadHandler>&)> dispatcher) {
  std::lock_guard<std::mutex> guard(DispatcherLock());
  DispatcherHook() = std::move(dispatcher);
}

// ---------------------------------------------------------------------------------------------
// TOnLineCache

TOnLineCache::TOnLineCache(TRef<ISTFCache> providerCache)
    : FProviderCache(std::move(providerCache)) {}

TOnlineNotifyEvent TOnLineCache::GetonUpdate() {
  std::lock_guard<std::mutex> guard(FEventLock);
  return FonUpdate;
}

void TOnLineCache::SetonUpdate(TOnlineNotifyEvent value) {
  std::lock_guard<std::mutex> guard(FEventLock);
  FonUpdate = std::move(value);
}

void TOnLineCache::AddStatus(const std::string& idNumber, std::uint8_t status) {
  std::string key = ProviderKey(idNumber);
  {
    std::unique_lock<std::shared_mutex> guard(FLock);
    FRequested.erase(key);
    FKnowIDs.insert_or_assign(std::move(key), status);
  }
  Notify();
}

void TOnLineCache::BeginUpdate() {
  FupdateCount.fetch_add(1);
}

void TOnLineCache::EndUpdate() {
  if (FupdateCount.fetch_sub(1) == 1) Notify();
}

std::uint8_t TOnLineCache::ProviderIsOnline(const std::string& idNumber) {
  std::string key = ProviderKey(idNumber);
  {
    std::shared_lock<std::shared_mutex> guard(FLock);
    const auto found = FKnowIDs.find(key);
    if (found != FKnowIDs.end()) return found->second;
  }
  if (!FInitialised.load()) return kProviderStatusUnknown;
  {
    std::unique_lock<std::shared_mutex> guard(FLock);
    const auto found = FKnowIDs.find(key);
    if (found != FKnowIDs.end()) return found->second;
    if (!FRequested.insert(std::move(key)).second) return kProviderStatusUnknown;
    FQueued.push_back(idNumber);
    if (FCheckQueued) return kProviderStatusUnknown;
    FCheckQueued = true;
  }
  // The provider cache may have to ask the server: never on the caller's thread, which is
  // usually painting.
  auto takeQueue = [this] {
    std::unique_lock<std::shared_mutex> guard(FLock);
    FCheckQueued = false;
    return std::exchange(FQueued, {});
  };
  if (!DispatchCheck(MakeRef<TFollowUpCheck>(TRef<TOnLineCache>(this), takeQueue)))
    ForgetRequests(takeQueue());
  return kProviderStatusUnknown;
}

TRef<ISTFCache> TOnLineCache::ProviderCache() const {
  return FProviderCache ? FProviderCache : HL7STFCache();
}

void TOnLineCache::ForgetRequests(const std::vector<std::string>& idNumbers) {
  std::unique_lock<std::shared_mutex> guard(FLock);
  for (const std::string& id : idNumbers) FRequested.erase(ProviderKey(id));
}

void TOnLineCache::Notify() {
  if (FupdateCount.load() != 0) return;
  TOnlineNotifyEvent handler = GetonUpdate();
  if (handler) handler(this);
}

// ---------------------------------------------------------------------------------------------
// TCheckProviderList

TCheckProviderList::TCheckProviderList(std::vector<std::string> idNumbers,
                                       const TRef<IOnlineCache>& onlineCache)
    : FIDNumbers(std::move(idNumbers)), FOnlineCache(onlineCache) {}

TRef<TCheckProviderList> TCheckProviderList::CreateFoRequester(
    std::vector<std::string> idNumbers, const TRef<IOnlineCache>& onlineCache) {
  return MakeRef<TCheckProviderList>(std::move(idNumbers), onlineCache);
}

bool TCheckProviderList::Execute(const TStringList& idNumbers,
                                 const TRef<IOnlineCache>& onlineCache) {
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(idNumbers.Count()));
  for (int index = 0; index < idNumbers.Count(); ++index) ids.push_back(idNumbers[index]);
  return DispatchCheck(CreateFoRequester(std::move(ids), onlineCache));
}

void TCheckProviderList::ExecuteInThread(TPxaThread&) {
  Run();
}

void TCheckProviderList::Run() {
  TRef<ISTFCache> providerCache;
  try {
    auto* map = dynamic_cast<TOnLineCache*>(FOnlineCache.get());
    providerCache = map ? map->ProviderCache() : HL7STFCache();
    if (!FIDNumbers.empty()) {
      TStringList absent;
      for (const std::string& id : FIDNumbers) absent.Add(id);
      providerCache->RetrieveSTFifAbsent(absent);
    }
  } catch (const Exception& e) {
    // The map stays as it was: its entries keep showing "unknown".
    LogCheckFailure(e);
    if (FOnFetchFailed) FOnFetchFailed(FIDNumbers);
    return;
  }
  FOnlineCache->BeginUpdate();
  try {
    // Every record is local now, so these answers need no server.
    for (const std::string& id : FIDNumbers)
      FOnlineCache->AddStatus(id, StatusOf(providerCache->UserOnlineEx(id)));
    FOnlineCache->SetInitialised(true);
  } catch (const Exception& e) {
    LogCheckFailure(e);
  }
  FOnlineCache->EndUpdate();
}

}  // namespace halyard

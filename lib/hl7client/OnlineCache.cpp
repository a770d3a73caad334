#include "hl7client/OnlineCache.h"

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
    check->SetOnFetchFailed([map](const std::vector<std::string>& ids) {
      map->ForgetRequests(ids);
    });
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
// IDs without regard to case

std::size_t TProviderIDHash::operator()(std::string_view id) const noexcept {
  std::size_t hash = 14695981039346656037ull;
  for (char c : id) {
    hash ^= static_cast<unsigned char>(AsciiToUpper(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool TProviderIDEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiToUpper(a[i]) != AsciiToUpper(b[i])) return false;
  return true;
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
  {
    std::lock_guard<std::mutex> guard(FLock);
    auto found = FKnowIDs.find(std::string_view(idNumber));
    if (found == FKnowIDs.end())
      FKnowIDs.emplace(idNumber, status);
    else
      found->second = status;
    FRequested.erase(idNumber);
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
  {
    std::lock_guard<std::mutex> guard(FLock);
    auto found = FKnowIDs.find(std::string_view(idNumber));
    if (found != FKnowIDs.end()) return found->second;
    if (!FInitialised.load() || !FRequested.insert(idNumber).second) return kProviderStatusUnknown;
    FQueued.push_back(idNumber);
    if (FCheckQueued) return kProviderStatusUnknown;
    FCheckQueued = true;
  }
  // The provider cache may have to ask the server: never on the caller's thread, which is
  // usually painting.
  auto takeQueue = [this] {
    std::lock_guard<std::mutex> guard(FLock);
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
  std::lock_guard<std::mutex> guard(FLock);
  for (const std::string& id : idNumbers) FRequested.erase(id);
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

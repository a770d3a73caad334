// The signal server, its subscriber and the server and client components.
#include "core/ebSubNotify.h"
#include "core/FailureKit.h"

#include <algorithm>

#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// The wildcard has no letters, so upper-casing leaves it unchanged and a plain comparison finds it
// in stored keys.
constexpr const char* kWildcardKey = "*";
constexpr const char* kDeliveryLocation = "TSignalServer.TriggerEvent";

// The token names one pair of key and subscriber: key "SAVE" and id 42 give "SAVE=42". Registering
// compares tokens to refuse a duplicate, and unregistering compares them to find the one entry to
// remove.
std::string SubscriptionToken(const std::string& upperKey, std::uint64_t subscriberID) {
  return upperKey + "=" + std::to_string(subscriberID);
}

// Writes a delivery failure to the framework log; without a running framework it is dropped.
void LogToFramework(const Exception& error, const std::string& location) {
  LogWithoutRaising([&] {
    TRef<IebLog> log = Framework()->Log();
    if (log) log->SendException(error, location, true);
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSignalServer

TSignalServer::TSignalServer() : FErrorLogger(LogToFramework) {}

TSignalServer::~TSignalServer() = default;

void TSignalServer::GrowBoard(int index) {
  while (FStrings.Count() <= index) FStrings.Add("");
}

std::string TSignalServer::GetString(int index) {
  if (index < 0 || index >= FStrings.Count()) return "";
  return FStrings[index];
}

void TSignalServer::SetString(int index, const std::string& newValue) {
  // A negative index is ignored, since growing the board could not make it valid.
  if (index < 0) return;
  GrowBoard(index);
  FStrings.Put(index, newValue);
}

std::int64_t TSignalServer::GetObjectID(int index) {
  if (index < 0 || index >= FStrings.Count()) return -1;
  // The number sits in the entry's object slot, disguised as a pointer. It points to nothing, so
  // the slot must not be dereferenced or freed, and its range is that of a pointer.
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(FStrings.Objects(index)));
}

void TSignalServer::SetObjectID(int index, std::int64_t value) {
  if (index < 0) return;
  GrowBoard(index);
  FStrings.SetObject(index, reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

void TSignalServer::SetItems(const TStringList& value) {
  FItems.Assign(value);
}

// The numbers stored by SetObjectID go with their strings. Data is only forgotten here; whatever
// it points to stays with its owner.
void TSignalServer::ClearData() {
  FStrings.Clear();
  FItems.Clear();
  FData = nullptr;
}

void TSignalServer::RegisterforKey(const std::string& key, const TRef<ISubScribe>& subscriber) {
  if (!subscriber) return;
  // The entry is complete before the lock is taken, so the lock covers only the duplicate check
  // and the append. It is held by shared pointer because running deliveries share it through their
  // snapshots.
  auto entry = std::make_shared<TSubscription>();
  entry->Key = UpperCase(key);
  entry->SubscriberID = subscriber->SubscriberID();
  entry->Token = SubscriptionToken(entry->Key, entry->SubscriberID);
  entry->Subscriber = subscriber;
  TRef<IInterface> lock = AutoLock(Flock);
  for (const auto& existing : FNotifyList)
    if (existing->Token == entry->Token) return;
  // Appending at the end is what makes deliveries follow subscription order.
  FNotifyList.push_back(std::move(entry));
}

void TSignalServer::UnRegisterforKey(const std::string& key, const TRef<ISubScribe>& subscriber) {
  if (!subscriber) return;
  const std::uint64_t subscriberID = subscriber->SubscriberID();
  // The test uses the key as given; the token built below is used only when a single key is being
  // removed.
  const bool allKeys = key.empty() || key == kWildcardKey;
  const std::string token = SubscriptionToken(UpperCase(key), subscriberID);
  TRef<IInterface> lock = AutoLock(Flock);
  std::erase_if(FNotifyList, [&](const std::shared_ptr<TSubscription>& entry) {
    bool remove = allKeys ? entry->SubscriberID == subscriberID : entry->Token == token;
    // A delivery under way holds the same entry in its snapshot, so erasing it from the list would
    // not be enough to stop the call.
    if (remove) entry->Active = false;
    return remove;
  });
}

// The lock is held during the calls, so other threads wait for the whole delivery. A trigger made
// from inside a Notify runs to its end before the outer delivery goes on.
void TSignalServer::TriggerEvent(const std::string& key, const TRef<ISubScribe>& sender) {
  TRef<IInterface> lock = AutoLock(Flock);
  // A subscriber may change the subscriptions while it is called, so the delivery walks a copy
  // and skips the entries removed meanwhile.
  const std::vector<std::shared_ptr<TSubscription>> snapshot = FNotifyList;
  const bool skipSender = sender && FNoSignalForSender;
  // Without a sender the 0 is never compared, because skipSender is then false.
  const std::uint64_t senderID = sender ? sender->SubscriberID() : 0;
  for (const auto& entry : snapshot) {
    if (!entry->Active) continue;
    // The stored key is upper-cased but the triggered one is not, hence the comparison without
    // regard to case. The subscriber receives the key as the trigger spelled it.
    if (entry->Key != kWildcardKey && !SameText(entry->Key, key)) continue;
    if (skipSender && entry->SubscriberID == senderID) continue;
    try {
      entry->Subscriber->Notify(key, *this);
    } catch (...) {
      PassOnOutOfMemory();
      std::shared_ptr<const Exception> error = CurrentException();
      if (error) LogDeliveryError(*error);
      return;
    }
  }
}

void TSignalServer::SetErrorLogger(TSignalErrorLogger logger) {
  TRef<IInterface> lock = AutoLock(Flock);
  // An empty logger brings back the framework log, so FErrorLogger can always be called without a
  // test.
  FErrorLogger = logger ? std::move(logger) : TSignalErrorLogger(LogToFramework);
}

void TSignalServer::LogDeliveryError(const Exception& error) {
  // A failing log must not turn a logged delivery failure into a raised one.
  LogWithoutRaising([&] { FErrorLogger(error, kDeliveryLocation); });
}

// Returns copies made under the lock, so the caller can walk them while subscriptions change.
std::vector<std::string> TSignalServer::SubscriptionTokens() {
  TRef<IInterface> lock = AutoLock(Flock);
  std::vector<std::string> tokens;
  for (const auto& entry : FNotifyList) tokens.push_back(entry->Token);
  return tokens;
}

// ---------------------------------------------------------------------------------------------
// TSubscriber

TSubscriber::TSubscriber(TSubscriberEvent event) : FEvent(std::move(event)) {
  HALYARD_ASSERT(static_cast<bool>(FEvent), "Subscriber event cannot be nil");
}

TRef<ISubScribe> TSubscriber::CreateForEvent(TSubscriberEvent event) {
  return MakeRef<TSubscriber>(std::move(event));
}

// The event is copied under the mutex and called outside it, so the event may itself call
// RemoveEvent without locking the mutex twice. A call already past the copy still runs after
// RemoveEvent returns.
void TSubscriber::Notify(const std::string& key, ISignalServer& server) {
  TSubscriberEvent event;
  {
    std::lock_guard<std::mutex> guard(FEventLock);
    event = FEvent;
  }
  if (event) event(key, server);
}

void TSubscriber::RemoveEvent() {
  std::lock_guard<std::mutex> guard(FEventLock);
  FEvent = nullptr;
}

std::uint64_t TSubscriber::SubscriberID() {
  // The address is unique only while the object lives. A subscription holds a reference to its
  // subscriber, so the id in a listed entry cannot pass to a new object.
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this));
}

void TSubscriber::Disconnect(ISignalServer& signalServer) {
  signalServer.UnRegisterforKey("", TRef<ISubScribe>(this));
}

// ---------------------------------------------------------------------------------------------
// Components

TSigServer::TSigServer(TComponent* owner)
    : TComponent(owner), FSignalServer(MakeRef<TSignalServer>()) {}

TCustomSigClient::TCustomSigClient(TComponent* owner) : TInterfacedComponent(owner) {
  // The event captures a bare `this`, which does not keep the client alive; this is why the
  // destructor removes the event before anything else.
  FSubScriber = TSubscriber::CreateForEvent(
      [this](const std::string& key, ISignalServer& server) { SignalFired(key, server); });
}

TCustomSigClient::~TCustomSigClient() {
  // Nothing may reach this half-destroyed client any more, whoever still holds the subscriber.
  FSubScriber->RemoveEvent();
  if (FSignalServer) FSignalServer->UnRegisterforKey("", FSubScriber);
  if (FServerComponent) FServerComponent->RemoveFreeNotification(this);
}

void TCustomSigClient::RegisterKey(const std::string& key) {
  // The key is kept even without a server, and SetSignalserver subscribes it later. Registering a
  // key twice keeps two copies here but one subscription on the server.
  const std::string upperKey = UpperCase(key);
  if (FSignalServer) FSignalServer->RegisterforKey(upperKey, FSubScriber);
  FKeylist.Add(upperKey);
}

void TCustomSigClient::UnRegisterKey(const std::string& key) {
  const std::string upperKey = UpperCase(key);
  if (FSignalServer) FSignalServer->UnRegisterforKey(upperKey, FSubScriber);
  // Walking backwards keeps the indexes still to be visited valid after a deletion.
  for (int index = FKeylist.Count() - 1; index >= 0; --index)
    if (FKeylist[index] == upperKey) FKeylist.Delete(index);
}

void TCustomSigClient::TriggerEvent(const std::string& key) {
  HALYARD_ASSERT(FSignalServer != nullptr, "No Server assigned");
  FSignalServer->TriggerEvent(key, FSubScriber);
}

void TCustomSigClient::SetSignalserver(const TRef<ISignalServer>& server) {
  // The old server is left first. Giving the current server again therefore rebuilds the
  // subscriptions from the kept keys, placing them last in its delivery order.
  if (FSignalServer) FSignalServer->UnRegisterforKey("", FSubScriber);
  FSignalServer = server;
  if (!FSignalServer) return;
  for (const std::string& key : FKeylist) FSignalServer->RegisterforKey(key, FSubScriber);
}

void TCustomSigClient::SetServerComponent(TSigServer* component) {
  if (component == FServerComponent) return;
  if (FServerComponent) FServerComponent->RemoveFreeNotification(this);
  FServerComponent = component;
  if (FServerComponent) {
    // The component is held by a bare pointer, so the client asks to be told when it is destroyed;
    // Notification then clears the pointer.
    FServerComponent->FreeNotification(this);
    SetSignalserver(FServerComponent->Getsignalserver());
  } else {
    SetSignalserver(nullptr);
  }
}

void TCustomSigClient::SetKeysofInterest(const TStringList& keys) {
  FKeylist.Assign(keys);
}

void TCustomSigClient::SignalFired(const std::string& key, ISignalServer& server) {
  if (FOnSignalFired) FOnSignalFired(this, key, server);
}

void TCustomSigClient::Notification(TComponent* component, TOperation operation) {
  TInterfacedComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FServerComponent)
    FServerComponent = nullptr;
}

}  // namespace halyard

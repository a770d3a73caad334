// A publish/subscribe signal server: subscribers register for text keys (or "*" for all), and a
// trigger calls every subscriber of the key except the sender. The server also carries a small
// data board through which the sender passes details. Components wrap a server and its clients.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "core/ebPxaSync.h"

namespace halyard {

class ISignalServer;

// A subscriber of a signal server.
class ISubScribe : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B6BD61A3-9778-11D2-8F2D-444553540000}";
  virtual void Notify(const std::string& key, ISignalServer& server) = 0;
  // Forgets the event, so that later notifications do nothing.
  virtual void RemoveEvent() = 0;
  // Identifies the subscriber object, whichever interface it is reached through.
  virtual std::uint64_t SubscriberID() = 0;
};

// The signal server and its data board.
class ISignalServer : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{C9B80720-9867-11D2-8F2D-444553540000}";
  // Empty text outside the board.
  virtual std::string GetString(int index) = 0;
  // Appends empty entries until `index` exists, then sets it.
  virtual void SetString(int index, const std::string& newValue) = 0;
  virtual void* GetData() = 0;
  virtual void SetData(void* value) = 0;
  virtual TStringList& GetItems() = 0;
  // Copies the list's contents.
  virtual void SetItems(const TStringList& value) = 0;
  // Empties the strings and items and clears Data.
  virtual void ClearData() = 0;
  // -1 outside the board.
  virtual std::int64_t GetObjectID(int index) = 0;
  // "*" subscribes to every key. A subscriber holds at most one subscription per key.
  virtual void RegisterforKey(const std::string& key, const TRef<ISubScribe>& subscriber) = 0;
  // Grows the board as SetString does and stores the number with the entry.
  virtual void SetObjectID(int index, std::int64_t value) = 0;
  // Calls the subscribers of `key` and of "*", in subscription order; the sender may be null.
  virtual void TriggerEvent(const std::string& key, const TRef<ISubScribe>& sender) = 0;
  // Removes one key's subscription, or all of the subscriber's when `key` is empty or "*".
  virtual void UnRegisterforKey(const std::string& key, const TRef<ISubScribe>& subscriber) = 0;
};

using TSubscriberEvent = std::function<void(const std::string& key, ISignalServer& server)>;
using TSignalFiredEvent =
    std::function<void(TObject* sender, const std::string& key, ISignalServer& server)>;
// Receives what a subscriber raised during a delivery.
using TSignalErrorLogger = std::function<void(const Exception& error, const std::string& location)>;

// The signal server. Subscription changes and deliveries are serialised by a re-entrant lock, so
// a subscriber may trigger further keys or change subscriptions on the same thread; the data
// board is not locked.
class TSignalServer : public TebInterfacedObject, public virtual ISignalServer {
 public:
  TSignalServer();
  ~TSignalServer() override;

  std::string GetString(int index) override;
  void SetString(int index, const std::string& newValue) override;
  void* GetData() override { return FData; }
  void SetData(void* value) override { FData = value; }
  TStringList& GetItems() override { return FItems; }
  void SetItems(const TStringList& value) override;
  void ClearData() override;
  std::int64_t GetObjectID(int index) override;
  void RegisterforKey(const std::string& key, const TRef<ISubScribe>& subscriber) override;
  void SetObjectID(int index, std::int64_t value) override;
  // Delivers to the subscriptions present when the delivery starts that are still present when
  // their turn comes. A subscriber that raises ends the delivery; the exception is logged and
  // not passed on.
  void TriggerEvent(const std::string& key, const TRef<ISubScribe>& sender) override;
  void UnRegisterforKey(const std::string& key, const TRef<ISubScribe>& subscriber) override;

  // When true (the default) a trigger skips the sender's own subscriptions.
  bool NoSignalForSender() const { return FNoSignalForSender; }
  void SetNoSignalForSender(bool value) { FNoSignalForSender = value; }
  // Where delivery failures go; by default the framework log.
  void SetErrorLogger(TSignalErrorLogger logger);
  // The subscription tokens ("KEY=<subscriber id>"), in subscription order.
  std::vector<std::string> SubscriptionTokens();

 private:
  struct TSubscription {
    std::string Token;  // upper-cased key, "=", subscriber id in decimal
    std::string Key;    // upper-cased key
    std::uint64_t SubscriberID = 0;
    TRef<ISubScribe> Subscriber;
    bool Active = true;  // false once removed, for deliveries already under way
  };

  void GrowBoard(int index);
  void LogDeliveryError(const Exception& error);

  std::vector<std::shared_ptr<TSubscription>> FNotifyList;
  TStringList FStrings;
  TStringList FItems;
  void* FData = nullptr;
  bool FNoSignalForSender = true;
  TPxaCriticalSection Flock;
  TSignalErrorLogger FErrorLogger;
};

// A subscriber that calls an event.
class TSubscriber : public TebInterfacedObject, public virtual ISubScribe {
 public:
  // Asserts "Subscriber event cannot be nil" when the event is empty.
  explicit TSubscriber(TSubscriberEvent event);
  static TRef<ISubScribe> CreateForEvent(TSubscriberEvent event);

  void Notify(const std::string& key, ISignalServer& server) override;
  void RemoveEvent() override;
  std::uint64_t SubscriberID() override;
  // Unsubscribes from every key of the server.
  void Disconnect(ISignalServer& signalServer);

 private:
  std::mutex FEventLock;
  TSubscriberEvent FEvent;
};

// A component that carries a signal server, for clients to point to.
class TSigServer : public TComponent {
 public:
  explicit TSigServer(TComponent* owner = nullptr);
  const TRef<ISignalServer>& Getsignalserver() const { return FSignalServer; }

 private:
  TRef<ISignalServer> FSignalServer;
};

// A component that subscribes to a list of keys on a server and reports their signals through
// SignalFired (and OnSignalFired). Destroy it on the thread that triggers its server.
class TCustomSigClient : public TInterfacedComponent {
 public:
  explicit TCustomSigClient(TComponent* owner = nullptr);
  // Unsubscribes every key from the current server.
  ~TCustomSigClient() override;

  // Upper-cases the key, subscribes it on the current server (if any) and keeps it.
  void RegisterKey(const std::string& key);
  // Upper-cases the key, unsubscribes it on the current server and forgets every copy.
  void UnRegisterKey(const std::string& key);
  // Asserts "No Server assigned"; triggers with this client's subscriber as the sender.
  void TriggerEvent(const std::string& key);

  const TRef<ISignalServer>& Signalserver() const { return FSignalServer; }
  // Moves every kept key from the old server (if any) to the new one (if any).
  void SetSignalserver(const TRef<ISignalServer>& server);
  TSigServer* ServerComponent() const { return FServerComponent; }
  // A component gives its server to SetSignalserver; null detaches the client from its server.
  void SetServerComponent(TSigServer* component);
  const TStringList& KeysofInterest() const { return FKeylist; }
  // Copies the keys without touching the server's subscriptions.
  void SetKeysofInterest(const TStringList& keys);
  const TSignalFiredEvent& OnSignalFired() const { return FOnSignalFired; }
  void SetOnSignalFired(TSignalFiredEvent event) { FOnSignalFired = std::move(event); }
  const TRef<ISubScribe>& SubScriber() const { return FSubScriber; }

 protected:
  // Calls OnSignalFired with this client as the sender.
  virtual void SignalFired(const std::string& key, ISignalServer& server);
  // Forgets a server component that is being destroyed; the server reference stays.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TStringList FKeylist;
  TRef<ISignalServer> FSignalServer;
  TSigServer* FServerComponent = nullptr;
  TRef<ISubScribe> FSubScriber;
  TSignalFiredEvent FOnSignalFired;
};

// The signal client as designers place it.
class TSigClient : public TCustomSigClient {
 public:
  using TCustomSigClient::TCustomSigClient;
};

}  // namespace halyard

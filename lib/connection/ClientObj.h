// The client objects above the transport library that the rest of the program uses: the HL7
// client component, which sends HL7, PIT and administration messages to a named server through
// the connection manager's server objects, and the pool of idle HTTP and MLLP clients by server
// name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

class IHL7Connect;
class TStream;
class TidHL7;
class TwltHTTPClient;

// How the HL7 client reaches its server; stored only.
enum class THL7ConnectionType : std::uint8_t { Indy, Corba, IndySOAP, Telepathic };

// Sends to the server the connection manager knows as ConnectionName ("DEFAULT" unless told
// otherwise). It holds no connection: every call asks the manager for the server object. While
// the HL7 monitor is active, HL7, PIT and administration exchanges are recorded there. Failures
// are logged and raised again through the exception factory; with no connection manager
// installed a call raises EHL7ServerNotAccessible "No connection manager". When the manager
// gives no server object nothing is sent: the sends answer their "Disconnected ..." text, the
// data request writes nothing, OnLAN and ServerAlive are false.
class TebHL7Client : public TComponent {
 public:
  static constexpr const char* kDefaultConnectionName = "DEFAULT";

  explicit TebHL7Client(TComponent* owner = nullptr);

  bool ReadFromConfig() const { return FReadFromConfig; }
  void SetReadFromConfig(bool value) { FReadFromConfig = value; }
  // Always false; writing is ignored.
  bool BlockingRegistration() const { return false; }
  void SetBlockingRegistration(bool) {}
  THL7ConnectionType ConnectionType() const { return FConnectionType; }
  void SetConnectionType(THL7ConnectionType value) { FConnectionType = value; }
  const std::string& ConnectionName() const { return FConnectionName; }
  void SetConnectionName(const std::string& value) { FConnectionName = value; }

  // The server's reply.
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType messageType);
  std::string SendPITMessage(const std::string& inMessage);
  std::string SendAdminMessage(const std::string& queryString, const std::string& inMessage,
                               THL7MessageType messageType);
  // Fills `outStream` with the server's answer for `url` and sets `contentType` (cleared first).
  void GetUnspecifiedData(const std::string& url, TStream& outStream, std::string& contentType,
                          THL7MessageType messageType);
  // The answers of the default server, whatever ConnectionName says.
  bool OnLAN();
  bool ServerAlive();
  // The client keeps no connection: Disconnect does nothing and Connected is always false.
  void Disconnect() {}
  bool Connected() const { return false; }

 private:
  // Records the request while the monitor is active (`request` gives the token), sends with
  // `send` through the server object of ConnectionName and records the reply; a failure goes
  // to HandleException and the monitor gets no response.
  std::string Exchange(std::string result, const std::function<std::intptr_t()>& request,
                       const std::function<std::string(IHL7Connect&)>& send);
  // The server object of `name`, or null when the manager gives none.
  TRef<IHL7Connect> ServerObject(const std::string& name);
  // Logs `e` and raises it again through the exception factory.
  [[noreturn]] void HandleException(const std::exception& e);

  THL7ConnectionType FConnectionType = THL7ConnectionType::Indy;
  bool FReadFromConfig = true;
  std::string FConnectionName = kDefaultConnectionName;
};

// An object outside the pool's client classes that registers with AddToActiveList so that
// DisconnectAll breaks it off too (the WinInet transport's HTTP object).
class TActiveConnection : public TObject {
 public:
  // Breaks the connection off; called from the thread that runs DisconnectAll.
  virtual void Disconnect() = 0;
};

// Idle HTTP and MLLP clients kept for reuse by server name (compared in ASCII upper case). A
// caller takes a client with Pop or LLP_Pop, sets it up and connects it when it is not
// connected, uses it and gives it back with Push; the pool then owns it again.
class ISocketPool : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F5D66FEB-1A78-41E5-8056-1C419DA3511D}";
  // The most idle clients kept per name.
  virtual std::int32_t CacheSize() = 0;
  virtual void SetCacheSize(std::int32_t value) = 0;
  // DisconnectAll, then destroys every idle client, under one hold of the lock: no connection
  // to an old address is reused after the server definitions change.
  virtual void UpdateServers() = 0;
  // Breaks off every handed-out client; they stay handed out and their users push them back.
  virtual void DisconnectAll() = 0;
  // How many clients are handed out (or registered with AddToActiveList).
  virtual std::int32_t ActiveCount() = 0;
  // The newest idle HTTP client of the name, or a new one with nothing set.
  virtual TwltHTTPClient* Pop(const std::string& serverName) = 0;
  // Takes a client back: see TSocketPool::Push.
  virtual void Push(const std::string& serverName, TObject* client) = 0;
  // The newest idle MLLP client of the name, or a new one in the client role.
  virtual TidHL7* LLP_Pop(const std::string& serverName) = 0;
  virtual void AddToActiveList(TObject* client) = 0;
  // Removes the first occurrence, if any.
  virtual void RemoveFromActiveList(TObject* client) = 0;
};

class TSocketPool : public TebInterfacedObject, public virtual ISocketPool {
 public:
  static constexpr std::int32_t kProcessCacheSize = 4;

  // Raises EAssertionFailed "Must have at least one item" for a cache size below 1.
  explicit TSocketPool(std::int32_t cacheSize);
  // Breaks off the handed-out clients (never destroys them) and destroys the idle ones.
  ~TSocketPool() override;

  std::int32_t CacheSize() override;
  // Not checked here; Push refuses to work with a size below 1.
  void SetCacheSize(std::int32_t value) override;
  void UpdateServers() override;
  // Shuts the socket of every handed-out client down from this thread (an HTTP client's
  // AbortSession, an MLLP client's AbortExchange, a registered object's Disconnect), so a read
  // or write blocked on it fails; the users close and push them. A failure is logged: a closed
  // socket (EIdClosedSocket) and the walk goes on, any other and the walk stops.
  void DisconnectAll() override;
  std::int32_t ActiveCount() override;
  TwltHTTPClient* Pop(const std::string& serverName) override;
  // Leaves the active list; an HTTP client that DisconnectAll broke off is disconnected here.
  // Unknown name: the client is destroyed. An MLLP client whose last
  // exchange did not complete is disconnected and destroyed (a late reply must never be read
  // as the next request's). Otherwise a connected client is kept, pushing out the oldest idle
  // one when the name holds CacheSize; a disconnected one is kept while there is room and
  // destroyed otherwise. A client of another class raises Exception "Unknown Connection Object"
  // and is not destroyed.
  void Push(const std::string& serverName, TObject* client) override;
  TidHL7* LLP_Pop(const std::string& serverName) override;
  void AddToActiveList(TObject* client) override;
  void RemoveFromActiveList(TObject* client) override;

 private:
  using TIdleClients = std::vector<TObject*>;  // oldest first

  // The newest idle client of class T of the name, or a new one; recorded as handed out.
  template <class T>
  T* TakeOut(const std::string& serverName);
  void DisconnectAllLocked();
  void FreePooledObjects();

  std::recursive_mutex FLock;  // everything below
  std::map<std::string, TIdleClients> FPooledList;
  std::int32_t FCacheSize;
  std::vector<TObject*> FActiveList;  // in the order added; duplicates possible
  // Handed-out clients whose sockets DisconnectAll shut down: Push closes them on the user's
  // thread, so they come back disconnected, never with a dead socket that reads as connected.
  std::set<TObject*> FBrokenOff;
};

// The process's pool, made on first use with a cache size of 4; it lives to the end of the
// process.
TRef<ISocketPool> GetSocketPool();

}  // namespace halyard

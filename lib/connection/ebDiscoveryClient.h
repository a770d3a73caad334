// Finding the messaging servers of the local network: one UDP request to the limited broadcast
// address and to the directed broadcast address of every local interface, and the answers that
// come back within two seconds.
//
// An answer proves nothing: anyone on the network can send one. Every server found reports
// Verified() false. Callers show the servers found to the user; they never store one as a
// clear-text server definition, nor send to one, without the user's confirmation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

// The port messaging servers listen on for discovery requests.
inline constexpr int kDiscoveryPort = 21734;
// The window in which answers are read, and the largest answer read.
inline constexpr int kDiscoveryWindowMs = 2000;
inline constexpr int kDiscoveryBufferSize = 16384;
inline constexpr const char* kDiscoveryKeyNotConfigured = "Discovery key not configured";

// One server that answered.
class IServerDiscovery : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A248BE54-735E-46A8-89EB-D50E1D240AD8}";
  virtual std::string Payload() = 0;
  virtual std::string ServerIP() = 0;
  virtual int ServerPort() = 0;
  virtual bool UnicodeAware() = 0;
  virtual void SetPayload(const std::string& value) = 0;
  virtual void SetServerIP(const std::string& value) = 0;
  virtual void SetServerPort(int value) = 0;
  virtual void SetUnicodeAware(bool value) = 0;
  // Always false for a server found by discovery: its answer is not authenticated.
  virtual bool Verified() = 0;
};

class TServerDiscovery : public TebInterfacedObject, public virtual IServerDiscovery {
 public:
  TServerDiscovery(std::string serverIP, int serverPort, std::string payload);
  std::string Payload() override { return FPayload; }
  std::string ServerIP() override { return FServerIP; }
  int ServerPort() override { return FServerPort; }
  bool UnicodeAware() override { return FUnicodeAware; }
  void SetPayload(const std::string& value) override { FPayload = value; }
  void SetServerIP(const std::string& value) override { FServerIP = value; }
  void SetServerPort(int value) override { FServerPort = value; }
  void SetUnicodeAware(bool value) override { FUnicodeAware = value; }
  bool Verified() override { return false; }

 private:
  std::string FServerIP;
  int FServerPort = 0;
  std::string FPayload;
  bool FUnicodeAware = false;
};

using TServerDiscoveryList = std::vector<TRef<IServerDiscovery>>;

class IebDiscoveryClient : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6F9081E0-2C19-4F53-B9A1-CED43EB124DF}";
  // Appends the servers found, in the order their first answers came.
  virtual void FindServers(TServerDiscoveryList& servers) = 0;
  virtual std::string DiscoveryKey() = 0;
  virtual int DiscoveryPort() = 0;
  virtual void SetDiscoveryKey(const std::string& value) = 0;
  virtual void SetDiscoveryPort(int value) = 0;
};

// The addresses a request goes to.
using TDiscoveryTargets = std::function<std::vector<std::string>()>;
// "255.255.255.255", then the directed broadcast address of every row of the machine's IP
// address table (the loopback row too; an address may come twice). A table that cannot be read
// raises.
std::vector<std::string> DefaultDiscoveryTargets();

// What an answer "<address>:<port> <payload>" names. An address "0.0.0.0" becomes the sender's
// address; a port that is missing, no integer or 0 becomes the sender's port.
struct TDiscoveryAnswer {
  std::string Address;
  int Port = 0;
  std::string Payload;
};
TDiscoveryAnswer ReadDiscoveryAnswer(const std::string& answer, const std::string& senderIP,
                                     int senderPort);

class TebDiscoveryClient : public TebInterfacedObject, public virtual IebDiscoveryClient {
 public:
  TebDiscoveryClient(int discoveryPort, std::string discoveryKey);

  // Sends one request to every target, then reads answers for kDiscoveryWindowMs. Send and
  // receive failures are logged at level 2 and do not stop the search. With an empty key nothing
  // is sent and EHL7Exception "Discovery key not configured" is raised.
  void FindServers(TServerDiscoveryList& servers) override;
  std::string DiscoveryKey() override { return FDiscoveryKey; }
  int DiscoveryPort() override { return FDiscoveryPort; }
  void SetDiscoveryKey(const std::string& value) override { FDiscoveryKey = value; }
  void SetDiscoveryPort(int value) override { FDiscoveryPort = value; }

  // Replaces DefaultDiscoveryTargets.
  void SetTargets(TDiscoveryTargets targets) { FTargets = std::move(targets); }

  // The request: the upper-case MD5 of the current time as a day number ("challenge"), a space,
  // and the upper-case MD5 of the challenge followed by the key: 65 characters. The key itself
  // never travels.
  virtual std::string BuildKey();

 private:
  int FDiscoveryPort;
  std::string FDiscoveryKey;
  TDiscoveryTargets FTargets;
};

// The discovery key configured for this installation (section "DISCOVERY", key "DISCOVERY_KEY" of
// the global store; a secret setting with no built-in value).
std::string ConfiguredDiscoveryKey();

}  // namespace halyard

// Finding the image server: a UDP search through the discovery client, the user's choice among
// the servers that answered (or the address typed by hand when none did), and the server last
// chosen, taken again without asking.
//
// An answer proves nothing: anyone on the network can send one. A server is taken without asking
// only when it is the remembered one (same address and port) or runs on this machine; any other,
// even alone, is shown to the user with its name and address first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/ebDiscoveryClient.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

enum TebImageServerDiscovererConnectType { ctDefault, ctReset, ctChoose };

// One row of the server chooser.
struct TImageServerChoice {
  std::string Name;
  std::string IP;  // "--" when the name is the address itself
  std::string Port;
};

// What the discoverer asks of the user; the dialogs library installs the windows.
class IImageServerDiscoveryPrompts {
 public:
  virtual ~IImageServerDiscoveryPrompts() = default;
  // The chooser over `rows` with "Remember this setting?" showing `remember`: the chosen row
  // (-1 for none) and the box's state after OK, nothing when closed without OK.
  virtual std::optional<int> ChooseServer(const std::vector<TImageServerChoice>& rows,
                                          bool& remember) = 0;
  // The host dialog with `host` and the port (when 0 or more): the address and port entered
  // after OK, nothing on Cancel.
  virtual std::optional<std::pair<std::string, int>> AskForHost(const std::string& host,
                                                                int port) = 0;
};

class IImageServerDiscoverer : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A8D7B6BB-A0E2-45F0-A00D-DB6223A624F3}";
  virtual std::string Host() = 0;
  // Searches when needed and sets Host, Port and the remembered server; true when a server is
  // known afterwards. An unset discovery key raises "Discovery key not configured".
  virtual bool Execute(int port, TebImageServerDiscovererConnectType connectType) = 0;
  virtual int Port() = 0;
  virtual std::string RememberedHost() = 0;
  virtual bool RememberChoice() = 0;
  virtual int RememberedPort() = 0;
  virtual TRef<IServerDiscovery> Server() = 0;
  // ServerName " (" Host ":" Port ")".
  virtual std::string ServerDetails() = 0;
  // The server's own name (its "serverid" answer, or its address).
  virtual std::string ServerName() = 0;
  // "http://" Host ":" Port.
  virtual std::string URL() = 0;
  virtual void SetHost(const std::string& value) = 0;
  virtual void SetPort(int value) = 0;
  virtual void SetRememberedHost(const std::string& value) = 0;
  virtual void SetRememberChoice(bool value) = 0;
  virtual void SetRememberedPort(int value) = 0;
  virtual void SetServer(const TRef<IServerDiscovery>& value) = 0;
  // `entries` are "address:port" texts; the position of the one the user chose (the first when
  // the chooser closes without OK, -1 when OK with no row).
  virtual int UserSelectServer(const std::vector<std::string>& entries) = 0;
};

class TebImageServerDiscoverer : public TebInterfacedObject, public virtual IImageServerDiscoverer {
 public:
  // The discovery client for a search on `port` with `key`.
  using TClientFactory = std::function<TRef<IebDiscoveryClient>(int port, const std::string& key)>;
  // The name a server at `host`:`port` gives itself.
  using TNameRequest = std::function<std::string(const std::string& host, const std::string& port)>;
  // Whether an address belongs to this machine.
  using TLocalAddressTest = std::function<bool(const std::string& address)>;

  TebImageServerDiscoverer();

  std::string Host() override { return FHost; }
  bool Execute(int port, TebImageServerDiscovererConnectType connectType) override;
  int Port() override { return FPort; }
  std::string RememberedHost() override { return FRememberedHost; }
  bool RememberChoice() override { return FRememberChoice; }
  int RememberedPort() override { return FRememberedPort; }
  TRef<IServerDiscovery> Server() override { return FServer; }
  std::string ServerDetails() override;
  std::string ServerName() override;
  std::string URL() override;
  void SetHost(const std::string& value) override { FHost = value; }
  void SetPort(int value) override { FPort = value; }
  void SetRememberedHost(const std::string& value) override { FRememberedHost = value; }
  void SetRememberChoice(bool value) override { FRememberChoice = value; }
  void SetRememberedPort(int value) override { FRememberedPort = value; }
  void SetServer(const TRef<IServerDiscovery>& value) override { FServer = value; }
  int UserSelectServer(const std::vector<std::string>& entries) override;

  // Seams; null restores the installation's own (the configured key, broadcasts, "serverid"
  // over HTTP, the machine's address table).
  void SetClientFactory(TClientFactory factory) { FClientFactory = std::move(factory); }
  void SetNameRequest(TNameRequest request) { FNameRequest = std::move(request); }
  void SetLocalAddressTest(TLocalAddressTest test) { FLocalAddressTest = std::move(test); }
  void SetDiscoveryKey(std::string key) { FDiscoveryKey = std::move(key); }

 private:
  struct TEntry {
    std::string Text;  // "address:port"
    std::size_t Answer = 0;
  };
  // The entry taken, -1 for none.
  int ChooseEntry(const std::vector<TEntry>& entries, TebImageServerDiscovererConnectType type);
  void AskForHost();
  std::string RequestName(const std::string& host, const std::string& port);
  bool IsLocal(const std::string& address);

  std::string FHost;
  int FPort = 0;
  std::string FRememberedHost;
  bool FRememberChoice = false;
  int FRememberedPort = -1;
  TRef<IServerDiscovery> FServer;
  TServerDiscoveryList FAnswers;
  TClientFactory FClientFactory;
  TNameRequest FNameRequest;
  TLocalAddressTest FLocalAddressTest;
  std::optional<std::string> FDiscoveryKey;
};

// The process's discoverer, made on first use.
TRef<IImageServerDiscoverer> ImageServerDiscoverer();
// Installs the windows the discoverer asks through (null: none, so nothing is asked: no choice
// is made and no host entered).
void SetImageServerDiscoveryPrompts(std::unique_ptr<IImageServerDiscoveryPrompts> prompts);
IImageServerDiscoveryPrompts* ImageServerDiscoveryPrompts();

// True for the loopback addresses and the addresses of this machine's interfaces.
bool IsThisMachinesAddress(const std::string& address);

// Whether the image client talks TLS to the server ("IMAGECLIENT" "UseHTTPS").
bool ImageClientUsesHTTPS();

}  // namespace halyard

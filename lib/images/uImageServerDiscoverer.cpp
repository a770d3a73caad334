// The image-server discoverer: search, choice, manual entry and the remembered server.
#include "images/uImageServerDiscoverer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <mutex>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ImageServerConfig.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "images/ImageServerClient.h"
#include "snmp/ebInetMib1.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Finds the image server to use. Execute collects the answers of a discovery client, reduces them
// to sorted "address:port" entries and lets ChooseEntry pick one by the remembered server, by a
// local address or by asking the user; an index outside the entries leads to AskForHost. Either
// way the result lands in FHost and FPort, from which ServerName, ServerDetails and URL are built,
// so they are meaningful only after Execute has found a host. The discoverer and the prompts are
// shared by the process, each behind its own lock.
std::mutex gDiscovererLock;
TRef<IImageServerDiscoverer> gDiscoverer;
std::mutex gPromptsLock;
std::unique_ptr<IImageServerDiscoveryPrompts> gPrompts;

// Splits at the last colon, so an address that contains colons itself stays whole: "server:9000"
// gives "server" here and "9000" from EntryPort. Without a colon the whole text is the address and
// the port is empty.
std::string EntryAddress(const std::string& entry) {
  return entry.substr(0, entry.rfind(':'));
}
std::string EntryPort(const std::string& entry) {
  const std::size_t colon = entry.rfind(':');
  return colon == std::string::npos ? std::string() : entry.substr(colon + 1);
}

}  // namespace

TebImageServerDiscoverer::TebImageServerDiscoverer() = default;

bool TebImageServerDiscoverer::Execute(int port, TebImageServerDiscovererConnectType connectType) {
  // A server already chosen from answers serves later default calls without a new search; the
  // other connect types search again.
  if (!(FServer && connectType == ctDefault)) {
    FHost.clear();
    const std::string key =
        FDiscoveryKey ? *FDiscoveryKey : FrameworkConfig()->ImageClientConfig()->GetDiscoveryKey();
    TRef<IebDiscoveryClient> client =
        FClientFactory ? FClientFactory(port, key)
                       : TRef<IebDiscoveryClient>(MakeRef<TebDiscoveryClient>(port, key));
    FAnswers.clear();
    client->FindServers(FAnswers);
    std::vector<TEntry> entries;
    for (std::size_t index = 0; index < FAnswers.size(); ++index) {
      const std::string text =
          FAnswers[index]->ServerIP() + ":" + std::to_string(FAnswers[index]->ServerPort());
      // A server that answers more than once is listed once, with its first answer.
      const bool known = std::any_of(entries.begin(), entries.end(),
                                     [&](const TEntry& entry) { return entry.Text == text; });
      if (!known) entries.push_back({text, index});
    }
    // The order is that of the text, not of numbers: on one host, port 10000 comes before port
    // 9000. Each entry carries the index of its answer, so sorting does not separate the two.
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return CompareText(a.Text, b.Text) < 0; });
    const int chosen = ChooseEntry(entries, connectType);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= entries.size()) {
      AskForHost();
    } else {
      FServer = FAnswers[entries[static_cast<std::size_t>(chosen)].Answer];
      FHost = FServer->ServerIP();
      FPort = FServer->ServerPort();
      FRememberedHost = FHost;
      FRememberedPort = FPort;
    }
  }
  return FServer || !FHost.empty();
}

int TebImageServerDiscoverer::ChooseEntry(const std::vector<TEntry>& entries,
                                          TebImageServerDiscovererConnectType type) {
  // Leads Execute to manual entry, and guards the entries[0] below.
  if (entries.empty()) return -1;
  std::vector<std::string> texts;
  for (const TEntry& entry : entries) texts.push_back(entry.Text);
  // A remembered server that answers again is taken without asking, wherever it is. If it did not
  // answer, the user chooses, even when there is only one entry.
  if (FRememberChoice && type != ctChoose) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
      const TRef<IServerDiscovery>& answer = FAnswers[entries[index].Answer];
      if (answer->ServerIP() == FRememberedHost && answer->ServerPort() == FRememberedPort)
        return static_cast<int>(index);
    }
    return UserSelectServer(texts);
  }
  // A single answer is taken without asking only from this machine: from anywhere else it is
  // unproven, and the user sees who it claims to be first.
  if (entries.size() > 1 || type == ctChoose || !IsLocal(FAnswers[entries[0].Answer]->ServerIP()))
    return UserSelectServer(texts);
  return 0;
}

// The rows keep the order of the entries, so the index the prompt returns is also an index into
// the caller's list.
int TebImageServerDiscoverer::UserSelectServer(const std::vector<std::string>& entries) {
  std::vector<TImageServerChoice> rows;
  for (const std::string& entry : entries) {
    TImageServerChoice row;
    const std::string address = EntryAddress(entry);
    row.Port = EntryPort(entry);
    row.Name = RequestName(address, row.Port);
    // When the name is just the address again, the address column shows "--" instead of repeating
    // it.
    row.IP = address != row.Name ? address : "--";
    rows.push_back(std::move(row));
  }
  IImageServerDiscoveryPrompts* prompts = ImageServerDiscoveryPrompts();
  // With nobody to ask, no unproven server is taken.
  if (!prompts) return -1;
  bool remember = FRememberChoice;
  const std::optional<int> chosen = prompts->ChooseServer(rows, remember);
  if (!chosen) return 0;
  // Taken over only together with a choice; closing the prompt without one leaves the setting as
  // it was.
  FRememberChoice = remember;
  return *chosen;
}

void TebImageServerDiscoverer::AskForHost() {
  IImageServerDiscoveryPrompts* prompts = ImageServerDiscoveryPrompts();
  if (!prompts) return;
  const std::optional<std::pair<std::string, int>> entered =
      prompts->AskForHost(FRememberedHost, FRememberedPort);
  // Without an entry FHost stays empty, as Execute cleared it, and the remembered host and port
  // are kept for the next prompt.
  if (!entered) return;
  // Only host and port are set here, not FServer. When no server was chosen from answers before,
  // the next default Execute therefore searches again.
  FHost = RemoveSpaces(entered->first);
  FRememberedHost = FHost;
  FPort = entered->second;
  FRememberedPort = FPort;
}

std::string TebImageServerDiscoverer::RequestName(const std::string& host,
                                                  const std::string& port) {
  if (FNameRequest) return FNameRequest(host, port);
  return RequestImageServerName(host, port, ImageClientUsesHTTPS());
}

bool TebImageServerDiscoverer::IsLocal(const std::string& address) {
  return FLocalAddressTest ? FLocalAddressTest(address) : IsThisMachinesAddress(address);
}

std::string TebImageServerDiscoverer::ServerName() {
  return RequestName(FHost, std::to_string(FPort));
}

std::string TebImageServerDiscoverer::ServerDetails() {
  return ServerName() + " (" + FHost + ":" + std::to_string(FPort) + ")";
}

std::string TebImageServerDiscoverer::URL() {
  return "http://" + FHost + ":" + std::to_string(FPort);
}

TRef<IImageServerDiscoverer> ImageServerDiscoverer() {
  std::lock_guard<std::mutex> guard(gDiscovererLock);
  if (!gDiscoverer) gDiscoverer = MakeRef<TebImageServerDiscoverer>();
  return gDiscoverer;
}

void SetImageServerDiscoveryPrompts(std::unique_ptr<IImageServerDiscoveryPrompts> prompts) {
  std::lock_guard<std::mutex> guard(gPromptsLock);
  gPrompts = std::move(prompts);
}

// The lock covers only reading the pointer. gPrompts keeps ownership, so the pointer is valid
// until other prompts are installed, which must not happen while a prompt is in use.
IImageServerDiscoveryPrompts* ImageServerDiscoveryPrompts() {
  std::lock_guard<std::mutex> guard(gPromptsLock);
  return gPrompts.get();
}

bool IsThisMachinesAddress(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    // The top byte decides, so the whole 127 block counts as this machine and not just its first
    // address. Other IPv4 addresses go on to the address table.
    if ((ntohl(v4.s_addr) >> 24) == 127) return true;
  } else {
    in6_addr v6{};
    // For IPv6 only the loopback address counts as local; the machine's other IPv6 addresses do
    // not, and a single answer from one is put to the user. Text that is no numeric address, such
    // as a host name, is not looked up and gives false.
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
  }
  try {
    TIpAddrTable table;
    for (int index = 0; index < table.Count(); ++index) {
      // Selects the row that IpAddrEntry reads next.
      table.SetIndex(index);
      if (table.IpAddrEntry().ipAdEntAddr == address) return true;
    }
  } catch (const Exception&) {
    // An unreadable address table proves nothing local.
  }
  return false;
}

bool ImageClientUsesHTTPS() {
  return FrameworkConfig()->ImageClientConfig()->GetUseHTTPS();
}

}  // namespace halyard

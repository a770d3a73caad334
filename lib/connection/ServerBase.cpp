// Stored server definitions and the LAN check.
#include "connection/ServerBase.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "connection/StorageBrackets.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "util/ConfigList.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kHostNameKey = "HOSTNAME";
constexpr const char* kPortKey = "PORT";
constexpr const char* kPathKey = "PATH";
constexpr const char* kEncryptionKey = "ENCRYPTION";
constexpr const char* kKeyKey = "KEY";
constexpr const char* kSigningKeyKey = "SIGNING_KEY";
constexpr const char* kServerActiveKey = "ACTIVE";
constexpr const char* kDiscoveredKey = "DISCOVERED";
constexpr const char* kUnicodeAwareKey = "UNICODE_AWARE";
constexpr const char* kDetectUnicodeAwareKey = "DETECT_UNICODE_AWARE";
constexpr const char* kForcedEncodingKey = "FORCED_ENCODING";
constexpr const char* kNotAvailable = "%s Encryption not available";

// ---------------------------------------------------------------------------------------------
// Host resolution

std::vector<std::string> SystemResolve(const std::string& host) {
  std::vector<std::string> addresses;
  // c_str() ends at the first NUL, so a name with one inside would be looked up as its shorter
  // front part. Such a name counts as unresolved instead.
  if (host.empty() || host.find('\0') != std::string::npos) return addresses;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo may list the same address once per type (stream, datagram,
  // raw).
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return addresses;
  // Frees the list on every way out, also when adding to the vector throws.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(list, &::freeaddrinfo);
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    // The same address can still come back more than once; the first one keeps its place in the
    // order.
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
      addresses.emplace_back(text);
  }
  return addresses;
}

struct TResolverSlot {
  std::mutex Lock;
  THostResolver Resolver;
};

// A function-local static is built on first use, under the language's own thread-safe
// initialization, so the resolver can be set or read while other static objects are still being
// constructed.
TResolverSlot& ResolverSlot() {
  static TResolverSlot slot;
  return slot;
}

// The value names of TEncryptionType as definitions store them, in any letter case.
TEncryptionType EncryptionTypeFromValueName(const std::string& text) {
  // Text that matches no type raises instead of falling back to etNone, so a misspelled entry
  // cannot turn encipherment off unnoticed.
  for (TEncryptionType kind : {etNone, etPKI, etGNUPG, etUnknown, etPKICA})
    if (SameText(text, EncryptionTypeValueName(kind))) return kind;
  throw EHL7EncryptionError(kNotAvailable, {text});
}

}  // namespace

void SetHostResolver(THostResolver resolver) {
  std::lock_guard<std::mutex> guard(ResolverSlot().Lock);
  ResolverSlot().Resolver = std::move(resolver);
}

std::vector<std::string> ResolveHostIPv4(const std::string& host) {
  THostResolver resolver;
  {
    // The resolver is copied under the lock and run outside it: a slow lookup does not hold up
    // other threads, and a resolver replaced meanwhile stays alive until this call ends.
    std::lock_guard<std::mutex> guard(ResolverSlot().Lock);
    resolver = ResolverSlot().Resolver;
  }
  return resolver ? resolver(host) : SystemResolve(host);
}

// ---------------------------------------------------------------------------------------------
// LAN prefixes

bool IsNumericLANPrefix(std::string_view entry) {
  return !entry.empty() && std::all_of(entry.begin(), entry.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || ch == '.';
  });
}

// With a log, "192.168.1.;lan,10." gives the prefixes "192.168.1." and "10." and one log line for
// "lan". Without a log the entry is dropped silently.
std::vector<std::string> LANPrefixes(const std::string& text, IebLog* log) {
  TConfigList entries;
  entries.ReadLine(text, kLANPrefixSeparators);
  std::vector<std::string> prefixes;
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string& entry = entries[i];
    if (IsNumericLANPrefix(entry))
      prefixes.push_back(entry);
    else if (!entry.empty() && log)
      log->SendString(llError, Format(kLANPrefixDropped, {entry}), std::string());
  }
  return prefixes;
}

bool HostIsOnLAN(const std::string& host, const std::vector<std::string>& prefixes) {
  // Without prefixes nothing can match, so the name lookup is spared.
  if (prefixes.empty()) return false;
  const std::vector<std::string> addresses = ResolveHostIPv4(host);
  // all_of is true for an empty range, so without this test a host that does not resolve would
  // count as being on the LAN.
  if (addresses.empty()) return false;
  // One address outside the prefixes is enough to refuse the host, since a connection could go to
  // any of them.
  return std::all_of(addresses.begin(), addresses.end(), [&](const std::string& address) {
    return AddressHasLANPrefix(address, prefixes);
  });
}

bool AddressHasLANPrefix(const std::string& address, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
    return address.compare(0, prefix.size(), prefix) == 0;
  });
}

// Exact, case-sensitive names. The empty text LoadConfig passes for an absent key falls through to
// no forced encoding.
std::optional<TTextEncoding> EncodingFactory(const std::string& name) {
  if (name == "UTF-8") return teUTF8;
  if (name == "8859/1") return teLatin1;
  if (name == "Windows-1252") return teWindows1252;
  if (name == "ASCII") return teASCII;
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// TServerBase

TServerBase::TServerBase(std::string serverName, TRef<IFramework> framework)
    : FFramework(framework ? std::move(framework) : Framework()),
      FServerName(std::move(serverName)) {}

std::string TServerBase::RegistryKeyFor(const std::string& serverName) {
  return kServersSection + serverName;
}

// ---------------------------------------------------------------------------------------------
// TCommonServer

TCommonServer::TCommonServer(std::string serverName, TRef<IFramework> framework)
    : TServerBase(std::move(serverName), std::move(framework)),
      FEncryption(GetEncryptionManager()->GetEncryptionEngine(etNone)) {
  // A single server is its own only ORU server. The name is taken here once; SetServerName does
  // not touch the list. A nameless object leaves it empty.
  if (!FServerName.empty()) FORUServers.Add(FServerName);
}

TCommonServer::~TCommonServer() = default;

void TCommonServer::Load() {
  if (FServerName.empty()) return;
  // The bracket lives until the function returns, so it spans the whole of LoadConfig, including
  // what an overriding kind reads after the common keys.
  TStorageReadBracket bracket(FFramework);
  LoadConfig(*FFramework->SharedStorage());
}

void TCommonServer::Save() {
  TStorageWriteBracket bracket(FFramework);
  TRef<IebSharedStorage> shared = FFramework->SharedStorage();
  SaveConfig(*shared);
  // Comes after SaveConfig, so the flush includes the keys that a derived kind adds, and runs
  // while the write bracket is still open.
  shared->UpdateFile();
}

// Only the stored section goes; this object keeps its values, and a later Save would write the
// definition again.
bool TCommonServer::Delete() {
  return DeleteServer(FServerName, FFramework);
}

bool TCommonServer::DeleteServer(const std::string& serverName, TRef<IFramework> framework) {
  // Callable without a server object, so the fallback to the process framework that the
  // constructor makes is repeated here.
  if (!framework) framework = Framework();
  TRef<IebSharedStorage> shared = framework->SharedStorage();
  const std::string section = RegistryKeyFor(serverName);
  if (!shared->SectionExists(section)) return false;
  shared->EraseSection(section);
  return true;
}

// Each key has a default, so a sparse section still loads: port 0, no encipherment, active, not
// Unicode-aware but with detection on. The fields are assigned in turn, so an unknown encryption
// name raises with host, port and path already replaced and the previous engine still in place.
void TCommonServer::LoadConfig(IebStorage& store) {
  const std::string section = RegistryKey();
  FHost = store.ReadString(section, kHostNameKey, "");
  FPort = store.ReadInteger(section, kPortKey, 0);
  FPath = store.ReadString(section, kPathKey, "");
  const std::string encryption = store.ReadString(section, kEncryptionKey, "etNone");
  FEncryption =
      GetEncryptionManager()->GetEncryptionEngine(EncryptionTypeFromValueName(encryption));
  FServerEncryptionKey = store.ReadString(section, kKeyKey, "");
  FSigningEncryptionKey = store.ReadString(section, kSigningKeyKey, "");
  FActive = store.ReadBool(section, kServerActiveKey, true);
  FDiscovered = store.ReadBool(section, kDiscoveredKey, false);
  FUnicodeAware = store.ReadBool(section, kUnicodeAwareKey, false);
  FDetectUnicodeAware = store.ReadBool(section, kDetectUnicodeAwareKey, true);
  FForcedEncoding = EncodingFactory(store.ReadString(section, kForcedEncodingKey, ""));
}

void TCommonServer::SaveConfig(IebStorage& store) {
  // "FORCED_ENCODING" is set by hand only and never written back.
  const std::string section = RegistryKey();
  store.WriteString(section, kHostNameKey, FHost);
  store.WriteString(section, kPathKey, FPath);
  store.WriteInteger(section, kPortKey, FPort);
  // Stored by value name, the same text EncryptionTypeFromValueName compares against when the
  // definition is loaded again.
  store.WriteString(section, kEncryptionKey, EncryptionTypeValueName(GetEncryptionType()));
  store.WriteString(section, kKeyKey, FServerEncryptionKey);
  store.WriteString(section, kSigningKeyKey, FSigningEncryptionKey);
  store.WriteBool(section, kServerActiveKey, FActive);
  // Written from the object's actual class, so the stored kind follows the object that saves it.
  // LoadConfig does not read this key, as the object already has its kind by then.
  store.WriteString(section, kClassNameKey, ClassName());
  store.WriteBool(section, kDiscoveredKey, FDiscovered);
  store.WriteBool(section, kUnicodeAwareKey, FUnicodeAware);
  store.WriteBool(section, kDetectUnicodeAwareKey, FDetectUnicodeAware);
}

std::string TCommonServer::SendPITMessage(const std::string& inMessage) {
  TStringStream request(inMessage);
  TStringStream reply;
  // Goes to the stream form of the actual server kind; whatever that raises, such as the refusal
  // of the MLLP kinds, passes through to the caller.
  SendPITMessage(request, reply);
  // Writing the reply leaves the position behind its last byte, and reading from there would find
  // nothing.
  reply.SetPosition(0);
  return reply.ReadString(reply.Size());
}

// The address test runs on the first call and its answer is kept, so host and LAN mask must be set
// before then. An empty mask gives No without a lookup.
bool TCommonServer::OnLAN() {
  if (FOnLAN == TLANCheck::Undefined) {
    // Set before the lookup: should that raise, the cached answer stays No and later calls return
    // false without trying again.
    FOnLAN = TLANCheck::No;
    if (HostIsOnLAN(FHost, LANPrefixes(FLocalLANMask))) FOnLAN = TLANCheck::Yes;
  }
  // The encryption type is not cached, so a change through SetEncryptionType counts from the next
  // call. A server inside the prefixes that enciphers still answers false.
  return FOnLAN == TLANCheck::Yes && GetEncryptionType() == etNone;
}

void TCommonServer::AllServers(TStringList& list) {
  // Adds to what the caller's list already holds; nothing is cleared first.
  list.Add(FServerName);
}

bool TCommonServer::GetDiscoverLANAddress() {
  throw Exception(kSingleServerDiscoverLAN);
}

TEncryptionType TCommonServer::GetEncryptionType() {
  // Asks the engine itself, as no separate type field is kept that could disagree with it. The
  // constructor installs an etNone engine, so this works before any definition is loaded.
  return FEncryption->EncryptionType();
}

void TCommonServer::SetEncryptionType(TEncryptionType value) {
  // Checks the engine about to be replaced, which the constructor should have set; the new one is
  // not checked here.
  HALYARD_ASSERT(FEncryption, "TCommonServer has no encryption engine");
  FEncryption = GetEncryptionManager()->GetEncryptionEngine(value);
}

}  // namespace halyard

// Stored server definitions: the base classes every server kind derives from, the keys of a
// "SERVERS\<name>" section of the shared store, the character-set choice, and the check that
// decides whether a server may be sent to without encipherment (on the local network).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Encoding.h"
#include "core/StringList.h"
#include "core/ebCommon.h"
#include "ebobj/ebTransportServices.h"

namespace halyard {

class IEncryptionEngine;
class IebLog;
class IebStorage;

inline constexpr const char* kServersSection = "SERVERS\\";
// The key naming the server kind that reads a definition.
inline constexpr const char* kClassNameKey = "CLASSNAME";
// Keys of the TLS client settings that the HTTPS and the TLS MLLP kinds share.
inline constexpr const char* kClientCertificateKey = "CLIENT_CERTIFICATE";
inline constexpr const char* kTrustSystemCAsKey = "TRUST_SYSTEM_CERTIFICATE_AUTHORITIES";
// What a send reports when the peer goes away before its reply.
inline constexpr const char* kDisconnectedDuringSend = "Disconnected during Send";
inline constexpr const char* kSingleServerDiscoverLAN =
    "TCommonServer.GetDiscoverLANAddress should not be called - only for server groups";
inline constexpr const char* kLANPrefixDropped = "LOCALIP entry is not a numeric prefix: %s";

// The cached answer of a server's LAN prefix test.
enum class TLANCheck { No, Yes, Undefined };

// ---------------------------------------------------------------------------------------------
// Local-network prefixes and host resolution

// The dotted texts of every IPv4 address a host name (or an IPv4 literal) resolves to; empty
// when it does not resolve.
using THostResolver = std::function<std::vector<std::string>(const std::string& host)>;
// Replaces the resolver the LAN check uses (tests); null restores the system's.
void SetHostResolver(THostResolver resolver);
std::vector<std::string> ResolveHostIPv4(const std::string& host);

// The separators of the "LOCALIP" list: blank , : ; / | and backslash.
inline constexpr std::string_view kLANPrefixSeparators = " ,:;/|\\";
// Digits and dots only, at least one character.
bool IsNumericLANPrefix(std::string_view entry);
// The numeric prefixes of a "LOCALIP" text; empty pieces and other entries are left out. With a
// log, each entry left out that is not empty is logged at level 2 (kLANPrefixDropped).
std::vector<std::string> LANPrefixes(const std::string& text, IebLog* log = nullptr);
// True when `host` resolves and every IPv4 address it resolves to starts with one of `prefixes`
// (case-sensitive). A host is never judged by its own text: "10.0.example.net" is a name.
bool HostIsOnLAN(const std::string& host, const std::vector<std::string>& prefixes);
// True when the numeric `address` starts with one of `prefixes` (case-sensitive).
bool AddressHasLANPrefix(const std::string& address, const std::vector<std::string>& prefixes);

// "UTF-8", "8859/1", "Windows-1252" and "ASCII" exactly; anything else is no forced encoding.
std::optional<TTextEncoding> EncodingFactory(const std::string& name);

// ---------------------------------------------------------------------------------------------
// Server objects

// A connection that knows whether its server takes messages in Unicode.
class IHL7UnicodeAwareHL7Connect : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{58BB4649-2999-44CA-A209-39EBE239A50D}";
  virtual bool UnicodeAware() = 0;
};

// A named server of a framework.
class TServerBase : public TebInterfacedObject {
 public:
  // An empty framework is the process framework.
  TServerBase(std::string serverName, TRef<IFramework> framework);
  const TRef<IFramework>& GetFramework() const { return FFramework; }
  // "SERVERS\" and the name.
  std::string RegistryKey() const { return RegistryKeyFor(FServerName); }
  static std::string RegistryKeyFor(const std::string& serverName);

 protected:
  TRef<IFramework> FFramework;
  std::string FServerName;
};

// The single-server answers to the connection interface over a stored definition. Sending,
// alive and administration operations belong to each server kind. Kinds are made with
// CreateForServer, which loads the definition once the object is whole.
class TCommonServer : public TServerBase,
                      public virtual IHL7UnicodeAwareHL7Connect,
                      public virtual IHL7Connect {
 public:
  TCommonServer(std::string serverName, TRef<IFramework> framework);
  ~TCommonServer() override;

  // Makes a `T` and, for a non-empty name, loads its definition.
  template <class T>
  static TRef<T> CreateForServer(const std::string& serverName, TRef<IFramework> framework) {
    TRef<T> server = MakeRef<T>(serverName, std::move(framework));
    if (!serverName.empty()) server->Load();
    return server;
  }

  // Reads the definition between the storage brackets (nothing for an empty name).
  void Load();
  // Writes the definition between the storage brackets and flushes the shared store.
  void Save();
  // Erases the own definition; false when there was none.
  bool Delete();
  // Erases the section "SERVERS\<name>" of the shared store; false when it does not exist.
  static bool DeleteServer(const std::string& serverName, TRef<IFramework> framework);
  // The keys of the definition; kinds read and write their own after these.
  virtual void LoadConfig(IebStorage& store);
  virtual void SaveConfig(IebStorage& store);

  const std::string& LocalLANMask() const { return FLocalLANMask; }
  void SetLocalLANMask(const std::string& value) { FLocalLANMask = value; }
  const std::string& Path() const { return FPath; }
  void SetPath(const std::string& value) { FPath = value; }
  bool Discovered() const { return FDiscovered; }
  void SetDiscovered(bool value) { FDiscovered = value; }
  bool DetectUnicodeAware() const { return FDetectUnicodeAware; }
  void SetDetectUnicodeAware(bool value) { FDetectUnicodeAware = value; }
  void SetUnicodeAware(bool value) { FUnicodeAware = value; }
  const std::optional<TTextEncoding>& ForcedEncoding() const { return FForcedEncoding; }
  void SetForcedEncoding(std::optional<TTextEncoding> value) { FForcedEncoding = value; }
  // The engine of the definition's encryption type; never null.
  const TRef<IEncryptionEngine>& Encryption() const { return FEncryption; }
  // A single server's active server and group are its own name.
  std::string ActiveServer() { return FServerName; }
  std::string ServerGroup() { return FServerName; }

  bool UnicodeAware() override { return FUnicodeAware; }

  // Wraps both texts in memory streams for the stream form; the reply is read from its start.
  std::string SendPITMessage(const std::string& inMessage) override;
  using IHL7Connect::SendPITMessage;
  // Not on the LAN unless the host resolves inside the "LOCALIP" prefixes (tested once per
  // object) and the definition does not encipher (tested on every call).
  bool OnLAN() override;
  void AllServers(TStringList& list) override;
  const TStringList& ORUServers() override { return FORUServers; }
  std::string EditingFrameClass() override { return FEditingFrame; }
  std::string SummaryFrame() override { return FSummaryFrame; }
  TObject* asObject() override { return this; }
  std::string GetMaster_Server() override { return FServerName; }
  std::string GetORU_Backup() override { return FServerName; }
  std::string GetSTF_Server() override { return FServerName; }
  void SetMaster_Server(const std::string&) override {}
  void SetORU_Backup(const std::string&) override {}
  void SetSTF_Server(const std::string&) override {}
  bool GetActive() override { return FActive; }
  // Raises Exception kSingleServerDiscoverLAN.
  bool GetDiscoverLANAddress() override;
  void SetActive(bool value) override { FActive = value; }
  std::string GetServerName() override { return FServerName; }
  void SetServerName(const std::string& value) override { FServerName = value; }
  std::string GetSigningEncryptionKey() override { return FSigningEncryptionKey; }
  TEncryptionType GetEncryptionType() override;
  std::string GetHost() override { return FHost; }
  std::int32_t GetPort() override { return FPort; }
  bool GetSecureServer() override { return FSecureServer; }
  std::string GetServerEncryptionKey() override { return FServerEncryptionKey; }
  const TStringList& STF_Servers() override { return FSTFServers; }
  void SetDiscoverLANAddress(bool) override {}
  // Replaces the engine with a new one of the type.
  void SetEncryptionType(TEncryptionType value) override;
  void SetHost(const std::string& value) override { FHost = value; }
  void SetPort(std::int32_t value) override { FPort = value; }
  void SetServerEncryptionKey(const std::string& value) override { FServerEncryptionKey = value; }
  void SetSigningEncryptionKey(const std::string& value) override { FSigningEncryptionKey = value; }
  void SetupDynamicServerConfiguration() override {}

 protected:
  std::string FLocalLANMask;
  std::string FHost;
  std::int32_t FPort = 0;
  TRef<IEncryptionEngine> FEncryption;
  bool FActive = true;
  bool FDiscovered = false;
  std::string FServerEncryptionKey;
  std::string FSigningEncryptionKey;
  TStringList FORUServers;
  std::string FPath;
  bool FSecureServer = false;
  TStringList FSTFServers;
  bool FUnicodeAware = false;
  bool FDetectUnicodeAware = true;
  std::optional<TTextEncoding> FForcedEncoding;
  std::string FSummaryFrame;
  std::string FEditingFrame;
  TLANCheck FOnLAN = TLANCheck::Undefined;
};

}  // namespace halyard

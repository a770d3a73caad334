// Connections from routing records.
#include "routing/ZDLConnection.h"

#include <mutex>
#include <utility>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "connection/ServerBase.h"
#include "connection/ServerReachability.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "PKI/IPKI.h"
#include "PKI/PKIGlobal.h"
#include "routing/EMailConnections.h"
#include "routing/HTTPConnections.h"
#include "snmp/ebInetMib1.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

std::string HDText(const TRef<IHL7HD>& hd) {
  if (!hd) return {};
  std::string text = hd->GetNameSpaceID() + "^" + hd->GetUniversalID() + "^" + hd->GetUniversalIDType();
  while (!text.empty() && text.back() == '^') text.pop_back();
  return text;
}

TRef<IebLog> ZDLRoutingLog() {
  TRef<IFramework> framework = Framework();
  return framework ? framework->Log() : nullptr;
}

bool TrimmedIs(const std::string& value, const char* wanted) {
  return SameText(Trim(value), wanted);
}

TRef<IRoutingConnection> MakeKind(const std::string& protocol, const TTCPConnectionArgs& args,
                                  const TRef<IHL7SCD>& entry, const TRef<IZDL>& zdl) {
  if (protocol == "HTTPS") {
    auto connection = MakeRef<THTTPSConnection>(args);
    if (entry) connection->SetClientCertificateCN(entry->GetClientCertificate());
    return connection;
  }
  if (protocol == "HTTP") return MakeRef<THTTPConnection>(args);
  if (protocol == "S/MLLP") {
    bool trust = false;
    if (entry) TryStrToBool(entry->GetTrustSystemCAs(), trust);
    return MakeRef<TSMLLPConnection>(args, entry ? entry->GetClientCertificate() : std::string(),
                                     trust);
  }
  if (protocol == "LLP") return MakeRef<TLLPConnection>(args);
  if (protocol == "SMIME") return MakeRef<TMIMEConnection>(zdl);
  throw EHL7RoutingInsufficientConfiguration(kUnknownConnectionType + protocol);
}

// The certificate checked is the one enciphering picks for that name; it must chain to a CA the
// key ring trusts, be in date and not be revoked by a CRL on the ring.
bool DefaultKeyUsable(const std::string& keyName) {
  TPKILockBracket lock;
  TRef<IPKI> pki = GetPKI();
  TRef<IPKICertificate> certificate;
  return pki->FindCertificate(keyName, TPKICertificateType::ctEncryption, certificate) &&
         certificate && pki->VerifyCertificateFast(certificate);
}

bool DefaultOnLocalSubnet(const std::string& host) {
  const std::vector<std::string> addresses = ResolveHostIPv4(host);
  if (addresses.empty()) return false;
  for (const std::string& address : addresses)
    if (!IsOnLocalSubnet(address)) return false;
  return true;
}

struct TKindsSlot {
  std::mutex Lock;
  TRoutingKinds Kinds;
};

TKindsSlot& KindsSlot() {
  static TKindsSlot slot;
  return slot;
}

TRoutingKinds Kinds() {
  TRoutingKinds kinds;
  {
    std::lock_guard<std::mutex> guard(KindsSlot().Lock);
    kinds = KindsSlot().Kinds;
  }
  if (!kinds.Make) kinds.Make = MakeKind;
  if (!kinds.Proxied) kinds.Proxied = CreateProxiedConnection;
  if (!kinds.KeyUsable) kinds.KeyUsable = DefaultKeyUsable;
  if (!kinds.OnLocalSubnet) kinds.OnLocalSubnet = DefaultOnLocalSubnet;
  return kinds;
}

}  // namespace

void SetRoutingKinds(TRoutingKinds kinds) {
  std::lock_guard<std::mutex> guard(KindsSlot().Lock);
  KindsSlot().Kinds = std::move(kinds);
}

std::optional<TTextEncoding> ForcedEncodingFromName(const std::string& name) {
  if (name == "UTF-8") return teUTF8;
  if (name == "8859/1") return teLatin1;
  if (name == "Windows-1252") return teWindows1252;
  if (name == "ASCII") return teASCII;
  return std::nullopt;
}

void EnsureZDLKeyOnKeyring(TSender sender, const TRef<IZDL>& zdl) {
  const std::string key = zdl->GetKey_name();
  if (key.empty()) return;
  if (!Kinds().KeyUsable(key))
    ExceptionFactory().RaiseException(sender, ExceptionClass<EHL7FailedMethod>(), kNoUsableKey,
                                      {key});
}

TRef<IRoutingConnection> CreateConnectionFromZDL(TSender sender, const TRef<IZDL>& zdl) {
  HALYARD_ASSERT(zdl, kNilZDL);
  const TRoutingKinds kinds = Kinds();
  const auto insufficient = [&](const std::string& text) {
    ExceptionFactory().RaiseException(
        sender, ExceptionClass<EHL7RoutingInsufficientConfiguration>(), text);
  };
  const int timeout = HL7RegistrarCalls()->ServerType() == THL7ServerType::stRegistration
                          ? kRegistrationServerTimeoutSeconds
                          : kRoutingTimeoutSeconds;
  const bool unicodeAware = TrimmedIs(zdl->GetUnicode_Aware(), "Y");
  const bool detectUnicodeAware = !TrimmedIs(zdl->GetUnicode_Aware_Detection_Disabled(), "Y");
  const bool batchesAllowed = !TrimmedIs(zdl->GetHL7_Batches_Supported(), "N");
  const std::optional<TTextEncoding> forced = ForcedEncodingFromName(zdl->GetForced_Encoding());

  EnsureZDLKeyOnKeyring(sender, zdl);

  TRef<IHL7CE> serverType = zdl->GetServer_Type();
  if (serverType && serverType->GetIdentifier() == "EMAIL") {
    TRef<IHL7EMD> email = zdl->GetEmail_Config();
    if (!email || email->GetEmail_Address().empty()) insufficient(kNoEmailAddress);
    if (email->GetEncryption_Type().empty()) insufficient(kNoEmailEncryption);
    if (email->GetPublic_Key_Name().empty()) insufficient(kNoEmailKey);
    TRef<IZDL> own = HL7RegistrarCalls()->MyServerZDL();
    TRef<IHL7EMD> ownEmail = own ? own->GetEmail_Config() : nullptr;
    return MakeRef<TEMailConnection>(zdl, ownEmail ? ownEmail->GetEmail_Address() : std::string());
  }

  const std::int32_t entries = zdl->Server_Config_count();
  for (std::int32_t index = 0; index < entries; ++index) {
    TRef<IHL7SCD> entry = zdl->GetServer_Config(index);
    if (!entry) continue;
    const std::string protocol = entry->GetProtocol();
    const std::string host = entry->GetHost();
    if (protocol == "CINDRAL" || host == "127.0.0.1" || SameText(host, "localhost")) {
      if (TRef<IebLog> log = ZDLRoutingLog())
        log->SendString(llError, kSkippedLoopback, "%s\r\n%s://%s",
                        {HDText(zdl->GetPractice_ID()), protocol, host});
      continue;
    }
    if (protocol.empty()) insufficient(kNoServerProtocol);
    if (host.empty()) insufficient(kNoServerIP);
    if (entry->GetPort().empty()) insufficient(kNoServerPort);
    if (zdl->GetKey_name().empty() && protocol != "HTTPS" && protocol != "S/MLLP")
      insufficient(kNoKeyName);

    TTCPConnectionArgs args;
    args.IPAddress = host;
    args.Port = StrToInt(entry->GetPort());
    args.Path = entry->GetPath();
    args.EncryptionType = zdl->GetEncryption_Type();
    args.ServerKeyName = zdl->GetKey_name();
    args.ForcedEncoding = forced;
    args.TimeoutSeconds = timeout;
    args.SendEMail = false;
    args.UnicodeAware = unicodeAware;
    args.DetectUnicodeAware = detectUnicodeAware;
    args.HL7BatchesAllowed = batchesAllowed;
    TRef<IRoutingConnection> connection = kinds.Make(protocol, args, entry, zdl);
    if ((protocol == "HTTP" || protocol == "LLP") && SameText(args.EncryptionType, "None") &&
        !kinds.OnLocalSubnet(host))
      if (TRef<IebLog> log = ZDLRoutingLog())
        log->SendMsg(llError, 0, Format(kClearTextRouting, {host}));
    if (connection->ServerAlive()) return connection;
    if (protocol == "HTTP") {
      TRef<IRoutingConnection> proxied =
          kinds.Proxied(connection->URL(), zdl->GetKey_name(), zdl->GetEncryption_Type(),
                        unicodeAware, detectUnicodeAware, forced);
      if (proxied && proxied->ServerAlive()) return proxied;
    }
  }
  if (entries > 0)
    ExceptionFactory().RaiseException(sender, ExceptionClass<EHL7RoutingExternalError>(),
                                      kServerNotContactable, {zdl->GetPractice_name()});
  if (UpperCase(zdl->GetSMD_Active()) != "TRUE")
    ExceptionFactory().RaiseException(sender, ExceptionClass<EQDException>(), kNoServerEntries,
                                      {HDText(zdl->GetPractice_ID())});
  TRef<IHL7HD> smd = zdl->GetSMD_HPI_O();
  ExceptionFactory().RaiseException(sender, ExceptionClass<EQDException>(), kSMDOnly,
                                    {smd ? smd->GetUniversalID() : std::string()});
}

TRef<IRoutingConnection> CreateProxiedConnection(const std::string& url,
                                                 const std::string& serverEncryptionKey,
                                                 const std::string& serverEncryptionType,
                                                 bool unicodeAware, bool detectUnicodeAware,
                                                 std::optional<TTextEncoding> forcedEncoding) {
  TStringList names;
  FrameworkConfig()->ServerParameters()->ProxyServers(names);
  if (names.Count() > 0) {
    TRef<IFramework> framework = Framework();
    if (TRef<IStatusManager> status = framework ? framework->StatusManager() : nullptr)
      status->SetStatusText(kTryingProxied, 0);
  }
  for (int i = 0; i < names.Count(); ++i) {
    const std::string name = Trim(names[i]);
    if (name.empty() || !IsServerContactable(name)) continue;
    return MakeRef<TProxyHTTPConnection>(name, url, serverEncryptionKey, serverEncryptionType,
                                         unicodeAware, detectUnicodeAware, forcedEncoding);
  }
  return nullptr;
}

}  // namespace halyard

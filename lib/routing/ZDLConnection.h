// A destination's routing record (ZDL) turned into one working routing connection: the server
// entries are walked in order and the first kind that answers is kept; a silent HTTP entry is
// tried once more through a proxy server of the connection manager.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/Encoding.h"
#include "routing/RoutingConnectionIntf.h"
#include "routing/RoutingConnections.h"
#include "util/ebCommon.h"

namespace halyard {

class IHL7SCD;
class IZDL;

inline constexpr const char* kNilZDL = "Trying to create connection with nil ZDL";
inline constexpr const char* kSkippedLoopback =
    "CreateConnectionFromZDL skipped connection to avoid routing to self via loopback interface";
inline constexpr const char* kNoServerProtocol = "No server protocol specified";
inline constexpr const char* kNoServerIP = "No IP Address for Server";
inline constexpr const char* kNoServerPort = "No Port for Server";
inline constexpr const char* kNoKeyName = "Encryption Key Name not Specified";
inline constexpr const char* kUnknownConnectionType = "Unknown or invalid Server Connection type: ";
inline constexpr const char* kServerNotContactable = "Server not Contactable: %s";
inline constexpr const char* kNoServerEntries =
    "Recipient routing record contains no Server configuration entries, therefore delivery cannot "
    "be completed. %s";
inline constexpr const char* kSMDOnly =
    "SMD is the only delivery method for receipient organisation %s. Please commission this SMD "
    "Agent to enable sending.";
inline constexpr const char* kNoUsableKey = "No usable key %s on the key ring";
inline constexpr const char* kClearTextRouting =
    "Clear-text routing connection to %s, which is not on a local subnet";
inline constexpr const char* kNoEmailAddress = "No Email address specified";
inline constexpr const char* kNoEmailEncryption = "No encryption specified";
inline constexpr const char* kNoEmailKey = "No encryption key specified";
inline constexpr const char* kTryingProxied = "Trying proxied routing connection";
inline constexpr int kRoutingTimeoutSeconds = 180;
inline constexpr int kRegistrationServerTimeoutSeconds = 400;

// "UTF-8", "8859/1", "Windows-1252" and "ASCII" (exact names); anything else gives none.
std::optional<TTextEncoding> ForcedEncodingFromName(const std::string& name);

// The kinds a walk makes, replaceable for tests.
struct TRoutingKinds {
  // The connection for one server entry's protocol; raises for a protocol it does not know.
  std::function<TRef<IRoutingConnection>(const std::string& protocol,
                                         const TTCPConnectionArgs& args,
                                         const TRef<IHL7SCD>& entry, const TRef<IZDL>& zdl)>
      Make;
  // The proxy step (CreateProxiedConnection by default).
  std::function<TRef<IRoutingConnection>(const std::string& url, const std::string& key,
                                         const std::string& type, bool unicodeAware,
                                         bool detectUnicodeAware,
                                         std::optional<TTextEncoding> forced)>
      Proxied;
  // Whether the key ring holds an enciphering certificate of that name that validates against
  // the key ring's trusted CAs (by default through the PKI's VerifyCertificateFast).
  std::function<bool(const std::string& keyName)> KeyUsable;
  // The addresses a host name stands for, for the clear-text warning.
  std::function<bool(const std::string& host)> OnLocalSubnet;
};
// Empty members restore the defaults.
void SetRoutingKinds(TRoutingKinds kinds);

// The key-ring step of a walk: passes when the record names no key (the walk then allows only
// HTTPS and S/MLLP entries) or when the key ring holds an enciphering certificate of that name
// that validates against its trusted CAs (in date, not revoked); otherwise raises
// EHL7FailedMethod "No usable key %s on the key ring". Nothing is ever imported or certified
// from a server's reply here.
void EnsureZDLKeyOnKeyring(TSender sender, const TRef<IZDL>& zdl);

TRef<IRoutingConnection> CreateConnectionFromZDL(TSender sender, const TRef<IZDL>& zdl);
// The first proxy server of the server parameters that the connection manager finds available,
// as a proxied connection to `url`; null when there is none.
TRef<IRoutingConnection> CreateProxiedConnection(const std::string& url,
                                                 const std::string& serverEncryptionKey,
                                                 const std::string& serverEncryptionType,
                                                 bool unicodeAware, bool detectUnicodeAware,
                                                 std::optional<TTextEncoding> forcedEncoding);

}  // namespace halyard

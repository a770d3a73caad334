// The TLS settings of one server endpoint: the store-backed view (one section per instance) and
// the in-memory form that listener entries keep as JSON, both with the same JSON object form.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/ServerTransportTLSGen.h"

namespace halyard {

class IJSONObject;
class TStringList;

// The server endpoints; the ordinal picks the instance name and the standard port.
enum class TTLSServerInstance : int {
  tsiUnknown = -1,
  tsiQDS = 0,
  tsiQDC = 1,
  tsiSMD = 2,
  tsiQDP = 3,
  tsiQDC2 = 4,
  tsiQDL = 5,
};

// "Unknown", "QDS", "QDC", "SMD", "QDP", "QDC2", "QDL".
std::string TLSServerInstanceName(TTLSServerInstance instance);
// The stored name of a level: "INSECURE" ... "HIGHEST".
std::string TLSCipherSuiteSecurityLevelName(TTLSCipherSuiteSecurityLevel level);
// The protocol version names in their fixed order: "SSL3", "TLS1_0", "TLS1_1", "TLS1_2",
// "TLS1_3".
const std::vector<std::string>& TLSVersionNames();

class IServerTransportTLS : public virtual IServerTransportTLSGen {
 public:
  // Fill the caller's list (cleared first).
  virtual void GetAllowedClientCAs(TStringList& clientCAs) = 0;
  virtual void SetAllowedClientCAs(const TStringList& clientCAs) = 0;
  // Name=value lines.
  virtual void GetCipherOverrides(TStringList& cipherKeyValues) = 0;
  virtual void SetCipherOverrides(const TStringList& cipherKeyValues) = 0;
  virtual bool GetEnabledProtocols(const std::string& version) = 0;
  virtual void SetEnabledProtocols(const std::string& version, bool value) = 0;
  virtual TTLSServerInstance GetPortInstance() = 0;
  // A new object of every member but "ProxyServerName".
  virtual TRef<IJSONObject> GetasJSON() = 0;
  virtual std::string GetasJSONString() = 0;
  // Every member is read and converted before anything is changed, so a member of the wrong
  // kind raises and changes nothing; a null object changes nothing.
  virtual void SetasJSON(const TRef<IJSONObject>& value) = 0;
  // Nothing for an empty text; otherwise parsed, the root taken as an object, then SetasJSON.
  virtual void SetasJSONString(const std::string& value) = 0;
};

// The settings in the stores; nothing is cached.
class TServerTransportTLS : public TServerTransportTLSGen, public virtual IServerTransportTLS {
 public:
  TServerTransportTLS(const TRef<IFramework>& framework, TTLSServerInstance instance);

  TTLSCipherSuiteSecurityLevel GetMinimumTLSCipherSuiteSecurityLevel() override;
  void SetMinimumTLSCipherSuiteSecurityLevel(TTLSCipherSuiteSecurityLevel value) override;
  std::string GetBound_IP() override;
  void SetBound_IP(const std::string& value) override;
  // Lower-cased on reading, stored as given.
  std::string GetHostname() override;
  void SetHostname(const std::string& value) override;
  bool GetEnabled() override;
  void SetEnabled(bool value) override;
  // 0 stands for the standard port: base port + (ordinal + 1) x 10000 (SMD: its own legacy
  // key). Writes "Port_v2" only.
  int GetPort() override;
  void SetPort(int value) override;
  // "ServerCertificateCommonName2", defaulting to the common name of the legacy subject.
  std::string GetServerCertificateCommonName() override;
  void SetServerCertificateCommonName(const std::string& value) override;

  // Without a stored list, the instance's default authorities.
  void GetAllowedClientCAs(TStringList& clientCAs) override;
  // An empty list leaves no section, so the defaults apply again.
  void SetAllowedClientCAs(const TStringList& clientCAs) override;
  void GetCipherOverrides(TStringList& cipherKeyValues) override;
  void SetCipherOverrides(const TStringList& cipherKeyValues) override;
  bool GetEnabledProtocols(const std::string& version) override;
  void SetEnabledProtocols(const std::string& version, bool value) override;
  TTLSServerInstance GetPortInstance() override { return FPortInstance; }
  TRef<IJSONObject> GetasJSON() override;
  std::string GetasJSONString() override;
  void SetasJSON(const TRef<IJSONObject>& value) override;
  void SetasJSONString(const std::string& value) override;

 private:
  std::string Section() const;
  std::string ReadGlobal(const std::string& section, const std::string& key,
                         const std::string& defaultValue);
  int StandardPort();

  TTLSServerInstance FPortInstance;
};

// The settings in memory. Every setter but those of the cipher overrides and the protocols
// calls the change notification (when one is given) with the object.
class TServerTransportTLS_JSON : public TebInterfacedObject, public virtual IServerTransportTLS {
 public:
  using TChangeEvent = std::function<void(IServerTransportTLS& sender)>;

  TServerTransportTLS_JSON();
  explicit TServerTransportTLS_JSON(TChangeEvent onChange);
  explicit TServerTransportTLS_JSON(const std::string& jsonConfig);
  explicit TServerTransportTLS_JSON(const TRef<IJSONObject>& config);
  ~TServerTransportTLS_JSON() override;

  bool GetACMEEnabled() override { return FACMEEnabled; }
  void SetACMEEnabled(bool value) override;
  int GetACMERenewalWindowDays() override { return FACMERenewalWindowDays; }
  void SetACMERenewalWindowDays(int value) override;
  std::string GetACMEState() override { return FACMEState; }
  void SetACMEState(const std::string& value) override;
  bool GetACMEUseProductionServer() override { return FACMEUseProductionServer; }
  void SetACMEUseProductionServer(bool value) override;
  bool GetDisableAutoRenewal() override { return FDisableAutoRenewal; }
  void SetDisableAutoRenewal(bool value) override;
  bool GetSendOptionalRootCAInServerChain() override { return FSendOptionalRootCAInServerChain; }
  void SetSendOptionalRootCAInServerChain(bool value) override;
  std::string GetProxyServerName() override { return FProxyServerName; }
  void SetProxyServerName(const std::string& value) override;
  std::string GetQDPHosts() override { return FQDPHosts; }
  void SetQDPHosts(const std::string& value) override;
  std::string GetQDDHosts() override { return FQDDHosts; }
  void SetQDDHosts(const std::string& value) override;
  TTLSCipherSuiteSecurityLevel GetMinimumTLSCipherSuiteSecurityLevel() override {
    return FMinimumTLSCipherSuiteSecurityLevel;
  }
  void SetMinimumTLSCipherSuiteSecurityLevel(TTLSCipherSuiteSecurityLevel value) override;
  std::string GetBound_IP() override { return FBound_IP; }
  void SetBound_IP(const std::string& value) override;
  std::string GetHostname() override { return FHostname; }
  void SetHostname(const std::string& value) override;
  bool GetEnabled() override { return FEnabled; }
  void SetEnabled(bool value) override;
  // The number as stored, without standard-port logic.
  int GetPort() override { return FPort; }
  void SetPort(int value) override;
  std::string GetServerCertificateCommonName() override { return FServerCertificateCommonName; }
  void SetServerCertificateCommonName(const std::string& value) override;

  void GetAllowedClientCAs(TStringList& clientCAs) override;
  void SetAllowedClientCAs(const TStringList& clientCAs) override;
  void GetCipherOverrides(TStringList& cipherKeyValues) override;
  void SetCipherOverrides(const TStringList& cipherKeyValues) override;
  // Case ignored; enabling twice keeps one entry.
  bool GetEnabledProtocols(const std::string& version) override;
  void SetEnabledProtocols(const std::string& version, bool value) override;
  TTLSServerInstance GetPortInstance() override { return TTLSServerInstance::tsiQDL; }
  TRef<IJSONObject> GetasJSON() override;
  std::string GetasJSONString() override;
  // Absent "AllowedClientCAs", "CipherOverrides" and "EnabledProtocols" leave their lists.
  void SetasJSON(const TRef<IJSONObject>& value) override;
  void SetasJSONString(const std::string& value) override;

 private:
  void Changed();

  bool FACMEEnabled = false;
  int FACMERenewalWindowDays = 30;
  std::string FACMEState;
  bool FACMEUseProductionServer = true;
  std::unique_ptr<TStringList> FAllowedClientCAs;
  std::string FBound_IP;
  std::unique_ptr<TStringList> FCipherOverrides;
  bool FDisableAutoRenewal = false;
  bool FEnabled = false;
  std::unique_ptr<TStringList> FEnabledProtocols;
  std::string FHostname;
  TTLSCipherSuiteSecurityLevel FMinimumTLSCipherSuiteSecurityLevel =
      TTLSCipherSuiteSecurityLevel::tlsCSSL_Normal;
  std::string FQDDHosts;
  std::string FQDPHosts;
  TChangeEvent FOnChangeEvent;
  int FPort = 0;
  std::string FProxyServerName;
  bool FSendOptionalRootCAInServerChain = false;
  std::string FServerCertificateCommonName;
};

}  // namespace halyard

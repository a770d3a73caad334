// The TLS settings of one server endpoint, in the stores and in memory.
#include "config/ServerTransportTLS.h"

#include <optional>

#include "config/ConfigTextRoutines.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"

namespace halyard {

namespace {

constexpr const char* kSectionPrefix = "SERVER_TRANSPORT_TLS_";
constexpr const char* kSharedSection = "SERVER_TRANSPORT_TLS";
constexpr const char* kSMDSection = "SMD";
constexpr const char* kProtocolPrefix = "Protocol_";

// Every member of the JSON form, read and converted before any of them is applied.
struct TTLSJSONSettings {
  bool ACMEEnabled = false;
  int ACMERenewalWindowDays = 30;
  std::string ACMEState;
  bool ACMEUseProductionServer = true;
  TStringList AllowedClientCAs;
  bool HasAllowedClientCAs = false;
  std::string Bound_IP;
  TStringList CipherOverrides;
  bool HasCipherOverrides = false;
  bool DisableAutoRenewal = false;
  bool Enabled = true;
  TStringList EnabledProtocols;
  bool HasEnabledProtocols = false;
  std::string Hostname;
  TTLSCipherSuiteSecurityLevel Level = TTLSCipherSuiteSecurityLevel::tlsCSSL_Normal;
  std::string QDDHosts;
  std::string QDPHosts;
  int Port = 4000;
  bool SendOptionalRootCAInServerChain = false;
  std::string ServerCertificateCommonName;
};

bool ReadList(IJSONObject& object, const char* name, TStringList& list) {
  const TRef<IJSONValue> member = object.GetMember(name);
  if (!member) return false;
  member->GetasArray()->ReadStrings(list);
  return true;
}

TTLSJSONSettings ReadJSONSettings(IJSONObject& o) {
  TTLSJSONSettings s;
  s.ACMEEnabled = o.GetMemberBooleanDef("ACMEEnabled", false);
  s.ACMERenewalWindowDays = static_cast<int>(o.GetMemberIntegerDef("ACMERenewalWindowDays", 30));
  s.ACMEState = o.GetMemberStringDef("ACMEState", "");
  s.ACMEUseProductionServer = o.GetMemberBooleanDef("ACMEUseProductionServer", true);
  s.HasAllowedClientCAs = ReadList(o, "AllowedClientCAs", s.AllowedClientCAs);
  s.Bound_IP = o.GetMemberStringDef("Bound_IP", "");
  s.HasCipherOverrides = ReadList(o, "CipherOverrides", s.CipherOverrides);
  s.DisableAutoRenewal = o.GetMemberBooleanDef("DisableAutoRenewal", false);
  s.Enabled = o.GetMemberBooleanDef("Enabled", true);
  s.HasEnabledProtocols = ReadList(o, "EnabledProtocols", s.EnabledProtocols);
  s.Hostname = o.GetMemberStringDef("Hostname", "");
  s.Level = StrToTLSCipherSuiteSecurityLevel(
      o.GetMemberStringDef("MinimumTLSCipherSuiteSecurityLevel", ""));
  s.QDDHosts = o.GetMemberStringDef("QDDHosts", "");
  s.QDPHosts = o.GetMemberStringDef("QDPHosts", "");
  s.Port = static_cast<int>(o.GetMemberIntegerDef("Port", 4000));
  s.SendOptionalRootCAInServerChain =
      o.GetMemberBooleanDef("SendOptionalRootCAInServerChain", false);
  s.ServerCertificateCommonName = o.GetMemberStringDef("ServerCertificateCommonName", "");
  return s;
}

// The setters common to both forms, in the order of the JSON form.
void ApplyJSONSettings(IServerTransportTLS& target, const TTLSJSONSettings& s) {
  target.SetACMEEnabled(s.ACMEEnabled);
  target.SetACMERenewalWindowDays(s.ACMERenewalWindowDays);
  target.SetACMEState(s.ACMEState);
  target.SetACMEUseProductionServer(s.ACMEUseProductionServer);
}

void ApplyJSONSettingsRest(IServerTransportTLS& target, const TTLSJSONSettings& s) {
  target.SetBound_IP(s.Bound_IP);
  target.SetDisableAutoRenewal(s.DisableAutoRenewal);
  target.SetEnabled(s.Enabled);
  target.SetHostname(s.Hostname);
  target.SetMinimumTLSCipherSuiteSecurityLevel(s.Level);
  target.SetQDDHosts(s.QDDHosts);
  target.SetQDPHosts(s.QDPHosts);
  target.SetPort(s.Port);
  target.SetSendOptionalRootCAInServerChain(s.SendOptionalRootCAInServerChain);
  target.SetServerCertificateCommonName(s.ServerCertificateCommonName);
}

TRef<IJSONObject> BuildJSON(IServerTransportTLS& source) {
  TRef<IJSONObject> o = MakeRef<TJSONObject>();
  o->Add("ACMEEnabled", source.GetACMEEnabled());
  o->Add("ACMERenewalWindowDays", static_cast<double>(source.GetACMERenewalWindowDays()));
  o->Add("ACMEState", source.GetACMEState());
  o->Add("ACMEUseProductionServer", source.GetACMEUseProductionServer());
  TStringList list;
  source.GetAllowedClientCAs(list);
  o->Add("AllowedClientCAs", list);
  o->Add("Bound_IP", source.GetBound_IP());
  source.GetCipherOverrides(list);
  o->Add("CipherOverrides", list);
  o->Add("DisableAutoRenewal", source.GetDisableAutoRenewal());
  list.Clear();
  for (const std::string& version : TLSVersionNames())
    if (source.GetEnabledProtocols(version)) list.Add(version);
  o->Add("EnabledProtocols", list);
  o->Add("Enabled", source.GetEnabled());
  o->Add("Hostname", source.GetHostname());
  o->Add("MinimumTLSCipherSuiteSecurityLevel",
         TLSCipherSuiteSecurityLevelName(source.GetMinimumTLSCipherSuiteSecurityLevel()));
  o->Add("QDDHosts", source.GetQDDHosts());
  o->Add("QDPHosts", source.GetQDPHosts());
  o->Add("Port", static_cast<double>(source.GetPort()));
  o->Add("SendOptionalRootCAInServerChain", source.GetSendOptionalRootCAInServerChain());
  o->Add("ServerCertificateCommonName", source.GetServerCertificateCommonName());
  return o;
}

// Parses the whole text and takes its root as an object before anything is changed.
TRef<IJSONObject> ParseJSONObject(const std::string& text) {
  return TJSONText::CreateFromString(text)->GetRoot()->GetasObject();
}

}  // namespace

std::string TLSServerInstanceName(TTLSServerInstance instance) {
  static const char* const kNames[] = {"Unknown", "QDS", "QDC", "SMD", "QDP", "QDC2", "QDL"};
  const int index = static_cast<int>(instance) + 1;
  return (index >= 0 && index < 7) ? kNames[index] : kNames[0];
}

std::string TLSCipherSuiteSecurityLevelName(TTLSCipherSuiteSecurityLevel level) {
  static const char* const kNames[] = {"INSECURE", "LOW",  "ACCEPTABLE",
                                       "NORMAL",   "HIGH", "HIGHEST"};
  const int index = static_cast<int>(level);
  return (index >= 0 && index < 6) ? kNames[index] : "NORMAL";
}

const std::vector<std::string>& TLSVersionNames() {
  static const std::vector<std::string> kNames = {"SSL3", "TLS1_0", "TLS1_1", "TLS1_2", "TLS1_3"};
  return kNames;
}

// ---- TServerTransportTLS -------------------------------------------------------------------

TServerTransportTLS::TServerTransportTLS(const TRef<IFramework>& framework,
                                         TTLSServerInstance instance)
    : TServerTransportTLSGen(framework), FPortInstance(instance) {
  FPort = TLSServerInstanceName(instance);
}

std::string TServerTransportTLS::Section() const {
  return kSectionPrefix + FPort;
}

std::string TServerTransportTLS::ReadGlobal(const std::string& section, const std::string& key,
                                            const std::string& defaultValue) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(section, key, defaultValue);
}

TTLSCipherSuiteSecurityLevel TServerTransportTLS::GetMinimumTLSCipherSuiteSecurityLevel() {
  return StrToTLSCipherSuiteSecurityLevel(
      ReadGlobal(Section(), "MinimumTLSCipherSuiteSecurityLevel", ""));
}

void TServerTransportTLS::SetMinimumTLSCipherSuiteSecurityLevel(
    TTLSCipherSuiteSecurityLevel value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(Section(), "MinimumTLSCipherSuiteSecurityLevel",
                    TLSCipherSuiteSecurityLevelName(value));
}

std::string TServerTransportTLS::GetBound_IP() {
  const std::string legacy = FPortInstance == TTLSServerInstance::tsiSMD
                                 ? ReadGlobal(kSMDSection, "Port_SMD_Bound_IP", "")
                                 : std::string();
  return ReadGlobal(Section(), "Bound_IP", legacy);
}

void TServerTransportTLS::SetBound_IP(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(Section(), "Bound_IP", value);
}

std::string TServerTransportTLS::GetHostname() {
  const std::string legacy = FPortInstance == TTLSServerInstance::tsiSMD
                                 ? ReadGlobal(kSMDSection, "Port_SMD_Hostname", "")
                                 : std::string();
  return LowerCase(ReadGlobal(Section(), "Hostname", legacy));
}

void TServerTransportTLS::SetHostname(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(Section(), "Hostname", value);
}

bool TServerTransportTLS::GetEnabled() {
  TConfigBracket bracket(false);
  TRef<IebStorage> global = ConfigStorage(TConfigStore::csGlobal);
  bool defaultValue = false;
  // The program kinds that served the QDC and QDP endpoints by default do not exist here, so
  // those endpoints, like every other but SMD, are off until switched on.
  if (FPortInstance == TTLSServerInstance::tsiSMD) {
    defaultValue = global->ReadBool(kSMDSection, "Port_SMD_Enabled",
                                    global->ReadBool(kSharedSection, "Port_SMD_Enabled", false));
  }
  return global->ReadBool(Section(), "Enabled", defaultValue);
}

void TServerTransportTLS::SetEnabled(bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(Section(), "Enabled", value);
}

int TServerTransportTLS::StandardPort() {
  const int base = GetFrameworkConfig()->ServerParameters()->GetPort();
  TConfigBracket bracket(false);
  if (FPortInstance == TTLSServerInstance::tsiSMD) {
    TRef<IebStorage> global = ConfigStorage(TConfigStore::csGlobal);
    return global->ReadInteger(kSMDSection, "Port_SMD_Port",
                               global->ReadInteger(kSharedSection, "Port_SMD_Port", base + 30000));
  }
  return base + (static_cast<int>(FPortInstance) + 1) * 10000;
}

int TServerTransportTLS::GetPort() {
  const int standard = StandardPort();
  TConfigBracket bracket(false);
  TRef<IebStorage> global = ConfigStorage(TConfigStore::csGlobal);
  if (global->ValueExists(Section(), "Port_v2"))
    return global->ReadInteger(Section(), "Port_v2", 0);
  const int legacy = global->ReadInteger(Section(), "Port", standard);
  return legacy == standard ? 0 : legacy;
}

void TServerTransportTLS::SetPort(int value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteInteger(Section(), "Port_v2", value);
}

std::string TServerTransportTLS::GetServerCertificateCommonName() {
  std::string legacyDefault;
  if (FPortInstance == TTLSServerInstance::tsiSMD) {
    legacyDefault =
        ReadGlobal(kSMDSection, "Port_SMD_ServerCertificateCommonName",
                   ReadGlobal(kSharedSection, "Port_SMD_ServerCertificateCommonName", ""));
  }
  const std::string legacy =
      CommonNameFromSubject(ReadGlobal(Section(), "ServerCertificateCommonName", legacyDefault));
  return ReadGlobal(Section(), "ServerCertificateCommonName2", legacy);
}

void TServerTransportTLS::SetServerCertificateCommonName(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(Section(), "ServerCertificateCommonName2", value);
}

void TServerTransportTLS::GetAllowedClientCAs(TStringList& clientCAs) {
  clientCAs.Clear();
  const std::string section = Section() + "_CLIENT_CA_LIST";
  bool exists = false;
  {
    TConfigBracket bracket(false);
    exists = ConfigStorage(TConfigStore::csGlobal)->SectionExists(section);
  }
  if (exists) {
    ReadSectionValueList(section, clientCAs);
    return;
  }
  switch (FPortInstance) {
    case TTLSServerInstance::tsiQDC:
    case TTLSServerInstance::tsiQDC2:
      clientCAs.Add("Quandrel Client CA - G3");
      clientCAs.Add("Quandrel Administrator CA");
      clientCAs.Add("Quandrel Organisation CA");
      break;
    case TTLSServerInstance::tsiSMD:
      clientCAs.Add("Quandrel Organisation CA");
      clientCAs.Add("Quandrel Administrator CA");
      clientCAs.Add("Medicare Australia Organisation Certification Authority");
      break;
    default:
      break;
  }
}

void TServerTransportTLS::SetAllowedClientCAs(const TStringList& clientCAs) {
  const std::string section = Section() + "_CLIENT_CA_LIST";
  TConfigBracket bracket(true);
  TRef<IebStorage> global = ConfigStorage(TConfigStore::csGlobal);
  global->EraseSection(section);
  for (int index = 0; index < clientCAs.Count(); ++index)
    global->WriteString(section, std::to_string(index), clientCAs[index]);
}

void TServerTransportTLS::GetCipherOverrides(TStringList& cipherKeyValues) {
  cipherKeyValues.Clear();
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)
      ->ReadSectionValues(Section() + "_CIPHER_OVERRIDES", cipherKeyValues);
}

void TServerTransportTLS::SetCipherOverrides(const TStringList& cipherKeyValues) {
  WriteNameValueList(Section() + "_CIPHER_OVERRIDES", cipherKeyValues);
}

bool TServerTransportTLS::GetEnabledProtocols(const std::string& version) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadBool(Section(), kProtocolPrefix + version, IsSupportedTLSProtocolName(version));
}

void TServerTransportTLS::SetEnabledProtocols(const std::string& version, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(Section(), kProtocolPrefix + version, value);
}

TRef<IJSONObject> TServerTransportTLS::GetasJSON() {
  return BuildJSON(*this);
}

std::string TServerTransportTLS::GetasJSONString() {
  return GetasJSON()->GetcompactText();
}

void TServerTransportTLS::SetasJSON(const TRef<IJSONObject>& value) {
  if (!value) return;
  const TTLSJSONSettings s = ReadJSONSettings(*value);
  ApplyJSONSettings(*this, s);
  // An absent list is stored empty, which brings back the instance's defaults.
  SetAllowedClientCAs(s.AllowedClientCAs);
  ApplyJSONSettingsRest(*this, s);
  // The overrides and the protocol choice travel in the JSON form too; present members are
  // applied as the in-memory form applies them.
  if (s.HasCipherOverrides) SetCipherOverrides(s.CipherOverrides);
  if (s.HasEnabledProtocols) {
    TStringList versions;
    versions.SetCaseSensitive(false);
    for (const std::string& version : TLSVersionNames()) versions.Add(version);
    for (int index = 0; index < s.EnabledProtocols.Count(); ++index)
      if (versions.IndexOf(s.EnabledProtocols[index]) < 0) versions.Add(s.EnabledProtocols[index]);
    TStringList enabled = s.EnabledProtocols;
    enabled.SetCaseSensitive(false);
    for (int index = 0; index < versions.Count(); ++index)
      SetEnabledProtocols(versions[index], enabled.IndexOf(versions[index]) >= 0);
  }
}

void TServerTransportTLS::SetasJSONString(const std::string& value) {
  if (value.empty()) return;
  SetasJSON(ParseJSONObject(value));
}

// ---- TServerTransportTLS_JSON --------------------------------------------------------------

TServerTransportTLS_JSON::TServerTransportTLS_JSON()
    : FAllowedClientCAs(std::make_unique<TStringList>()),
      FCipherOverrides(std::make_unique<TStringList>()),
      FEnabledProtocols(std::make_unique<TStringList>()) {
  FEnabledProtocols->SetCaseSensitive(false);
  FEnabledProtocols->SetSorted(true);
  FEnabledProtocols->SetDuplicates(TDuplicates::dupIgnore);
  FEnabledProtocols->Add("TLS1_2");
  FEnabledProtocols->Add("TLS1_3");
}

TServerTransportTLS_JSON::TServerTransportTLS_JSON(TChangeEvent onChange)
    : TServerTransportTLS_JSON() {
  FOnChangeEvent = std::move(onChange);
}

TServerTransportTLS_JSON::TServerTransportTLS_JSON(const std::string& jsonConfig)
    : TServerTransportTLS_JSON() {
  SetasJSONString(jsonConfig);
}

TServerTransportTLS_JSON::TServerTransportTLS_JSON(const TRef<IJSONObject>& config)
    : TServerTransportTLS_JSON() {
  SetasJSON(config);
}

TServerTransportTLS_JSON::~TServerTransportTLS_JSON() = default;

void TServerTransportTLS_JSON::Changed() {
  if (FOnChangeEvent) FOnChangeEvent(*this);
}

void TServerTransportTLS_JSON::SetACMEEnabled(bool value) {
  FACMEEnabled = value;
  Changed();
}
void TServerTransportTLS_JSON::SetACMERenewalWindowDays(int value) {
  FACMERenewalWindowDays = value;
  Changed();
}
void TServerTransportTLS_JSON::SetACMEState(const std::string& value) {
  FACMEState = value;
  Changed();
}
void TServerTransportTLS_JSON::SetACMEUseProductionServer(bool value) {
  FACMEUseProductionServer = value;
  Changed();
}
void TServerTransportTLS_JSON::SetDisableAutoRenewal(bool value) {
  FDisableAutoRenewal = value;
  Changed();
}
void TServerTransportTLS_JSON::SetSendOptionalRootCAInServerChain(bool value) {
  FSendOptionalRootCAInServerChain = value;
  Changed();
}
void TServerTransportTLS_JSON::SetProxyServerName(const std::string& value) {
  FProxyServerName = value;
  Changed();
}
void TServerTransportTLS_JSON::SetQDPHosts(const std::string& value) {
  FQDPHosts = value;
  Changed();
}
void TServerTransportTLS_JSON::SetQDDHosts(const std::string& value) {
  FQDDHosts = value;
  Changed();
}
void TServerTransportTLS_JSON::SetMinimumTLSCipherSuiteSecurityLevel(
    TTLSCipherSuiteSecurityLevel value) {
  FMinimumTLSCipherSuiteSecurityLevel = value;
  Changed();
}
void TServerTransportTLS_JSON::SetBound_IP(const std::string& value) {
  FBound_IP = value;
  Changed();
}
void TServerTransportTLS_JSON::SetHostname(const std::string& value) {
  FHostname = value;
  Changed();
}
void TServerTransportTLS_JSON::SetEnabled(bool value) {
  FEnabled = value;
  Changed();
}
void TServerTransportTLS_JSON::SetPort(int value) {
  FPort = value;
  Changed();
}
void TServerTransportTLS_JSON::SetServerCertificateCommonName(const std::string& value) {
  FServerCertificateCommonName = value;
  Changed();
}

void TServerTransportTLS_JSON::GetAllowedClientCAs(TStringList& clientCAs) {
  clientCAs.Clear();
  clientCAs.AddStrings(*FAllowedClientCAs);
}

void TServerTransportTLS_JSON::SetAllowedClientCAs(const TStringList& clientCAs) {
  FAllowedClientCAs->Clear();
  FAllowedClientCAs->AddStrings(clientCAs);
  Changed();
}

void TServerTransportTLS_JSON::GetCipherOverrides(TStringList& cipherKeyValues) {
  cipherKeyValues.Clear();
  cipherKeyValues.AddStrings(*FCipherOverrides);
}

void TServerTransportTLS_JSON::SetCipherOverrides(const TStringList& cipherKeyValues) {
  FCipherOverrides->Clear();
  FCipherOverrides->AddStrings(cipherKeyValues);
}

bool TServerTransportTLS_JSON::GetEnabledProtocols(const std::string& version) {
  return FEnabledProtocols->IndexOf(version) >= 0;
}

void TServerTransportTLS_JSON::SetEnabledProtocols(const std::string& version, bool value) {
  const int index = FEnabledProtocols->IndexOf(version);
  if (value && index < 0) FEnabledProtocols->Add(version);
  if (!value && index >= 0) FEnabledProtocols->Delete(index);
}

TRef<IJSONObject> TServerTransportTLS_JSON::GetasJSON() {
  return BuildJSON(*this);
}

std::string TServerTransportTLS_JSON::GetasJSONString() {
  return GetasJSON()->GetcompactText();
}

void TServerTransportTLS_JSON::SetasJSON(const TRef<IJSONObject>& value) {
  if (!value) return;
  const TTLSJSONSettings s = ReadJSONSettings(*value);
  ApplyJSONSettings(*this, s);
  if (s.HasAllowedClientCAs) {
    FAllowedClientCAs->Clear();
    FAllowedClientCAs->AddStrings(s.AllowedClientCAs);
  }
  ApplyJSONSettingsRest(*this, s);
  if (s.HasCipherOverrides) SetCipherOverrides(s.CipherOverrides);
  if (s.HasEnabledProtocols) {
    FEnabledProtocols->Clear();
    for (int index = 0; index < s.EnabledProtocols.Count(); ++index)
      FEnabledProtocols->Add(s.EnabledProtocols[index]);
  }
}

void TServerTransportTLS_JSON::SetasJSONString(const std::string& value) {
  if (value.empty()) return;
  SetasJSON(ParseJSONObject(value));
}

}  // namespace halyard

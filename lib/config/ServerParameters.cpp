// The settings of a messaging server installation.
#include "config/ServerParameters.h"

#include <cmath>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr const char* kServer = "SERVER";
constexpr const char* kTaskLimit = "TASKLIMIT";
constexpr const char* kAllowedIP = "ALLOWED_IP";
constexpr const char* kMonitorServers = "MONITOR_SERVERS";
constexpr const char* kProxyServers = "CINDRAL_SERVER";
constexpr const char* kRESTAvailability = "RESTHandling_Availability_Enabled";
constexpr const char* kMaxSaveWorkLists = "MaxSaveWorkLists";
constexpr const char* kXHTMLDisplayEncoding = "XHTMLDisplayEncoding";
// A task never run counts as last run 1000 minutes ago.
constexpr double kNeverRunAgoDays = 60000.0 / 86400.0;
constexpr double kMinutesPerDay = 24.0 * 60.0;

}  // namespace

std::string TServerParameters::BaseFolder(const char* name) {
  return GetFramework()->Base_Directory() + name + GetPathDelim();
}
std::string TServerParameters::DefaultActiveDirectory() { return BaseFolder("ACTIVE"); }
std::string TServerParameters::DefaultTolvaneOutputFolder() { return BaseFolder("INCOMING"); }
std::string TServerParameters::DefaultUploadDirectory() { return BaseFolder("UPLOADS"); }

bool TServerParameters::DefaultCheckForBadEscaping() {
  return SameText(GetServerCountry(), "Australia");
}

bool TServerParameters::IsMessagingServerApplication() { return false; }

bool TServerParameters::DefaultHTTPCompressionDEFLATE() { return !IsMessagingServerApplication(); }

TDateTime TServerParameters::CurrentTime() { return Now(); }

bool TServerParameters::KeyHoldsText(const char* key) {
  TConfigBracket bracket(false);
  return !ConfigStorage(TConfigStore::csGlobal)->ReadString(kServer, key, "").empty();
}

bool TServerParameters::GetActiveDirectorySet() { return KeyHoldsText("MESSAGEDIR"); }
bool TServerParameters::GetTolvaneOutputDirectorySet() { return KeyHoldsText("TOLVANE_OUTPUT"); }

// ---------------------------------------------------------------------------------------------
// Hand-read keys

bool TServerParameters::GetMonitorUptime() {
  std::string text;
  {
    TConfigBracket bracket(false);
    text = ConfigStorage(TConfigStore::csGlobal)->ReadString(kServer, kMonitorServers, "FALSE");
  }
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  int number = 0;
  return TryStrToInt(text, number) && number != 0;
}

void TServerParameters::SetMonitorUptime(bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kServer, kMonitorServers, value ? "True" : "False");
}

bool TServerParameters::GetRESTHandling_Availability_Enabled() {
  TConfigBracket bracket(false);
  if (ConfigStorage(TConfigStore::csShared)->ReadBool(kServer, kRESTAvailability, false))
    return true;
  return ConfigStorage(TConfigStore::csGlobal)->ReadBool(kServer, kRESTAvailability, true);
}

void TServerParameters::SetRESTHandling_Availability_Enabled(bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(kServer, kRESTAvailability, value);
}

int TServerParameters::GetMaxSaveWorkLists() {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadInteger(kServer, kMaxSaveWorkLists, 1);
}

void TServerParameters::SetMaxSaveWorkLists(int value) {
  if (value < 1) throw Exception("MaxSaveWorkLists must be >= 1");
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteInteger(kServer, kMaxSaveWorkLists, value);
}

THL7ServerType TServerParameters::GetServerType() {
  const int stored = GetiServerType();
  if (stored < 0 || stored > static_cast<int>(THL7ServerType::stHistory))
    return THL7ServerType::stPractice;
  return static_cast<THL7ServerType>(stored);
}

void TServerParameters::SetServerType(THL7ServerType value) {
  SetiServerType(static_cast<int>(value));
}

THL7ED_Encoding TServerParameters::GetXHTMLDisplayEncoding() {
  int stored = 0;
  {
    TConfigBracket bracket(false);
    stored = ConfigStorage(TConfigStore::csGlobal)->ReadInteger(kServer, kXHTMLDisplayEncoding, 0);
  }
  if (stored < 0 || stored > static_cast<int>(THL7ED_Encoding::enBase64))
    return THL7ED_Encoding::enASCII;
  return static_cast<THL7ED_Encoding>(stored);
}

void TServerParameters::SetXHTMLDisplayEncoding(THL7ED_Encoding value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteInteger(kServer, kXHTMLDisplayEncoding, static_cast<int>(value));
}

void TServerParameters::Reset_XHTMLDisplayEncoding() {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kServer, kXHTMLDisplayEncoding);
}

bool TServerParameters::GetUpdatingSTFFromMaster() {
  TConfigBracket bracket(false);
  return FUpdatingSTFFromMaster;
}

void TServerParameters::SetUpdatingSTFFromMaster(bool value) {
  TConfigBracket bracket(true);
  FUpdatingSTFFromMaster = value;
}

// A task that has no stored time runs now and its time is stored, whatever the interval (a
// daily task would otherwise never run).
bool TServerParameters::OkToExecuteTaskNow(const std::string& taskName, int minuteInterval) {
  TConfigBracket bracket(true);
  TRef<IebStorage> state = ConfigStorage(TConfigStore::csState);
  const TDateTime now = CurrentTime();
  if (state->ValueExists(kTaskLimit, taskName)) {
    const TDateTime last = state->ReadDateTime(kTaskLimit, taskName, now - kNeverRunAgoDays);
    const double minutes = std::floor(std::fabs(now - last) * kMinutesPerDay + 1e-9);
    if (minutes < minuteInterval) return false;
  }
  state->WriteDateTime(kTaskLimit, taskName, now);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Lists

void TServerParameters::ProxyServers(TStringList& list) {
  std::string text;
  {
    TConfigBracket bracket(false);
    text = ConfigStorage(TConfigStore::csGlobal)->ReadString(kServer, kProxyServers, "");
  }
  if (!text.empty() && text.find('"') == std::string::npos) text = "\"" + text + "\"";
  list.SetCommaText(text);
}

// Two or more entries are each quoted, so that reading gives them back one by one; a single
// entry stays bare, the form older versions read.
void TServerParameters::UpdateProxyServers(const TStringList& list) {
  std::string text;
  if (list.Count() == 1) {
    text = list[0];
  } else {
    for (int i = 0; i < list.Count(); ++i) {
      std::string quoted = "\"";
      for (char c : list[i]) {
        if (c == '"') quoted += '"';
        quoted += c;
      }
      quoted += '"';
      if (i > 0) text += ',';
      text += quoted;
    }
  }
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kServer, kProxyServers, text);
}

void TServerParameters::ReadCommaList(const char* section, TStringList& list) {
  std::string text;
  {
    TConfigBracket bracket(false);
    text = ConfigStorage(TConfigStore::csGlobal)->ReadString(section, kAllowedIP, "");
  }
  list.SetCommaText(text);
}

void TServerParameters::WriteCommaList(const char* section, const TStringList& list) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(section, kAllowedIP, list.CommaText());
}

void TServerParameters::WebAccessIPList(TStringList& list) { ReadCommaList("WEBACCESS", list); }
void TServerParameters::SaveWebAccessIPList(const TStringList& list) {
  WriteCommaList("WEBACCESS", list);
}
void TServerParameters::HL7LocalNetworkDomainAccessIPList_PlainText(TStringList& list) {
  ReadCommaList("NETWORK_HL7_LOCAL_NETWORK_DOMAIN_PLAIN_TEXT", list);
}
void TServerParameters::SaveHL7LocalNetworkDomainAccessIPList_PlainText(const TStringList& list) {
  WriteCommaList("NETWORK_HL7_LOCAL_NETWORK_DOMAIN_PLAIN_TEXT", list);
}
void TServerParameters::HL7LocalNetworkDomainAccessIPList_TLS(TStringList& list) {
  ReadCommaList("NETWORK_HL7_LOCAL_NETWORK_DOMAIN_TLS", list);
}
void TServerParameters::SaveHL7LocalNetworkDomainAccessIPList_TLS(const TStringList& list) {
  WriteCommaList("NETWORK_HL7_LOCAL_NETWORK_DOMAIN_TLS", list);
}
void TServerParameters::UDPKeys(TStringList& list) {
  std::string text;
  {
    TConfigBracket bracket(false);
    text = ConfigStorage(TConfigStore::csGlobal)->ReadString(kServer, "UDP_KEYS", "");
  }
  list.SetCommaText(text);
}

}  // namespace halyard

// The LLP listeners.
#include "config/OpenLLPConfig.h"

#include <mutex>

#include "config/ServerTransportTLS.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"

namespace halyard {

struct TLLPOwnerLink {
  std::mutex Lock;
  TOpenLLPConfig* Owner = nullptr;
};

namespace {

constexpr const char* kOwnerGone =
    "LLP listener %s changed after its configuration was released; the change is not saved";

bool IsListenerKey(const std::string& key) {
  return key.rfind(kLLPListenerPrefix, 0) == 0;
}

}  // namespace

bool IsLLPListenerTLSConfigKey(const std::string& section, const std::string& key, IebStorage*) {
  return IsListenerKey(section) && key == "TLS_CONFIG";
}

// ---- TLLPListenConfig ----------------------------------------------------------------------

TLLPListenConfig::TLLPListenConfig(const std::string& key)
    : FKey(key),
      FTLSConfig(MakeRef<TServerTransportTLS_JSON>(TServerTransportTLS_JSON::TChangeEvent(
          [this](IServerTransportTLS&) { ServerTransportChanged(); }))) {}

TLLPListenConfig::~TLLPListenConfig() = default;

int TLLPListenConfig::GetPort() {
  return FTLSConfig->GetPort();
}
bool TLLPListenConfig::GetTLSEnabled() {
  return FTLSConfig->GetEnabled();
}
TRef<IServerTransportTLS> TLLPListenConfig::GetTLSConfig() {
  return FTLSConfig;
}

void TLLPListenConfig::SetActiveConnections(int value) {
  FActiveConnections = value;
  ServerTransportChanged();
}
// The TLS settings report the change themselves.
void TLLPListenConfig::SetPort(int value) {
  FTLSConfig->SetPort(value);
}
void TLLPListenConfig::SetTLSEnabled(bool value) {
  FTLSConfig->SetEnabled(value);
}
void TLLPListenConfig::SetUserName(const std::string& value) {
  FUserName = value;
  ServerTransportChanged();
}

void TLLPListenConfig::SetMaxFrameSize(int bytes) {
  FMaxFrameSize = bytes >= 1 ? bytes : kLLPDefaultMaxFrameSize;
  ServerTransportChanged();
}
void TLLPListenConfig::SetReplyTimeout(int ms) {
  FReplyTimeout = ms >= 0 ? ms : kLLPDefaultReplyTimeout;
  ServerTransportChanged();
}
void TLLPListenConfig::SetIdleTimeout(int ms) {
  FIdleTimeout = ms >= 0 ? ms : kLLPDefaultIdleTimeout;
  ServerTransportChanged();
}
void TLLPListenConfig::SetFrameTimeout(int ms) {
  FFrameTimeout = ms >= 0 ? ms : kLLPDefaultFrameTimeout;
  ServerTransportChanged();
}

void TLLPListenConfig::BindOwner(const std::shared_ptr<TLLPOwnerLink>& owner) {
  FOwner = owner;
}

void TLLPListenConfig::ServerTransportChanged() {
  if (!FOwner) return;
  std::lock_guard<std::mutex> guard(FOwner->Lock);
  if (FOwner->Owner) {
    FOwner->Owner->ListenerChanged(*this);
    return;
  }
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendFmtMsg(llInfo, mtWarning, kOwnerGone, {FKey});
  });
}

// ---- TOpenLLPConfig ------------------------------------------------------------------------

TOpenLLPConfig::TOpenLLPConfig(const TRef<IFramework>& framework)
    : TOpenLLPConfigGen(framework), FLink(std::make_shared<TLLPOwnerLink>()) {
  FLink->Owner = this;
}

TOpenLLPConfig::~TOpenLLPConfig() {
  std::lock_guard<std::mutex> guard(FLink->Lock);
  FLink->Owner = nullptr;
}

void TOpenLLPConfig::DeleteListener(const std::string& key) {
  if (!IsListenerKey(key)) throw EQDException("Invalid key");
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->EraseSection(key);
}

TRef<ILLPListenConfig> TOpenLLPConfig::GetListener(const std::string& key) {
  TRef<TLLPListenConfig> listener = MakeRef<TLLPListenConfig>(key);
  {
    TConfigBracket bracket(false);
    TRef<IebStorage> global = ConfigStorage(TConfigStore::csGlobal);
    listener->SetPort(global->ReadInteger(key, "PORT", 0));
    listener->SetActiveConnections(global->ReadInteger(key, "MAXCONNECTIONS", 2));
    listener->SetUserName(global->ReadString(key, "USERNAME", ""));
    listener->SetMaxFrameSize(
        global->ReadInteger(key, "MLLP_MAX_FRAME_SIZE", kLLPDefaultMaxFrameSize));
    listener->SetReplyTimeout(
        global->ReadInteger(key, "MLLP_REPLY_TIMEOUT", kLLPDefaultReplyTimeout));
    listener->SetIdleTimeout(
        global->ReadInteger(key, "MLLP_IDLE_TIMEOUT", kLLPDefaultIdleTimeout));
    listener->SetFrameTimeout(
        global->ReadInteger(key, "MLLP_FRAME_TIMEOUT", kLLPDefaultFrameTimeout));
    listener->GetTLSConfig()->SetasJSONString(global->ReadString(key, "TLS_CONFIG", ""));
    listener->SetTLSEnabled(global->ReadBool(key, "TLS_ENABLED", false));
  }
  // Bound only now, so that loading writes nothing back.
  listener->BindOwner(FLink);
  return listener;
}

int TOpenLLPConfig::GetLLPListenerCount() {
  TStringList keys;
  Listeners(keys);
  return keys.Count();
}

void TOpenLLPConfig::Listeners(TStringList& keys) {
  TStringList sections;
  {
    TConfigBracket bracket(false);
    ConfigStorage(TConfigStore::csGlobal)->ReadSections(sections);
  }
  for (int index = 0; index < sections.Count(); ++index)
    if (IsListenerKey(sections[index])) keys.Add(sections[index]);
}

void TOpenLLPConfig::SetListener(const std::string& key, const TRef<ILLPListenConfig>& listener) {
  HALYARD_ASSERT(listener, "SetListener without a listener");
  HALYARD_ASSERT(IsListenerKey(key), "SetListener with a key outside LLPLISTENER\\");
  TConfigBracket bracket(true);
  TRef<IebStorage> global = ConfigStorage(TConfigStore::csGlobal);
  global->WriteInteger(key, "PORT", listener->GetPort());
  global->WriteInteger(key, "MAXCONNECTIONS", listener->GetActiveConnections());
  global->WriteString(key, "USERNAME", listener->GetUserName());
  global->WriteInteger(key, "MLLP_MAX_FRAME_SIZE", listener->GetMaxFrameSize());
  global->WriteInteger(key, "MLLP_REPLY_TIMEOUT", listener->GetReplyTimeout());
  global->WriteInteger(key, "MLLP_IDLE_TIMEOUT", listener->GetIdleTimeout());
  global->WriteInteger(key, "MLLP_FRAME_TIMEOUT", listener->GetFrameTimeout());
  global->WriteBool(key, "TLS_ENABLED", listener->GetTLSEnabled());
  if (listener->GetTLSEnabled())
    global->WriteString(key, "TLS_CONFIG", listener->GetTLSConfig()->GetasJSONString());
}

TRef<ILLPListenConfig> TOpenLLPConfig::NewListener() {
  std::string key = kLLPListenerPrefix;
  key += "NewListener";
  return MakeRef<TLLPListenConfig>(key);
}

void TOpenLLPConfig::ListenerChanged(ILLPListenConfig& listener) {
  SetListener(listener.GetKey(), TRef<ILLPListenConfig>(&listener));
}

}  // namespace halyard

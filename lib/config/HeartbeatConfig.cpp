// Heartbeat monitors, capture, the OpenPGP program's settings and pass-phrase cache, compliance.
#include "config/HeartbeatConfig.h"

#include <openssl/crypto.h>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {

namespace {

// Keeps the settings of heartbeat monitors and document capture, and caches pass phrases in
// memory. A monitor is listed as a key in one section and has its settings in a section of its
// own; THeartbeatMonitors manages the list and obtains its heartbeat objects from
// THeartBeat::CreateForKey. Listing and settings are independent, so discarding a monitor takes
// both Remove and EraseSettings. Contact times go to the state store, the other settings written
// here to the global one. The pass-phrase cache uses no store and guards its map with a mutex.
constexpr const char* kMonitorsSection = "HEARTBEAT-MONITORS";
constexpr const char* kHeartbeatSection = "HEARTBEAT";
constexpr const char* kKeyNameKey = "KEY_NAME";
constexpr const char* kLastConnectionKey = "LAST_CONNECTION";
constexpr const char* kLastEmailTimeKey = "LAST_EMAIL_TIME";
constexpr const char* kContactListKey = "CONTACT_LIST";
constexpr const char* kCaptureSection = "CAPTURE_MESSAGE";
constexpr const char* kIgnoredProviderIDsKey = "IGNORED_PROV_IDs";
constexpr const char* kCaptureSettingsSection = "CAPTURE SETTINGS";
constexpr const char* kSearchStringKey = "SEARCH_STRING";
constexpr const char* kDefaultSearchString = "re:";

// OPENSSL_cleanse is used because a plain memset on memory about to be freed may be optimised
// away. The string keeps its length; removing it is left to the caller.
void Wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THeartBeat

THeartBeat::THeartBeat(const TRef<IFramework>& framework, const std::string& keyName)
    : THeartBeatGen(framework), FKey(keyName) {
  // The key "LAB" gives "HEARTBEAT-LAB". The parentheses matter: "-" + FKey has to become a
  // std::string first, since two character pointers cannot be added.
  FSection = FKey.empty() ? std::string(kHeartbeatSection) : kHeartbeatSection + ("-" + FKey);
}

TRef<IHeartbeat> THeartBeat::CreateForKey(const std::string& keyName,
                                          const TRef<IFramework>& framework) {
  TRef<THeartBeat> heartbeat = MakeRef<THeartBeat>(framework, keyName);
  // The name is written only when it differs, so fetching a monitor whose name is already stored
  // causes no write. When it does differ, GetHeartbeat and GetList write to the store as well,
  // because they come through here.
  if (!SameText(heartbeat->GetKeyname(), keyName)) {
    TConfigBracket bracket(true);
    heartbeat->ConfigStorage(TConfigStore::csGlobal)
        ->WriteString(heartbeat->FSection, kKeyNameKey, keyName);
  }
  return heartbeat;
}

void THeartBeat::SetLastContact(TDateTime value) {
  TConfigBracket bracket(true);
  TRef<IebStorage> state = ConfigStorage(TConfigStore::csState);
  state->WriteDateTime(FSection, kLastConnectionKey, value);
  // The step is a calendar month and not a fixed number of days: a contact on 15 March sets the
  // last e-mail time to 15 February.
  state->WriteDateTime(FSection, kLastEmailTimeKey, IncMonth(value, -1));
}

void THeartBeat::EraseSettings() {
  TConfigBracket bracket(true);
  // Only the global store is cleared. The times written by SetLastContact are in the state store
  // and remain.
  ConfigStorage(TConfigStore::csGlobal)->EraseSection(FSection);
}

void THeartBeat::GetEmailList(TStringList* list) {
  HALYARD_ASSERT(list, "Assertion failure");
  TConfigBracket bracket(false);
  // A missing key reads as "" and leaves the list empty, not with its earlier contents.
  list->SetCommaText(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(FSection, kContactListKey, ""));
}

void THeartBeat::SetEmailList(const TStringList& list) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(FSection, kContactListKey, list.CommaText());
}

// ---------------------------------------------------------------------------------------------
// THeartbeatMonitors

int THeartbeatMonitors::GetCount() {
  TStringList monitors;
  GetMonitors(monitors);
  return monitors.Count();
}

TRef<IHeartbeat> THeartbeatMonitors::AddNew(const std::string& keyName) {
  {
    // The block ends this bracket before CreateForKey may open its own. The key name is the entry
    // and its value stays empty, so adding a listed name again does not lengthen the list.
    TConfigBracket bracket(true);
    ConfigStorage(TConfigStore::csGlobal)->WriteString(kMonitorsSection, keyName, "");
  }
  return THeartBeat::CreateForKey(keyName, GetFramework());
}

TRef<IHeartbeat> THeartbeatMonitors::GetHeartbeat(const std::string& keyName) {
  return THeartBeat::CreateForKey(keyName, GetFramework());
}

TRef<IHeartbeat> THeartbeatMonitors::GetList(int index) {
  TStringList monitors;
  // The list is read anew on each call, so an index taken from an earlier GetCount holds only
  // while no monitor is added or removed in between.
  GetMonitors(monitors);
  return THeartBeat::CreateForKey(monitors[index], GetFramework());
}

void THeartbeatMonitors::GetMonitors(TStringList& monitors) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSection(kMonitorsSection, monitors);
}

void THeartbeatMonitors::Remove(const std::string& keyName) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kMonitorsSection, keyName);
}

// ---------------------------------------------------------------------------------------------
// TCaptureMessage

std::string TCaptureMessage::GetHalyardSearchString() {
  TConfigBracket bracket(false);
  // Lower-casing here as well as in the setter covers a text that reached the store in another
  // way.
  return LowerCase(
      ConfigStorage(TConfigStore::csGlobal)
          ->ReadString(kCaptureSettingsSection, kSearchStringKey, kDefaultSearchString));
}

void TCaptureMessage::SetHalyardSearchString(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kCaptureSettingsSection, kSearchStringKey, LowerCase(value));
}

void TCaptureMessage::GetIgnoredProviderIDs(TStringList& providerIDs) {
  // Parsing uses a local list, so the caller's list keeps its own delimiter and quote settings. It
  // is cleared only after the read, so a read that throws leaves it unchanged.
  TStringList parsed;
  parsed.SetDelimiter(',');
  parsed.SetQuoteChar('"');
  {
    TConfigBracket bracket(false);
    parsed.SetDelimitedText(ConfigStorage(TConfigStore::csGlobal)
                                ->ReadString(kCaptureSection, kIgnoredProviderIDsKey, ""));
  }
  providerIDs.Clear();
  for (int index = 0; index < parsed.Count(); ++index) providerIDs.Add(parsed[index]);
}

void TCaptureMessage::SetIgnoredProviderIDs(const TStringList& providerIDs) {
  TStringList items;
  // Delimiter and quote character must equal those in GetIgnoredProviderIDs. An identifier
  // containing a comma is then stored in quotes and comes back as one item, not two.
  items.SetDelimiter(',');
  items.SetQuoteChar('"');
  for (int index = 0; index < providerIDs.Count(); ++index) items.Add(providerIDs[index]);
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kCaptureSection, kIgnoredProviderIDsKey, items.DelimitedText());
}

// ---------------------------------------------------------------------------------------------
// TGNUPGConfig

TGNUPGConfig::~TGNUPGConfig() {
  // No lock is taken, because nobody else may still be using the object while it is destroyed.
  for (auto& entry : FPassPhrases) Wipe(entry.second);
}

std::string TGNUPGConfig::GetPassphrase(const std::string& keyName) {
  std::lock_guard<std::mutex> guard(FPPLock);
  auto found = FPassPhrases.find(keyName);
  // The result is a copy made under the lock. Wiping the cached entry later does not reach that
  // copy.
  return found == FPassPhrases.end() ? std::string() : found->second;
}

void TGNUPGConfig::SetPassphrase(const std::string& keyName, const std::string& value) {
  std::lock_guard<std::mutex> guard(FPPLock);
  auto found = FPassPhrases.find(keyName);
  if (found != FPassPhrases.end()) {
    // The old bytes are overwritten before the entry is erased. Assigning the new value over the
    // old one could free the earlier buffer with the pass phrase still in it.
    Wipe(found->second);
    FPassPhrases.erase(found);
  }
  // An empty value is not stored, so an empty result from GetPassphrase means that nothing is
  // cached.
  if (!value.empty()) FPassPhrases.emplace(keyName, value);
}

}  // namespace halyard

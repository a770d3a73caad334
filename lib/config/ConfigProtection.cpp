// Protected settings of the configuration.
#include "config/ConfigProtection.h"

#include "config/ConfigExceptions.h"
#include "config/ConfigObjectBase.h"
#include "config/ConfigValues.h"
#include "config/OpenLLPConfig.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "platform/MachineSecretKey.h"
#include "store/IniFiles.h"
#include "store/ebIniStore.h"
#include "store/ebStorageBase.h"
#include "store/ebStorageProtection.h"

namespace halyard {

namespace {

struct TProtectedPair {
  const char* Section;
  const char* Key;
};

const TProtectedPair kProtectedPairs[] = {
    {"COMPLIANCE", "AHML_Password"},
    {"DATABASE", "password"},
    {"PKI", "PASSWORD"},
    {"VMRCACHE", "CouchDbPassword"},
    {"SERVER_ONLINE", "MFA_EmailGateway_SMTP_Password"},
    {"SERVER_ONLINE_SMS_TELSTRA", "OAuth2_Secret"},
    {"APPOINTMENTS", "SMSPASSWORD"},
    {"ELECTRONIC_PRESCRIBING", "AUTHORISATION_KEY"},
};

bool StartsWithText(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

// Secrets imported in clear, or written by an older version, are enciphered at the first start
// after the import or the upgrade; later starts find nothing left to do. A store without a
// usable key keeps them (logged) until a start that has one.
void EncipherClearSecrets(IebStorage& global) {
  if (global.GetFileName().empty()) return;
  try {
    TConfigBracket bracket(true);
    const int rewritten = EncipherClearSecretSettings(global, MachineKeyFileOf(global));
    if (rewritten > 0)
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(2, "Secret settings stored in clear were enciphered", IntToStr(rewritten));
  } catch (const EConfigSecretError& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llError, "Secret settings stored in clear were not enciphered", e.what());
  }
}

}  // namespace

bool IsServerTransportACMEStateKey(const std::string& section, const std::string& key,
                                   IebStorage*) {
  return StartsWithText(section, kServerTransportTLSPrefix) && SameText(key, "ACME_State");
}

bool IsDocumentNotificationSaltKey(const std::string& section, const std::string& key,
                                   IebStorage*) {
  return SameText(section, "DocumentNotification") && StartsWithText(TrimLeft(key), "salt_");
}

bool IsRecentPatientsKey(const std::string& section, const std::string& key, IebStorage*) {
  return SameText(key, "recentPatients") && StartsWithText(TrimLeft(section), "online_settings_user_");
}

namespace {

void AddConfigurationSecrets(IebStorageProtection& protection) {
  for (const TProtectedPair& pair : kProtectedPairs)
    protection.AddProtectedSectionKey(pair.Section, pair.Key);
  for (const auto& [section, key] : ConfigSecretKeys())
    protection.AddProtectedSectionKey(section, key);
  protection.AddSectionKeyProtectionFunc(IsServerTransportACMEStateKey);
  protection.AddSectionKeyProtectionFunc(IsDocumentNotificationSaltKey);
  protection.AddSectionKeyProtectionFunc(IsRecentPatientsKey);
  protection.AddSectionKeyProtectionFunc(IsLLPListenerTLSConfigKey);
}

// The one-time import of the installation's old ini file: its secrets reach the database
// enciphered and the copy kept beside it without them. It runs inside the making of the store,
// where the framework's log cannot be had: the making of a machine key is logged at start-up,
// and without a usable key the secrets are imported in clear and EncipherClearSecrets enciphers
// (or logs) them at start-up.
void HandleImportedSecrets(TCustomIniFile& forDatabase, TCustomIniFile& forCopy,
                           const std::string& databaseFile) {
  TRef<TebStorageProtection> protection = MakeRef<TebStorageProtection>();
  AddConfigurationSecrets(*protection);
  RemoveProtectedEntries(forCopy, *protection, nullptr);
  TDeferMachineKeyLog deferKeyLog;
  try {
    EncipherClearSecretValues(forDatabase, MachineKeyFileOfSettings(databaseFile));
  } catch (const EConfigSecretError&) {
  }
}

}  // namespace

void ProtectConfigurationSecrets(IebStorage& storage) {
  TRef<IebStorageProtection> protection = storage.GetProtection();
  if (!protection) return;
  // The first rule answers for its bare prefix: a protection that has the rules has everything.
  if (protection->IsSectionKeyProtected(kServerTransportTLSPrefix, "ACME_State", &storage)) return;
  AddConfigurationSecrets(*protection);
}

void ProtectConfigurationStores() {
  LogPendingMachineKeyNotes();
  TRef<IFramework> framework = Framework();
  if (TRef<IebStorage> global = framework->GlobalStorage()) {
    ProtectConfigurationSecrets(*global);
    EncipherClearSecrets(*global);
  }
  if (TRef<IebStore> store = framework->Store())
    if (TRef<IebStateStorage> state = store->StateStore()) ProtectConfigurationSecrets(*state);
}

void InstallConfigurationProtectionHook() {
  SetScopeStoreProtector(ProtectConfigurationSecrets);
  SetImportedSecretsHandler(HandleImportedSecrets);
}

}  // namespace halyard

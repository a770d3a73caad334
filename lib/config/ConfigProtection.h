// Protection of secret and personal settings: the pairs and rules registered on the global and
// the state store, as soon as the store makes them and again at start-up.
#pragma once

#include <string>

#include "core/ebStorageIntf.h"

namespace halyard {

// The section of each server transport's TLS settings begins with this prefix.
inline constexpr const char* kServerTransportTLSPrefix = "SERVER_TRANSPORT_TLS_";

// Registers the protected pairs, every secret property of the configuration tables and the three
// rules on the store's protection. A protection that already has them gets nothing more.
void ProtectConfigurationSecrets(IebStorage& storage);
// The start-up procedure: ProtectConfigurationSecrets on the process framework's global store,
// whose secret settings stored in clear (imported, or written by an older version) are then
// enciphered, and on the state store. Exceptions of the stores pass; a missing machine key is
// logged, and the clear values wait for a later start.
void ProtectConfigurationStores();
// Makes lib/store call ProtectConfigurationSecrets for each global and state scope store it
// makes, before any other code can use it, and encipher the secrets of an old installation ini
// file in the import that moves it into the settings database.
void InstallConfigurationProtectionHook();

// The rules, given the trimmed section and key; letter case is ignored.
bool IsServerTransportACMEStateKey(const std::string& section, const std::string& key,
                                   IebStorage* storage);
bool IsDocumentNotificationSaltKey(const std::string& section, const std::string& key,
                                   IebStorage* storage);
bool IsRecentPatientsKey(const std::string& section, const std::string& key,
                         IebStorage* storage);

}  // namespace halyard

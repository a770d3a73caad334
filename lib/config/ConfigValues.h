// How configuration objects keep values that are more than one store call: HL7 values as their
// field text, and secret settings enciphered at rest with the installation's machine key.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "collections/HDValue.h"
#include "core/ebStorageIntf.h"

namespace halyard {

class IHL7CE;
class TCustomIniFile;
class IHL7XCNList;

// ---------------------------------------------------------------------------------------------
// HL7 field text
//
// The field text of HD lists and CE lists with the default encoding characters: repetitions
// separated by "~", components by "^", and "|", "^", "~", "\" and "&" inside a component written
// as the escapes \F\, \S\, \R\, \E\ and \T\. Trailing empty components are left out. These are
// the narrow forms the configuration needs; the HL7 decoders take over the same texts.

// The text of one HD; "" for null.
std::string ConfigHDToText(const TRef<IHL7HD>& hd);
// The first HD of a text, or null when the text holds none (empty text, or only empty
// repetitions).
TRef<IHL7HD> ConfigTextToFirstHD(const std::string& text);
// A new HD from the first HD of a text; three empty components when the text holds none.
TRef<IHL7HD> ConfigTextToHD(const std::string& text);
// The text of a list of HDs; null or empty gives "".
std::string ConfigHDListToText(const TRef<IHL7HDList>& list);
// A new list of the HDs of a text, empty repetitions included as empty HDs except a lone empty
// text, which gives an empty list.
TRef<IHL7HDList> ConfigTextToHDList(const std::string& text);
// The CEs of a repeating CE field text, in order.
std::vector<TRef<IHL7CE>> ConfigTextToCEList(const std::string& text);
// XCN lists kept as the text of a repeating field: read as a new decoded list; written as the
// text of a new list holding a copy of every entry (HL7 2.3.1). One XCN uses TextToXCN and
// XCNToText (hl7/types/HL7DTTextConversions.h).
TRef<IHL7XCNList> ConfigTextToXCNList(const std::string& text);
std::string ConfigXCNListToText(const TRef<IHL7XCNList>& list);

// One component of field text with the default encoding characters: "|", "^", "~", "\" and "&"
// written as their escapes.
std::string EscapeFieldComponent(const std::string& text);

// ---------------------------------------------------------------------------------------------
// Secret settings

// The mark that begins an enciphered setting.
inline constexpr const char* kSecretSettingMarker = "enc1:";

// The machine key file of the installation whose global store is `globalStorage`: its settings
// file with the extension ".key". Raises EConfigSecretError "No machine key for secret settings:
// %s" when the store names no file.
std::string MachineKeyFileOf(IebStorage& globalStorage);
// The same for the installation's settings file `settingsFile`.
std::string MachineKeyFileOfSettings(const std::string& settingsFile);
// The plain text of a secret setting of `storage`, deciphered with the key of `keyFile`. A stored
// text without the marker (written before secrets were enciphered) is returned as it stands; ""
// stays "". A text that does not decipher raises EConfigSecretError "Cannot decipher setting [%s]
// %s" (section, key).
std::string ReadSecretSetting(IebStorage& storage, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              const std::string& keyFile);
// Stores `value` enciphered (the empty text as ""). Without a usable machine key raises
// EConfigSecretError "No machine key for secret settings: %s" and writes nothing.
void WriteSecretSetting(IebStorage& storage, const std::string& section, const std::string& key,
                        const std::string& value, const std::string& keyFile);
// The section/key pairs of every secret property of the tables.
const std::vector<std::pair<const char*, const char*>>& ConfigSecretKeys();
// Re-writes through WriteSecretSetting every secret property of `storage` that holds a clear
// value (imported from ini files, or written by an older version); the number re-written.
// Raises as WriteSecretSetting; values re-written before the failure stay enciphered.
int EncipherClearSecretSettings(IebStorage& storage, const std::string& keyFile);
// The same for the secret properties of an ini file's content.
int EncipherClearSecretValues(TCustomIniFile& ini, const std::string& keyFile);
// The settings database of a machine key file: "<name>.db3" for "<name>.key"; "" for a file
// without that extension.
inline constexpr const char* kSettingsFileExtension = ".db3";
std::string SettingsFileOfKey(const std::string& keyFile);
// The probe of TryMachineSecretKey for the secret settings: whether the settings database of the
// key file holds an enciphered secret setting (false when it does not exist).
bool SettingsFileHoldsEncipheredSecretSettings(const std::string& keyFile);

}  // namespace halyard

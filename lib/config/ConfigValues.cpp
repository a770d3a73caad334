// HL7 field text of configuration values and secret settings at rest.
#include "config/ConfigValues.h"

#include "config/ConfigExceptions.h"
#include "core/CharClass.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "platform/MachineSecretKey.h"
#include "platform/Paths.h"
#include "store/DISQLite3IniFile.h"
#include "store/SQLiteDB.h"
#include "util/ebSecretCipher.h"
#include "store/IniFiles.h"

namespace halyard {

namespace {

// ---------------------------------------------------------------------------------------------
// Encoding characters

std::string Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 2 < text.size() && text[i + 2] == '\\') {
      const char* replacement = nullptr;
      switch (text[i + 1]) {
        case 'F':
          replacement = "|";
          break;
        case 'S':
          replacement = "^";
          break;
        case 'R':
          replacement = "~";
          break;
        case 'E':
          replacement = "\\";
          break;
        case 'T':
          replacement = "&";
          break;
        default:
          break;
      }
      if (replacement) {
        out += replacement;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The components of one repetition, unescaped; sub-components are kept whole.
std::vector<std::string> Components(const std::string& repetition) {
  std::vector<std::string> components = Split(repetition, '^');
  for (std::string& component : components) component = Unescape(component);
  return components;
}

std::string Component(const std::vector<std::string>& components, std::size_t index) {
  return index < components.size() ? components[index] : std::string();
}

std::string JoinComponents(std::vector<std::string> components) {
  while (!components.empty() && components.back().empty()) components.pop_back();
  std::string out;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out += '^';
    out += EscapeFieldComponent(components[i]);
  }
  return out;
}

TRef<IHL7HD> HDOf(const std::string& repetition) {
  const std::vector<std::string> parts = Components(repetition);
  return MakeRef<TDefaultHD>(Component(parts, 0), Component(parts, 1), Component(parts, 2));
}

bool IsEmptyRepetition(const std::string& repetition) {
  return repetition.find_first_not_of('^') == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Machine key

TMachineSecretKey KeyFor(const std::string& fileName, TMachineKeyUse use) {
  TMachineSecretKey key{};
  std::string reason;
  if (!TryMachineSecretKey(fileName, key, reason, use))
    throw EConfigSecretError("No machine key for secret settings: %s", {reason});
  return key;
}

std::string AssociatedData(const std::string& section, const std::string& key) {
  std::string data = section;
  data += '\n';
  data += key;
  for (char& c : data) c = AsciiToUpper(c);
  return data;
}

}  // namespace

std::string EscapeFieldComponent(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '|':
        out += "\\F\\";
        break;
      case '^':
        out += "\\S\\";
        break;
      case '~':
        out += "\\R\\";
        break;
      case '\\':
        out += "\\E\\";
        break;
      case '&':
        out += "\\T\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// HL7 values

std::string ConfigHDToText(const TRef<IHL7HD>& hd) {
  if (!hd) return "";
  return JoinComponents({hd->GetNameSpaceID(), hd->GetUniversalID(), hd->GetUniversalIDType()});
}

TRef<IHL7HD> ConfigTextToFirstHD(const std::string& text) {
  for (const std::string& repetition : Split(text, '~'))
    if (!IsEmptyRepetition(repetition)) return HDOf(repetition);
  return nullptr;
}

TRef<IHL7HD> ConfigTextToHD(const std::string& text) {
  if (TRef<IHL7HD> hd = ConfigTextToFirstHD(text)) return hd;
  return MakeRef<TDefaultHD>();
}

std::string ConfigHDListToText(const TRef<IHL7HDList>& list) {
  if (!list) return "";
  std::string out;
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    if (index > 0) out += '~';
    out += ConfigHDToText(list->GetItem(index));
  }
  return out;
}

TRef<IHL7HDList> ConfigTextToHDList(const std::string& text) {
  TRef<IHL7HDList> list = NewHDList(IsValidHD);
  if (text.empty()) return list;
  for (const std::string& repetition : Split(text, '~')) list->Add(HDOf(repetition));
  return list;
}

std::vector<TRef<IHL7CE>> ConfigTextToCEList(const std::string& text) {
  std::vector<TRef<IHL7CE>> list;
  if (text.empty()) return list;
  for (const std::string& repetition : Split(text, '~')) {
    const std::vector<std::string> parts = Components(repetition);
    list.push_back(MakeRef<TDefaultCE>(Component(parts, 0), Component(parts, 1),
                                       Component(parts, 2), Component(parts, 3),
                                       Component(parts, 4), Component(parts, 5)));
  }
  return list;
}

TRef<IHL7XCNList> ConfigTextToXCNList(const std::string& text) {
  return TRef<IHL7XCNList>(MakeRef<TXCNDecoder>(text).get());
}

std::string ConfigXCNListToText(const TRef<IHL7XCNList>& list) {
  TRef<TXCNDecoder> copy = MakeRef<TXCNDecoder>();
  AssignXCNList(list, TRef<IHL7XCNList>(copy.get()));
  return copy->GetasText();
}

// ---------------------------------------------------------------------------------------------
// Secrets

std::string MachineKeyFileOf(IebStorage& globalStorage) {
  return MachineKeyFileOfSettings(globalStorage.GetFileName());
}

std::string MachineKeyFileOfSettings(const std::string& settingsFile) {
  if (settingsFile.empty())
    throw EConfigSecretError("No machine key for secret settings: %s", {"the store has no file"});
  const std::size_t slash = settingsFile.rfind('/');
  const std::size_t dot = settingsFile.rfind('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? settingsFile.substr(0, dot)
                               : settingsFile;
  return stem + ".key";
}

std::string ReadSecretSetting(IebStorage& storage, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              const std::string& keyFile) {
  const std::string stored = storage.ReadString(section, key, defaultValue);
  if (!IsEncipheredSecret(stored)) return stored;
  std::string plain;
  if (!TryDecipherSecret(KeyFor(keyFile, TMachineKeyUse::Read), stored,
                         AssociatedData(section, key), plain))
    throw EConfigSecretError("Cannot decipher setting [%s] %s", {section, key});
  return plain;
}

void WriteSecretSetting(IebStorage& storage, const std::string& section, const std::string& key,
                        const std::string& value, const std::string& keyFile) {
  if (value.empty()) {
    storage.WriteString(section, key, "");
    return;
  }
  storage.WriteString(
      section, key,
      EncipherSecret(KeyFor(keyFile, TMachineKeyUse::Write), value, AssociatedData(section, key)));
}

namespace {

// Settings and ini files both read and write strings by section and key.
template <class TSettings>
int EncipherClearSecrets(TSettings& settings, const std::string& keyFile) {
  int rewritten = 0;
  for (const auto& [section, key] : ConfigSecretKeys()) {
    const std::string stored = settings.ReadString(section, key, "");
    if (stored.empty() || IsEncipheredSecret(stored)) continue;
    settings.WriteString(section, key,
                         EncipherSecret(KeyFor(keyFile, TMachineKeyUse::Write), stored,
                                        AssociatedData(section, key)));
    ++rewritten;
  }
  return rewritten;
}

}  // namespace

int EncipherClearSecretSettings(IebStorage& storage, const std::string& keyFile) {
  return EncipherClearSecrets(storage, keyFile);
}

int EncipherClearSecretValues(TCustomIniFile& ini, const std::string& keyFile) {
  return EncipherClearSecrets(ini, keyFile);
}

std::string SettingsFileOfKey(const std::string& keyFile) {
  constexpr std::string_view kKeyExtension = ".key";
  if (keyFile.size() <= kKeyExtension.size() ||
      std::string_view(keyFile).substr(keyFile.size() - kKeyExtension.size()) != kKeyExtension)
    return std::string();
  return keyFile.substr(0, keyFile.size() - kKeyExtension.size()) + kSettingsFileExtension;
}

bool SettingsFileHoldsEncipheredSecretSettings(const std::string& keyFile) {
  const std::string settingsFile = SettingsFileOfKey(keyFile);
  if (!FileExists(settingsFile)) return false;
  // A connection of its own that only reads: the store may be in the middle of being made, or
  // of a write transaction on this thread.
  TSQLiteDatabase database;
  database.Open(settingsFile, false);
  database.SetBusyTimeout(kSettingsBusyTimeoutMs);
  TSQLiteStatement tables(database,
                          "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                          "name IN ('Sections', 'Keys')");
  if (!tables.Step() || tables.ColumnInt(0) != 2) return false;
  // The names compare as the store compares them (the columns' NOCASE collation).
  TSQLiteStatement value(database,
                         "SELECT k.KeyValue FROM Keys k JOIN Sections s ON s.SectionID = "
                         "k.SectionID WHERE s.SectionName = ?1 AND k.KeyName = ?2");
  for (const auto& [section, key] : ConfigSecretKeys()) {
    value.Reset();
    value.BindText(1, section);
    value.BindText(2, key);
    if (value.Step() && IsEncipheredSecret(value.ColumnText(0))) return true;
  }
  return false;
}

}  // namespace halyard

// Delivery settings.
#include "config/DeliveryConfig.h"

#include "config/ConfigExclusiveLock.h"
#include "config/ConfigValues.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/HL7DataTypesGen.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "hl7/types/HL7Validators.h"

namespace halyard {

namespace {

constexpr const char* kDeliveryReports = "DELIVERY_REPORTS";
constexpr const char* kUsersForReport = "USERSFORREPORT";
constexpr const char* kForwarding = "TOLVANE_FORWARDING";
constexpr const char* kBrannockClients = "BRANNOCK_CLIENTS";

// The repetitions of a field text (split at "~"; escapes keep "~" out of a value).
std::vector<std::string> Repetitions(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('~', start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// The identifier of one XCN text: its first component with the escapes undone.
std::string IDNumberOf(const std::string& xcnText) {
  const std::string first = xcnText.substr(0, xcnText.find('^'));
  std::string id;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] == '\\' && i + 2 < first.size() && first[i + 2] == '\\') {
      switch (first[i + 1]) {
        case 'F':
          id += '|';
          i += 2;
          continue;
        case 'S':
          id += '^';
          i += 2;
          continue;
        case 'R':
          id += '~';
          i += 2;
          continue;
        case 'E':
          id += '\\';
          i += 2;
          continue;
        case 'T':
          id += '&';
          i += 2;
          continue;
        default:
          break;
      }
    }
    id += first[i];
  }
  return id;
}

}  // namespace

// The read, the check and the write run under the settings file's exclusive lock, so that two
// writers adding different recipients at once both keep theirs.
void TDeliveryConfig::AddXCNUserForDeliveryReport(const std::string& userText) {
  const std::string id = IDNumberOf(userText);
  if (!IsProviderIdentifier(id)) return;
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  TRef<IInterface> lock = ConfigExclusiveLock(*storage);
  const std::string stored = storage->ReadString(kDeliveryReports, kUsersForReport, "");
  for (const std::string& entry : Repetitions(stored))
    if (SameText(IDNumberOf(entry), id)) return;
  storage->WriteString(kDeliveryReports, kUsersForReport,
                       stored.empty() ? userText : stored + "~" + userText);
}

void TDeliveryConfig::AddXCNUserForDeliveryReport(const TRef<IHL7XCN>& user) {
  if (user) AddXCNUserForDeliveryReport(XCNToText(user));
}

TRef<IHL7XCNList> TDeliveryConfig::GetDeliveryReports() {
  return ConfigTextToXCNList(GetDeliveryReportsText());
}

void TDeliveryConfig::SetDeliveryReports(const TRef<IHL7XCNList>& value) {
  SetDeliveryReportsText(ConfigXCNListToText(value));
}

TRef<IHL7XCN> TDeliveryConfig::GetNonRoutableDestination() {
  return TextToXCN(GetNonRoutableDestinationText());
}

void TDeliveryConfig::SetNonRoutableDestination(const TRef<IHL7XCN>& value) {
  SetNonRoutableDestinationText(XCNToText(value));
}

void TDeliveryConfig::GetTolvaneForwardingDetails(TStringList& list) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(kForwarding, list);
}

void TDeliveryConfig::SetTolvaneForwardingDetails(const TStringList& list) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  storage->EraseSection(kForwarding);
  for (int i = 0; i < list.Count(); ++i)
    storage->WriteString(kForwarding, list.Names(i), list.ValueFromIndex(i));
}

void TDeliveryConfig::GetMonitoredBrannockClients(TStringList& list) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSection(kBrannockClients, list);
}

void TDeliveryConfig::SetMonitoredBrannockClients(const TStringList& list) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  storage->EraseSection(kBrannockClients);
  for (int i = 0; i < list.Count(); ++i) storage->WriteString(kBrannockClients, list[i], "CHECK");
}

bool TDeliveryConfig::UserIsBrannockClient(const std::string& username) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ValueExists(kBrannockClients, username);
}

std::string TDeliveryConfig::GetUserListText(const std::string& key) {
  TStringList entries;
  {
    TConfigBracket bracket(false);
    ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(key, entries);
  }
  std::string text;
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string value = entries.ValueFromIndex(i);
    const std::size_t caret = value.find('^');
    const std::string family = value.substr(0, caret);
    const std::string given = caret == std::string::npos ? "" : value.substr(caret + 1);
    std::string person =
        EscapeFieldComponent(entries.Names(i)) + "^" + EscapeFieldComponent(family);
    if (!given.empty()) person += "^" + EscapeFieldComponent(given);
    if (i > 0) text += "~";
    text += person;
  }
  return text;
}

}  // namespace halyard

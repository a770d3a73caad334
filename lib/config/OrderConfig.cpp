// Order entry settings.
#include "config/OrderConfig.h"

#include "config/ConfigObjects.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "ebobj/ebRemoteableStringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7UtilCompare.h"

namespace halyard {

TOrderConfig::~TOrderConfig() = default;

void TOrderConfig::GetOrderGroups(TStringList& list) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(kOrderGroupsSection, list);
}

void TOrderConfig::GetOrderSection(const std::string& orderGroupName, TStringList& list) {
  TConfigBracket bracket(false);
  list.SetCommaText(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kOrderGroupsSection, orderGroupName, ""));
}

void TOrderConfig::WriteNameValueSection(const char* section, const TStringList* list) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  storage->EraseSection(section);
  if (!list) return;
  for (int index = 0; index < list->Count(); ++index)
    storage->WriteString(section, list->Names(index), list->ValueFromIndex(index));
}

void TOrderConfig::SetOrderGroups(const TStringList* list) {
  WriteNameValueSection(kOrderGroupsSection, list);
}

void TOrderConfig::RetrieveSendOutReportList(TStringList& list) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(kSendOutReportsSection, list);
}

void TOrderConfig::StoreSendoutReportList(const TStringList* list) {
  WriteNameValueSection(kSendOutReportsSection, list);
}

std::string TOrderConfig::UserSendOutCEListString(const std::string& username) {
  TStringList lines;
  RetrieveSendOutReportList(lines);
  for (int index = 0; index < lines.Count(); ++index)
    if (SameText(lines.Names(index), username)) return lines.ValueFromIndex(index);
  return "";
}

bool TOrderConfig::UserCanSendOutReport(const std::string& username,
                                        const TRef<IHL7CE>& reportID) {
  const std::string text = UserSendOutCEListString(username);
  if (text.empty() || !reportID) return false;
  for (const TRef<IHL7CE>& entry : ConfigTextToCEList(text))
    if (CECodesMatch(reportID, entry)) return true;
  return false;
}

TRef<IRemoteableStringList> TOrderConfig::OrderNames() {
  {
    std::lock_guard<std::mutex> guard(FOrderNamesLock);
    if (FOrderNames) return FOrderNames;
  }
  TRef<IRemoteableStringList> made;
  {
    TCreationLockGuard creation(ConfigCreationLock());
    std::lock_guard<std::mutex> guard(FOrderNamesLock);
    if (FOrderNames) return FOrderNames;
    FOrderNames = TRemoteableStringlist::CreateValued(kOrderNamesSection);
    made = FOrderNames;
  }
  // The first load, outside the creation lock: the server call may need the configuration.
  made->GetList();
  return made;
}

void TOrderConfig::GetOrderNames(TStringList& list) {
  TConfigBracket bracket(false);
  list.Assign(OrderNames()->GetList());
}

void TOrderConfig::GetOrderNamesForSection(const std::string& orderNameGroup, TStringList& list) {
  TConfigBracket bracket(false);
  const TStringList& names = OrderNames()->GetList();
  list.SetCommaText(names.Values(orderNameGroup));
}

void TOrderConfig::SetOrderNames(const TStringList& list) {
  TConfigBracket bracket(true);
  OrderNames()->SetList(list);
}

}  // namespace halyard

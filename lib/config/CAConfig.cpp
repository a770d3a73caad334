// Certificate authority settings and the upgrade history.
#include "config/CAConfig.h"

#include "core/StringList.h"

namespace halyard {

namespace {

constexpr const char* kAuthorisedHDsSection = "HDsAuthorisedForCommonNamesMap2";
constexpr const char* kRenewableCNsSection = "QDServerCA_AutoRenewableCNExceptions";
constexpr const char* kSubentityHDsSection = "HDsAllowedToObtainCSPSubentityCerts";
constexpr const char* kUpgradeHistorySection = "Upgrade_History";
constexpr const char* kInstalledAdminCAUser = "InstalledAdminCAUser";

}  // namespace

TCAConfig::TCAConfig(const TRef<IFramework>& framework, const std::string& caInstance)
    : TCAConfigGen(framework) {
  FCAInstance = caInstance;
}

std::string TCAConfig::GetCommonName() {
  TConfigBracket bracket(false);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  std::string name = storage->ReadString("CA_" + FCAInstance, "CommonName", "");
  if (name.empty() && FCAInstance == kQDServerCAInstance)
    name = storage->ReadString("CA", "CommonName", "");
  return name;
}

void TCAConfig::SetCommonName(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString("CA_" + FCAInstance, "CommonName", value);
}

std::string TQDServerCAConfig::GetHDAuthorisedForCommonName(
    const std::string& certificateCommonName) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadString(kAuthorisedHDsSection, certificateCommonName, "");
}

void TQDServerCAConfig::GetHDsAuthorisedForCommonNamesMap(TStringList& values) {
  TConfigBracket bracket(false);
  values.Clear();
  ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(kAuthorisedHDsSection, values);
}

void TQDServerCAConfig::GetQDServersCAAutoRenewableCNs(TStringList& renewableCertCommonNames) {
  renewableCertCommonNames.Clear();
  ReadSectionValueList(kRenewableCNsSection, renewableCertCommonNames);
}

void TQDServerCAConfig::SetHDAuthorisedForCommonName(const std::string& certificateCommonName,
                                                     const std::string& hdText) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kAuthorisedHDsSection, certificateCommonName, hdText);
}

void TQDServerCAConfig::SetQDServersCAAutoRenewableCNs(
    const TStringList& renewableCertCommonNames) {
  WriteIndexedList(kRenewableCNsSection, renewableCertCommonNames);
}

void TQDServerCAConfig::DeleteHDAuthorisedForCommonName(const std::string& certificateCommonName) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kAuthorisedHDsSection, certificateCommonName);
}

void TQDOrgCAConfig::GetHDsAllowedToObtainCSPSubentityCerts(TStringList& values) {
  values.Clear();
  ReadSectionValueList(kSubentityHDsSection, values);
}

void TQDOrgCAConfig::SetHDsAllowedToObtainCSPSubentityCerts(const TStringList& values) {
  WriteIndexedList(kSubentityHDsSection, values);
}

namespace {

std::string InstalledAdminCAUserKey(int index) {
  return index <= 0 ? std::string(kInstalledAdminCAUser)
                    : kInstalledAdminCAUser + std::to_string(index);
}

}  // namespace

bool TUpgradeHistory::GetInstalledAdminCAUser(int index) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadBool(kUpgradeHistorySection, InstalledAdminCAUserKey(index), false);
}

void TUpgradeHistory::SetInstalledAdminCAUser(int index, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteBool(kUpgradeHistorySection, InstalledAdminCAUserKey(index), value);
}

}  // namespace halyard

// The running program's version strings for the About box.
#include "shell_ui/VersionInformation.h"

#include <memory>

#include "core/StrCase.h"
#include "hl7/metadata/ProductIdentity.h"
#include "platform/VersionRecord.h"
#include "shell_ui/VersionInfo.h"

namespace halyard {
namespace {

std::string WithoutBlanks(const std::string& key) {
  std::string result;
  for (char c : key)
    if (c != ' ') result += c;
  return result;
}

}  // namespace

TVersionInformation::TVersionInformation(const TVersionStringSource& source) {
  std::string productName;
  std::string productVersion;
  for (const char* key : kVersionStringKeys) {
    const std::string name = key;
    const std::string value = source ? source(WithoutBlanks(name)) : std::string();
    if (name == "File Description") FDescription = value;
    if (name == "File Version") FVersion = value;
    if (name == "Product Name") productName = value;
    if (name == "Product Version") productVersion = value;
    if (!value.empty()) FDataList.emplace_back(name, value);
  }
  if (FDescription.empty()) FDescription = productName;
  if (FDescription.empty()) FDescription = kUnknownProductText;
  if (FVersion.empty()) FVersion = productVersion;
  if (FVersion.empty()) FVersion = kUnknownVersionText;
}

std::string TVersionInformation::GetName(std::int32_t index) {
  if (index < 0 || index >= GetCount()) return {};
  return FDataList[static_cast<std::size_t>(index)].first;
}

std::string TVersionInformation::GetValue(std::int32_t index) {
  if (index < 0 || index >= GetCount()) return {};
  return FDataList[static_cast<std::size_t>(index)].second;
}

TVersionStringSource RunningVersionStrings() {
  auto record =
      std::make_shared<const TVersionInfo>(TVersionInfo::FromRecord(RunningVersionRecord()));
  return [record](const std::string& key) {
    std::string value = record->DoGetString(key);
    if (value.empty() && SameText(key, "ProductName")) value = ProductShortName(qdApp_HALYARD);
    if (value.empty() && SameText(key, "FileDescription"))
      value = ProductDisplayName(qdApp_HALYARD);
    return value;
  };
}

TRef<IVersionInformation> GetVersionInformation() {
  return MakeRef<TVersionInformation>(RunningVersionStrings());
}

}  // namespace halyard

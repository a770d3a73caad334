// The running program's version strings for the About box.
#include "shell_ui/VersionInformation.h"

#include <map>

#include "core/StrCase.h"
#include "hl7/metadata/ProductIdentity.h"
#include "platform/VersionRecord.h"

namespace halyard {
namespace {

std::string WithoutBlanks(const std::string& key) {
  std::string result;
  for (char c : key)
    if (c != ' ') result += c;
  return result;
}

// The name=value lines of the record's first text, keys upper-cased.
std::map<std::string, std::string> VersionRecordValues() {
  std::map<std::string, std::string> values;
  std::string_view record = RunningVersionRecord();
  const std::size_t end = record.find('\0');
  std::string_view text = record.substr(0, end);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.empty() || line.front() == '[') continue;
    values[UpperCase(std::string(line.substr(0, equals)))] =
        std::string(line.substr(equals + 1));
  }
  return values;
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
  std::map<std::string, std::string> values = VersionRecordValues();
  if (values["PRODUCTNAME"].empty()) values["PRODUCTNAME"] = ProductShortName(qdApp_HALYARD);
  if (values["FILEDESCRIPTION"].empty())
    values["FILEDESCRIPTION"] = ProductDisplayName(qdApp_HALYARD);
  return [values](const std::string& key) {
    auto found = values.find(UpperCase(key));
    return found == values.end() ? std::string() : found->second;
  };
}

TRef<IVersionInformation> GetVersionInformation() {
  return MakeRef<TVersionInformation>(RunningVersionStrings());
}

}  // namespace halyard

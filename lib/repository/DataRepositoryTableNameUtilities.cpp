// Table-name rules of the repository.
#include "repository/DataRepositoryTableNameUtilities.h"

#include <algorithm>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "repository/RepositoryExceptions.h"

namespace halyard {
namespace {

bool TableNameCharAllowed(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == ' ' || c == '_' || c == '.' || c == '-' || c == '(' || c == ')' || c == '[' ||
         c == ']';
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t TableNameCharLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string TrimSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool CheckDataRepositoryTableName(const std::string& tableName,
                                  std::vector<std::string>& messages) {
  const std::size_t before = messages.size();
  const std::size_t length = tableName.size();
  if (TrimSpaces(tableName).empty()) messages.push_back("Table name cannot be blank.");
  if (SameText(tableName, kReservedDataRepositoryTableName))
    messages.push_back(Format("Table name cannot be the same as the reserved table \"%s\".",
                              {std::string(kReservedDataRepositoryTableName)}));
  if (length < kMinDataRepositoryTableNameLength)
    messages.push_back(Format("Length of table name was %d, but minimum length is %d.",
                              {static_cast<int>(length),
                               static_cast<int>(kMinDataRepositoryTableNameLength)}));
  else if (length > kMaxDataRepositoryTableNameLength)
    messages.push_back(Format("Length of table name was %d, but maximum length is %d.",
                              {static_cast<int>(length),
                               static_cast<int>(kMaxDataRepositoryTableNameLength)}));
  if (length > 0 && tableName.front() == ' ')
    messages.push_back("Table name cannot start with a space character.");
  else if (StartsWith(tableName, kReservedDataRepositoryTablePrefix))
    messages.push_back(Format("Table name cannot start with \"%s\", as it is reserved internally.",
                              {std::string(kReservedDataRepositoryTablePrefix)}));
  if (length > 0 && tableName.back() == ' ')
    messages.push_back("Table name cannot end with a space character.");
  for (std::size_t i = 0; i < length;) {
    const auto c = static_cast<unsigned char>(tableName[i]);
    const std::size_t width = std::min(TableNameCharLength(c), length - i);
    if (width > 1 || !TableNameCharAllowed(c)) {
      messages.push_back(Format("Table name cannot contain the character \"%s\".",
                                {tableName.substr(i, width)}));
      break;
    }
    i += width;
  }
  return messages.size() == before;
}

bool IsValidDataRepositoryTableName(const std::string& tableName, std::string& message) {
  std::vector<std::string> messages;
  message.clear();
  if (CheckDataRepositoryTableName(tableName, messages)) return true;
  message = messages.empty() ? "Unknown error." : messages.front();
  return false;
}

bool DataRepositoryTableNameIsValid(const std::string& tableName) {
  std::string message;
  return IsValidDataRepositoryTableName(tableName, message);
}

std::string DataRepositoryTableNameRules() {
  const std::string prefix = kReservedDataRepositoryTablePrefix;
  const std::string reserved = kReservedDataRepositoryTableName;
  std::string rules;
  for (const std::string& line : {
           std::string("Table names cannot start or end with one or more spaces."),
           std::string("Table names are not case sensitive (e.g. \"table1\", \"Table1\" and "
                       "\"TABLE1\" are all the same table)."),
           Format("Table names cannot start with \"%s\" (this is reserved internally).", {prefix}),
           Format("Tables cannot be named \"%s\" (this is a reserved table name).", {reserved}),
           Format("Minimum table name length is %d character%s.",
                  {static_cast<int>(kMinDataRepositoryTableNameLength), std::string()}),
           Format("Maximum table name length is %d character%s.",
                  {static_cast<int>(kMaxDataRepositoryTableNameLength), std::string("s")}),
           std::string("Table names can only consist of:"),
           std::string("  alpha-numeric characters (a-z, 0-9)"),
           std::string("  spaces (\" \")"),
           std::string("  underscores (\"_\")"),
           std::string("  periods (\".\")"),
           std::string("  hyphens (\"-\")"),
           std::string("  brackets (\"(\" and \")\")"),
           std::string("  square brackets (\"[\" and \"]\")"),
       })
    rules += line + "\n";
  return rules;
}

bool CleanDataRepositoryTableName(const std::string& tableName, std::string& cleanName) {
  cleanName.clear();
  std::string filtered;
  const std::string trimmed = TrimSpaces(tableName);
  for (std::size_t i = 0; i < trimmed.size();) {
    const auto c = static_cast<unsigned char>(trimmed[i]);
    const std::size_t width = std::min(TableNameCharLength(c), trimmed.size() - i);
    if (width == 1 && TableNameCharAllowed(c)) filtered += trimmed[i];
    i += width;
  }
  if (StartsWith(filtered, kReservedDataRepositoryTablePrefix))
    filtered.erase(0, std::string(kReservedDataRepositoryTablePrefix).size());
  if (!DataRepositoryTableNameIsValid(filtered)) return false;
  cleanName = filtered;
  return true;
}

void CheckValidDataRepositoryTableName(const std::string& tableName) {
  std::string message;
  if (!IsValidDataRepositoryTableName(tableName, message))
    throw EDataRepository("Data repository table name \"%s\" is invalid: %s",
                          {tableName, message});
}

}  // namespace halyard

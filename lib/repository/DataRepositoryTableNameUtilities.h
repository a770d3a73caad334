// Which names a repository table may have: the check with its messages, the rules text shown to
// the user and the clean-up of a name typed by the user.
#pragma once

#include <string>
#include <vector>

namespace halyard {

inline constexpr std::size_t kMinDataRepositoryTableNameLength = 1;
inline constexpr std::size_t kMaxDataRepositoryTableNameLength = 100;
inline constexpr const char* kReservedDataRepositoryTableName = "table_metadata";
inline constexpr const char* kReservedDataRepositoryTablePrefix = "sqlite_";

// Appends the message of every rule the name breaks; true when it appended none.
bool CheckDataRepositoryTableName(const std::string& tableName,
                                  std::vector<std::string>& messages);
// True with an empty message, or false with the first broken rule.
bool IsValidDataRepositoryTableName(const std::string& tableName, std::string& message);
bool DataRepositoryTableNameIsValid(const std::string& tableName);
// One rule a line, each line ending with a line break.
std::string DataRepositoryTableNameRules();
// Trims, drops refused characters and the reserved prefix; false (and an empty name) when what
// is left still breaks a rule.
bool CleanDataRepositoryTableName(const std::string& tableName, std::string& cleanName);

// Raises EDataRepository "Data repository table name "%s" is invalid: %s" for a bad name.
void CheckValidDataRepositoryTableName(const std::string& tableName);

}  // namespace halyard

// User codes: values users entered for a repository table that the table does not hold, counted
// per (table, text) pair in "user_codes.db3" until they are sent to the master server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "repository/DataRepositorySQLite.h"

namespace halyard {

class IDataRepositoryRDT;
class THL7MsgTranslator;

inline constexpr const char* kUserCodesTable = "User Codes";

// A user code held as a repository row: value 0 the table name, 1 the text, 2 the count, 3 and
// 8 the first and last dates, the user and identifier values between.
class IDataRepositoryUserCode : public virtual IInterface {
 public:
  virtual TRef<IDataRepositoryRDT> GetRDT() = 0;
#define HALYARD_USER_CODE_TEXT(Property, Index)         \
  virtual std::string Get##Property() = 0;              \
  virtual void Set##Property(const std::string& value) = 0;
#include "repository/UserCodeProperties.def"
#undef HALYARD_USER_CODE_TEXT
  // Value 2, decimal text.
  virtual std::int32_t GetCount() = 0;
  virtual void SetCount(std::int32_t value) = 0;
  // Values 3 and 8. Raise EDataRepositoryRDT "Unknown datetime data at field 3." (or 8) for
  // text that is no TS; 0 reads and writes as empty.
  virtual TDateTime GetFirstDateTime() = 0;
  virtual void SetFirstDateTime(TDateTime value) = 0;
  virtual TDateTime GetLastDateTime() = 0;
  virtual void SetLastDateTime(TDateTime value) = 0;
};

// With a new row of a new local key, or over a given row.
TRef<IDataRepositoryUserCode> NewDataRepositoryUserCode();
TRef<IDataRepositoryUserCode> DataRepositoryUserCodeOf(const TRef<IDataRepositoryRDT>& row);

struct TDataRepositoryUserCodeSimple {
  std::int32_t DataKey = 0;
  std::string CreateDate;
  std::string TableName;
  std::string Value;
  std::int32_t Count = 0;
  std::string LastDateUsed;
};

// The user-codes file, with its table and a unique index on (table_name, value).
class TUserCodesSQLiteTable : public TDataRepositorySQLiteBase {
 public:
  std::string Filename() const override { return UserCodesFilename(); }

  // Stores a new pair with the code's count, or adds the count to the stored pair, in one
  // statement, so that threads adding the same new pair never store it twice.
  void AddUserCode(const TRef<IDataRepositoryUserCode>& userCode);
  void AddNew(const TRef<IDataRepositoryUserCode>& userCode);
  void UpdateUserCode(const TRef<IDataRepositoryUserCode>& userCode, std::int32_t count);
  // The pair's count; -1 when it was never stored.
  std::int32_t UserCodeExists(const std::string& tableName, const std::string& text);
  // Sets the count of the rows of the key to 0; the rows stay.
  void DeleteData(const std::string& tableName, std::int32_t dataKey);
  // One "RDT" segment per row with a count other than 0, in id order.
  std::int32_t RetrieveAllData(const std::string& tableName, THL7MsgTranslator& translator);
  // Rows with a count other than 0 inside the bounds given (HL7 TS texts compared as text; an
  // empty bound is no bound), newest last use first, at most `maximumMatches` when above 0.
  std::vector<TDataRepositoryUserCodeSimple> RetrieveData(const std::string& createdStartDate,
                                                          const std::string& createdEndDate,
                                                          const std::string& lastUsedStartDate,
                                                          const std::string& lastUsedEndDate,
                                                          std::int32_t maximumMatches);
  // Exact, case-sensitive name.
  bool TableExists(const std::string& tableName);

 protected:
  void CreateOrUpdateTables() override;
};

}  // namespace halyard

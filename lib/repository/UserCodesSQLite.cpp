// User codes: the value object over a repository row and the user-codes database.
#include "repository/UserCodesSQLite.h"

#include <cstdio>
#include <functional>

#include "core/SysUtils.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7db/ConvertibleDatabase.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/RepositoryExceptions.h"

namespace halyard {

namespace {

// Positions count from 0 within the row. The text properties take theirs from
// UserCodeProperties.def, so a position added there must not be 2, 3 or 8.
constexpr std::int32_t kUserCodeCountValue = 2;
constexpr std::int32_t kUserCodeFirstDateValue = 3;
constexpr std::int32_t kUserCodeLastDateValue = 8;

constexpr const char* kUnknownUserCodeDateTime = "Unknown datetime data at field %d.";

// A date column: SQLite's date text ("yyyy-mm-dd hh:nn:ss") or an HL7 TS; empty or unreadable
// as 0. A "-" alone does not make SQLite's text: a TS west of Greenwich (or at "-0000") has one.
TDateTime UserCodeColumnDate(const std::string& text) {
  if (text.empty()) return 0;
  TDateTime value = 0;
  // Both dashes are tested because one proves nothing: the TS "2008-0500" has a dash at index 4
  // too, but is 9 characters long and so goes on to the TS reader.
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Three converted numbers are enough. "2008-07-20" fills year, month and day and leaves the
    // time parts at 0, which gives midnight.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute,
                    &second) >= 3 &&
        TryEncodeDateTime(year, month, day, hour, minute, second, 0, value))
      return value;
    return 0;
  }
  return TryHL7TSToDateTime(text, value) ? value : 0;
}

// Holds no values of its own: every getter reads the row and every setter writes to it, so a
// change made through GetRDT shows here at once.
class TDataRepositoryUserCode : public TebInterfacedObject, public virtual IDataRepositoryUserCode {
 public:
  explicit TDataRepositoryUserCode(TRef<IDataRepositoryRDT> row) : FRDT(std::move(row)) {}

  TRef<IDataRepositoryRDT> GetRDT() override { return FRDT; }
#define HALYARD_USER_CODE_TEXT(Property, Index)                            \
  std::string Get##Property() override { return Value(Index); }            \
  void Set##Property(const std::string& value) override { FRDT->SetValue(Index, value); }
#include "repository/UserCodeProperties.def"
#undef HALYARD_USER_CODE_TEXT
  std::int32_t GetCount() override { return StrToInt(Value(kUserCodeCountValue)); }
  void SetCount(std::int32_t value) override {
    FRDT->SetValue(kUserCodeCountValue, std::to_string(value));
  }
  TDateTime GetFirstDateTime() override { return DateValue(kUserCodeFirstDateValue); }
  void SetFirstDateTime(TDateTime value) override { SetDateValue(kUserCodeFirstDateValue, value); }
  TDateTime GetLastDateTime() override { return DateValue(kUserCodeLastDateValue); }
  void SetLastDateTime(TDateTime value) override { SetDateValue(kUserCodeLastDateValue, value); }

 private:
  // A value the row does not reach yet reads empty.
  std::string Value(std::int32_t index) {
    return index < FRDT->Count() ? FRDT->GetValue(index) : std::string();
  }
  TDateTime DateValue(std::int32_t index) {
    const std::string text = Value(index);
    // An absent date is 0 and no error, but text that is present must be a TS. This is stricter
    // than UserCodeColumnDate, which turns unreadable column text into 0.
    if (text.empty()) return 0;
    TDateTime value = 0;
    if (!TryGetHL7TSDateTime(text, value))
      throw EDataRepositoryRDT(kUnknownUserCodeDateTime, {index});
    return value;
  }
  void SetDateValue(std::int32_t index, TDateTime value) {
    // 0 is stored as empty text because DateValue reads empty text back as 0.
    FRDT->SetValue(index, value == 0 ? std::string() : DateTimeToHL7DateOrTS(value, false));
  }

  TRef<IDataRepositoryRDT> FRDT;
};

// The table's name contains a space, so it has to be quoted wherever it stands in SQL.
std::string UserCodesTableName() { return QuoteSQLIdentifier(kUserCodesTable); }

std::string UserCodeStamp() { return DateTimeToHL7TS(DataRepositoryNow(), 5, true); }

}  // namespace

TRef<IDataRepositoryUserCode> NewDataRepositoryUserCode() {
  return MakeRef<TDataRepositoryUserCode>(NewDataRepositoryRDT());
}

// The row is shared, not copied: values set through the result are written to the caller's row.
TRef<IDataRepositoryUserCode> DataRepositoryUserCodeOf(const TRef<IDataRepositoryRDT>& row) {
  return MakeRef<TDataRepositoryUserCode>(row);
}

// ---------------------------------------------------------------------------------------------
// TUserCodesSQLiteTable

void TUserCodesSQLiteTable::CreateOrUpdateTables() {
  TDataRepositorySQLiteBase::CreateOrUpdateTables();
  const std::string table = UserCodesTableName();
  ExecuteSQL("CREATE TABLE IF NOT EXISTS\r\n" + table +
             " (\r\nid INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE,\r\ndata_key INTEGER,\r\n"
             "create_date DATE,\r\ntable_name TEXT NOT NULL,\r\nvalue TEXT,\r\ncount INTEGER,\r\n"
             "last_date_used DATE\r\n);");
  // Files of older versions may hold a pair twice: the first row takes the other rows' counts
  // before the index becomes unique.
  bool unique = false;
  {
    TSQLiteStatement indexes = Database().Prepare("PRAGMA index_list(" + table + ")");
    while (indexes.Step())
      if (indexes.ColumnText(1) == "User_Codes_IDX") unique = indexes.ColumnInt(2) == 1;
  }
  // A file whose index is already unique is left alone. A newly created table has no index yet, so
  // it passes through the block below with no rows to merge and gets its index there.
  if (unique) return;
  InTransaction([&] {
    // The sum has to come before the delete, or the counts of the extra rows would be lost. With
    // ids 4 (count 2) and 9 (count 3) for one pair, row 4 gets 5 and row 9 is then deleted. IS is
    // used for the value because it matches NULL with NULL, which "=" does not; a NULL count adds
    // 0.
    ExecuteSQL("UPDATE " + table +
               " AS kept SET count = (SELECT SUM(IFNULL(other.count, 0)) FROM " + table +
               " AS other WHERE other.table_name = kept.table_name AND other.value IS "
               "kept.value) WHERE kept.id = (SELECT MIN(first.id) FROM " + table +
               " AS first WHERE first.table_name = kept.table_name AND first.value IS kept.value)"
               " AND EXISTS (SELECT 1 FROM " + table + " AS twin WHERE twin.table_name = "
               "kept.table_name AND twin.value IS kept.value AND twin.id <> kept.id)");
    // GROUP BY puts NULL values in one group, as IS does above, so the row that stays is the one
    // that received the sum.
    ExecuteSQL("DELETE FROM " + table + " WHERE id NOT IN (SELECT MIN(id) FROM " + table +
               " GROUP BY table_name, value)");
    // An index of this name that is not unique must go first, as IF NOT EXISTS would otherwise
    // keep it and create nothing.
    ExecuteSQL("DROP INDEX IF EXISTS \"User_Codes_IDX\"");
    ExecuteSQL("CREATE UNIQUE INDEX IF NOT EXISTS \"User_Codes_IDX\" ON " + table +
               "\r\n(table_name, value); ");
  });
}

namespace {

// SQLite numbers the named parameters from 1 in the order they first appear, and BindNewUserCode
// binds by those numbers. A column added here needs its binding at the same place there.
constexpr const char* kUserCodeInsert =
    "\r\n(data_key, create_date, table_name, value, count, last_date_used)\r\nVALUES\r\n"
    "(:data_key, :create_date, :table_name, :value, :count, :last_date_used)";

// The new row's values: the code's key, table, text and count, both dates now.
std::function<void(TSQLiteStatement&)> BindNewUserCode(const TRef<IDataRepositoryUserCode>& code) {
  // The time is taken once, when the binder is made, so both date columns get the same text. The
  // code is captured by reference count and its values are read when the binder runs.
  return [code, now = UserCodeStamp()](TSQLiteStatement& statement) {
    statement.BindInt(1, code->GetRDT()->Key());
    statement.BindText(2, now);
    statement.BindText(3, code->GetTableName());
    statement.BindText(4, code->GetText());
    statement.BindInt(5, code->GetCount());
    statement.BindText(6, now);
  };
}

}  // namespace

// The conflict clause depends on the unique index that CreateOrUpdateTables builds; SQLite rejects
// the statement without it. With 3 stored and a code count of 2 the row holds 5. A pair set to 0
// by DeleteData starts again from 0 and is reported once more.
void TUserCodesSQLiteTable::AddUserCode(const TRef<IDataRepositoryUserCode>& userCode) {
  RunChange(std::string("INSERT INTO ") + UserCodesTableName() + kUserCodeInsert +
                "\r\nON CONFLICT(table_name, value) DO UPDATE SET count = IFNULL(count, 0) + "
                "excluded.count",
            BindNewUserCode(userCode));
}

// For pairs not stored yet: there is no conflict clause, so the unique index refuses a pair that
// is already there.
void TUserCodesSQLiteTable::AddNew(const TRef<IDataRepositoryUserCode>& userCode) {
  RunChange(std::string("INSERT INTO ") + UserCodesTableName() + kUserCodeInsert,
            BindNewUserCode(userCode));
}

void TUserCodesSQLiteTable::UpdateUserCode(const TRef<IDataRepositoryUserCode>& userCode,
                                           std::int32_t count) {
  RunChange("UPDATE " + UserCodesTableName() +
                "\r\nSET\r\ncount = :count\r\nWHERE table_name = :table_name\r\nAND value = :value",
            [&](TSQLiteStatement& statement) {
              // The total is made here from the caller's count, not from the stored one: pass the
              // count UserCodeExists returned. 3 passed with a code count of 2 stores 5.
              statement.BindInt(1, count + userCode->GetCount());
              statement.BindText(2, userCode->GetTableName());
              statement.BindText(3, userCode->GetText());
            });
}

std::int32_t TUserCodesSQLiteTable::UserCodeExists(const std::string& tableName,
                                                   const std::string& text) {
  TSQLiteStatement& query = Statement("SELECT count FROM " + UserCodesTableName() +
                                      "\r\nWHERE table_name = ?\r\nAND value = ?");
  TSQLiteResetGuard reset(query);
  query.BindText(1, tableName);
  query.BindText(2, text);
  // -1 and 0 differ: 0 is a stored pair whose count was cleared, which AddNew could not insert
  // again. Test for -1 to learn whether the row exists.
  if (!query.Step()) return -1;
  return query.ColumnInt(0);
}

// Here tableName is the SQL table to update, not a value of the table_name column as in
// UserCodeExists. A count of 0 hides the rows from RetrieveAllData and RetrieveData.
void TUserCodesSQLiteTable::DeleteData(const std::string& tableName, std::int32_t dataKey) {
  RunChange("UPDATE " + QuoteSQLIdentifier(tableName) +
                "\r\nSET\r\ncount = :count\r\nWHERE data_key = :data_key",
            [&](TSQLiteStatement& statement) {
              statement.BindInt(1, 0);
              statement.BindInt(2, dataKey);
            });
}

std::int32_t TUserCodesSQLiteTable::RetrieveAllData(const std::string& tableName,
                                                    THL7MsgTranslator& translator) {
  // IS NOT 0 also returns rows whose count is NULL, which "<> 0" would drop.
  TSQLiteStatement& query =
      Statement("SELECT data_key, create_date, table_name, value, count, last_date_used\r\nFROM " +
                QuoteSQLIdentifier(tableName) + "\r\nWHERE count IS NOT 0\r\nORDER BY id ASC");
  TSQLiteResetGuard reset(query);
  // One object serves all rows. That works because the loop sets the key and the same five values
  // each time and takes the segment text before the next row overwrites them.
  TRef<IDataRepositoryUserCode> code = NewDataRepositoryUserCode();
  TRDTAppender rows(translator);
  std::int32_t count = 0;
  while (query.Step()) {
    code->GetRDT()->SetKey(query.ColumnInt(0));
    code->SetFirstDateTime(UserCodeColumnDate(query.ColumnText(1)));
    code->SetTableName(query.ColumnText(2));
    code->SetText(query.ColumnText(3));
    code->SetCount(query.ColumnInt(4));
    code->SetLastDateTime(UserCodeColumnDate(query.ColumnText(5)));
    rows.Append(code->GetRDT()->AsString());
    ++count;
  }
  return count;
}

std::vector<TDataRepositoryUserCodeSimple> TUserCodesSQLiteTable::RetrieveData(
    const std::string& createdStartDate, const std::string& createdEndDate,
    const std::string& lastUsedStartDate, const std::string& lastUsedEndDate,
    std::int32_t maximumMatches) {
  std::string sql = "SELECT data_key, create_date, table_name, value, count, last_date_used\r\n"
                    "FROM " + UserCodesTableName() + "\r\nWHERE count IS NOT 0";
  std::vector<std::string> bounds;
  // Adds a clause and its value together, so the n-th "?" in the text belongs to the n-th entry of
  // bounds.
  auto bound = [&](const std::string& value, const char* clause) {
    if (value.empty()) return;
    sql += clause;
    bounds.push_back(value);
  };
  // A DATE column has numeric affinity in SQLite, so text of digits alone is stored as a number;
  // the cast makes it compare as text. In that order "20080720" comes before "20080720101500", so
  // an end bound of a bare day leaves out the times within that day.
  bound(createdStartDate, "\r\nAND CAST(create_date AS TEXT) >= ?");
  bound(createdEndDate, "\r\nAND CAST(create_date AS TEXT) <= ?");
  bound(lastUsedStartDate, "\r\nAND CAST(last_date_used AS TEXT) >= ?");
  bound(lastUsedEndDate, "\r\nAND CAST(last_date_used AS TEXT) <= ?");
  sql += "\r\nORDER BY last_date_used DESC";
  if (maximumMatches > 0) sql += "\r\nLIMIT ?";
  TSQLiteStatement& query = Statement(sql);
  TSQLiteResetGuard reset(query);
  // Slots follow the clauses that were really added. With only createdEndDate and a maximum of 10,
  // the date goes to slot 1 and the limit to slot 2.
  int slot = 1;
  for (const std::string& value : bounds) query.BindText(slot++, value);
  if (maximumMatches > 0) query.BindInt(slot, maximumMatches);
  std::vector<TDataRepositoryUserCodeSimple> result;
  while (query.Step()) {
    result.push_back({query.ColumnInt(0), query.ColumnText(1), query.ColumnText(2),
                      query.ColumnText(3), query.ColumnInt(4), query.ColumnText(5)});
  }
  return result;
}

bool TUserCodesSQLiteTable::TableExists(const std::string& tableName) {
  TSQLiteStatement& query =
      Statement("SELECT name\r\nFROM sqlite_master\r\nWHERE type = 'table'\r\nAND name = ?");
  TSQLiteResetGuard reset(query);
  // The plain name is bound, without identifier quotes, because it is compared as a value with the
  // name column.
  query.BindText(1, tableName);
  return query.Step();
}

}  // namespace halyard

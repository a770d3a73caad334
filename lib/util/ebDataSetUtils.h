// Data sets filled from settings, SQL equality clauses, and the SQLite text form of date-times
// ("yyyy-mm-dd hh:mm:ss") used by the SQLite field and parameter classes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/DateUtils.h"

namespace halyard {

class IebLog;
class TStringList;
class TebDataSet;

// Fills `dataSet` with one record per key of `section` of the framework's global settings, taken
// from the last key to the first and each inserted before the previous, so the records end up in
// the keys' order. A key's value is read as comma text (commas, and outside double quotes also
// blanks, separate items; double quotes group) and item n goes to field n; items beyond the field
// count are dropped. A record that fails is cancelled and its error logged through the framework
// log at "LoadDatasetFromINI"; the next key follows.
void LoadDatasetFromINI(TebDataSet& dataSet, const std::string& section);
// The same over a section already read as name=value lines, logging to `log` when given.
void LoadDatasetFromINI(TebDataSet& dataSet, const TStringList& sectionValues, IebLog* log);

// "(<field> = '<value>')" with the value as an SQL string literal (quotes doubled). The field name
// is spliced into the SQL, so only identifiers (letters, digits and "_", optionally joined by
// dots, as "T.ID") are accepted; anything else raises EArgumentException.
std::string SQLEqualsIntClause(std::string_view field, std::int64_t value);
std::string SQLEqualsClause(std::string_view field, std::string_view value);

// "yyyy-mm-dd hh:mm:ss"; with `quoted` as an SQL string literal.
std::string DateTimeToSQLiteText(TDateTime value, bool quoted);
// Reads the fixed positions of "yyyy-mm-dd hh:mm:ss" (a fraction of a second, ".123", is kept to
// the millisecond). A part the text is too short to hold is 0, so a text shorter than 10
// characters has no valid date. Raises EConvertError for a part that is not a number and for
// numbers that make no valid date-time.
TDateTime SQLiteTextToDateTime(std::string_view text);

}  // namespace halyard

// Ini text into the tables of a code-defined database. A section "<prefix>.<table>" names a
// table; each key "row[<n or identifier>].[encoding[base64].][id.]<column>" names a row, a column,
// optionally an encoding of the value and whether the value refers to another row's identifier.
//
// The direct mode writes multi-row INSERT statements of up to 500 rows, each row's values placed
// by column name against the columns of the section's first row. The data-model mode gathers the
// cells into rows, sorts them and writes them one by one, replacing references to row
// identifiers by the keys the rows receive. Either way the whole import is one transaction:
// all rows or none. Sections naming a table the database does not define are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halyard {

class TConvertibleDatabase;

enum TConvertibleDatabaseDataEncoding : std::uint8_t { enNone = 0, enBase64 = 1 };

inline constexpr const char* kUserConfigurationSectionPrefix = "UserConfiguration";
inline constexpr std::size_t kDirectModeBatchRows = 500;

// What a cell key says.
struct TConvertibleCellKey {
  bool Valid = false;           // the line takes part
  std::int64_t RowKey = -1;     // the row number, -1 when none
  std::string RowIdentifier;    // the row identifier, empty when none
  bool Identifier = false;      // the value refers to a row identifier
  std::string ColumnName;
  TConvertibleDatabaseDataEncoding Encoding = enNone;
};

// Parses a key (lower-cased first). `directMode`: a row piece that is not recognised drops the
// line; otherwise the line keeps no row number and no identifier.
TConvertibleCellKey ParseConvertibleCellKey(const std::string& key, bool directMode);
// The table a section names for `prefix`, or empty when the section does not take part.
std::string ConvertibleSectionTable(const std::string& section, const std::string& prefix);

// One output row of the data-model mode.
struct TConvertibleOutputValue {
  std::string Column;
  std::string Value;
  bool Identifier = false;
};
struct TConvertibleOutputRow {
  std::string TableName;
  std::int64_t RowKey = -1;
  std::string RowIdentifier;
  std::vector<TConvertibleOutputValue> Values;
};

// The sorted rows of the data-model mode, for the sections of `iniText` that take part.
std::vector<TConvertibleOutputRow> ConvertibleDataOutput(const std::string& prefix,
                                                         const std::string& iniText);

// Told the name of each section skipped because the database does not define its table.
using TSkippedSectionSink = std::function<void(const std::string& section)>;

// Writes `iniText` into `database` in one transaction: the data-model mode for `mode` 1, the
// direct mode otherwise. Skipped sections go to `skipped`, or without one to the framework's log
// (level 2).
void ImportConvertibleDatabase(TConvertibleDatabase& database, const std::string& prefix,
                               const std::string& iniText, int mode,
                               const TSkippedSectionSink& skipped = {});

// Opens the user configuration tables of `databaseFileName` and imports `iniText` (sections
// "UserConfiguration.<table>"); one-time-code keys are stored enciphered.
void ImportUserConfiguration(const std::string& databaseFileName, const std::string& iniText,
                             int mode);
// The same while the settings store is being made, when the framework's log cannot be reached:
// nothing is logged, and skipped sections (and the making of the machine key) are kept for
// LogPendingImportNotes.
void ImportUserConfigurationUnlogged(const std::string& databaseFileName,
                                     const std::string& iniText, int mode);
// Writes the notes kept by unlogged imports to the framework's log.
void LogPendingImportNotes();

}  // namespace halyard

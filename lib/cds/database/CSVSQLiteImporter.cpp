// CSV data into an SQLite table.
#include "cds/database/CSVSQLiteImporter.h"

#include <algorithm>

#include "cds/database/OCLDatabase.h"
#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "core/ebLogIntf.h"
#include "platform/Paths.h"
#include "store/SQLiteDB.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// Loads CSV data into a new SQLite table in two passes over the parsed rows. The first pass folds
// each column's values into one type letter; the second binds the values to a prepared INSERT,
// with a fresh GUID as each row's key. The letters and the list of column names are both indexed
// by CSV field position, so the table definition, the placeholders and the bound values must keep
// that order. The letters must be complete before the table is created, since they decide both the
// declared types and how values are cleaned.
constexpr const char* kCSVGuidKeyColumn = "GUID_KEY";

// Whether the digits (optionally after a '-') fit a 64-bit signed integer, as SQLite needs
// to store them as one.
bool CSVDigitsFitInt64(std::string_view digits, bool negative) {
  std::size_t first = digits.find_first_not_of('0');
  // No digits at all, or zeros only, count as fitting.
  if (first == std::string_view::npos) return true;
  digits.remove_prefix(first);
  constexpr std::string_view kMaxPositive = "9223372036854775807";
  constexpr std::string_view kMaxNegative = "9223372036854775808";
  std::string_view limit = negative ? kMaxNegative : kMaxPositive;
  // Without leading zeros a longer number is a larger one, and at equal length text order is
  // numeric order. So 9223372036854775808 fits only after a '-'.
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

}  // namespace

TCSVSQLIteImporter::TCSVSQLIteImporter(TSQLiteDatabase& db, char delimiter)
    : FCSV(std::make_unique<TcsFile>(true, delimiter, '"')), FDB(&db) {}

TCSVSQLIteImporter::~TCSVSQLIteImporter() = default;

std::unique_ptr<TCSVSQLIteImporter> TCSVSQLIteImporter::CreateForCSV(TSQLiteDatabase& db,
                                                                     const std::string& fileName,
                                                                     char delimiter) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<TCSVSQLIteImporter> importer(new TCSVSQLIteImporter(db, delimiter));
  importer->FCSV->LoadFromFile(fileName);
  return importer;
}

std::unique_ptr<TCSVSQLIteImporter> TCSVSQLIteImporter::CreateForStream(TSQLiteDatabase& db,
                                                                        TStream& stream,
                                                                        char delimiter) {
  std::unique_ptr<TCSVSQLIteImporter> importer(new TCSVSQLIteImporter(db, delimiter));
  importer->FCSV->LoadFromStream(stream);
  return importer;
}

void TCSVSQLIteImporter::Execute(const std::string& databaseFilename,
                                 const std::string& tableName) {
  FDatabaseFilename = databaseFilename;
  FTablename = tableName;
  // Checked before the database is opened, so refused data leaves the connection untouched.
  // Exactly the maximum still passes.
  if (FCSV->Count() > kCSVImportMaxRows || FCSV->FieldList().Count() > kCSVImportMaxColumns)
    throw EQDException(kCSVDataTooLarge);
  OpenDatabase();
  InferFieldTypes();
  TStringList columns = ColumnNames();
  CreateTable(columns);
  InsertRows(columns);
}

void TCSVSQLIteImporter::OpenDatabase() {
  // A connection already open is used as it is: the file name is ignored and DBOpen() stays false.
  if (FDB->Connected()) return;
  bool creating = !FileExists(FDatabaseFilename);
  FDB->Open(FDatabaseFilename, true);
  FDBOpen = true;
  if (creating) FDB->Execute("PRAGMA legacy_file_format=OFF;");
}

// Folds one value into the column's type. 'S' is final and an empty value changes nothing; 'M' and
// 'R' never turn into each other, so "$5" then "1.5" gives 'M', and the reverse order gives 'R'.
char TCSVSQLIteImporter::NextFieldType(char current, const std::string& value) {
  if (current == 'S' || value.empty()) return current;
  std::size_t pos = 0;
  std::size_t size = value.size();
  auto skipBlanks = [&] {
    while (pos < size && value[pos] == ' ') ++pos;
  };
  skipBlanks();
  char type = current;
  if (pos < size && value[pos] == '$') {
    ++pos;
    if (type == 'I') type = 'M';
  }
  bool negative = false;
  // The sign is accepted only after the '$': "$-5" is money, while "-$5" stops at the '$' and
  // makes the column text.
  if (pos < size && value[pos] == '-') {
    ++pos;
    negative = true;
  }
  std::size_t digitsStart = pos;
  while (pos < size && IsAsciiDigit(value[pos])) ++pos;
  std::string_view integerDigits(value.data() + digitsStart, pos - digitsStart);
  bool anyDigit = !integerDigits.empty();
  if (pos < size && value[pos] == '.') {
    ++pos;
    if (type == 'I') type = 'R';
    std::size_t fractionStart = pos;
    while (pos < size && IsAsciiDigit(value[pos])) ++pos;
    anyDigit = anyDigit || pos > fractionStart;
  }
  skipBlanks();
  // Leftover characters, as in "1,000", "1e5" or "+5", make the whole column text.
  if (pos < size) return 'S';
  // Blanks alone read as no value. Anything else without a digit ("-", "$", ".") is no number,
  // and an integer SQLite cannot hold in 64 bits it keeps as a real: the column's type follows,
  // so that every value of a typed column reads as that type.
  bool onlyBlanks = value.find_first_not_of(' ') == std::string::npos;
  if (onlyBlanks) return current;
  if (!anyDigit) return 'S';
  if (type == 'I' && !CSVDigitsFitInt64(integerDigits, negative)) type = 'R';
  return type;
}

const char* TCSVSQLIteImporter::SQLTypeOf(char fieldType) {
  switch (fieldType) {
    case 'I':
      return "INTEGER";
    case 'M':
    case 'R':
      // SQLite gives NUMBER numeric affinity, so values bound as text are stored as numbers where
      // they read as such.
      return "NUMBER";
    default:
      return "TEXT";
  }
}

void TCSVSQLIteImporter::InferFieldTypes() {
  int columnCount = FCSV->FieldList().Count();
  // 'I' is the narrowest type and the start of the fold; a column without any values therefore
  // ends as INTEGER.
  Ffield_types.assign(static_cast<std::size_t>(columnCount), 'I');
  for (int row = 0; row < FCSV->Count(); ++row) {
    FCSV->SetItemIndex(row);
    for (int column = 0; column < columnCount; ++column) {
      char& type = Ffield_types[static_cast<std::size_t>(column)];
      type = NextFieldType(type, FCSV->GetFieldValue(column));
    }
  }
}

std::string TCSVSQLIteImporter::BuildFieldName(const std::string& fieldName,
                                               TStringList& addedFieldNames) {
  // SQLite reads an identifier only up to a NUL byte.
  std::string cleaned = fieldName;
  cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\0'), cleaned.end());
  std::string trimmed = Trim(cleaned);
  std::string name = trimmed.empty() ? std::string("_") : trimmed;
  auto given = [&](const std::string& candidate) {
    for (int i = 0; i < addedFieldNames.Count(); ++i)
      if (SameText(addedFieldNames[i], candidate)) return true;
    return false;
  };
  // Counts up from the trimmed name, not from the last attempt: "Name", "name", "NAME" become
  // "Name", "name_1", "NAME_2". Two empty headers become "_" and "_1".
  for (int counter = 1; given(name); ++counter) name = trimmed + "_" + std::to_string(counter);
  addedFieldNames.Add(name);
  return name;
}

TStringList TCSVSQLIteImporter::ColumnNames() const {
  // The key column counts as given out, so a CSV field of that name gets a name of its own.
  TStringList added;
  // Only `added` holds the key, so columns[i] still belongs to CSV field i.
  added.Add(kCSVGuidKeyColumn);
  TStringList columns;
  const TStringList& fields = FCSV->FieldList();
  for (int i = 0; i < fields.Count(); ++i) columns.Add(BuildFieldName(fields[i], added));
  return columns;
}

void TCSVSQLIteImporter::CreateTable(const TStringList& columns) {
  FSQL.Clear();
  FSQL.Add("CREATE TABLE");
  FSQL.Add(SQLQuoteIdentifier(FTablename) + " (");
  // Without columns the key is the last line (CSV data without a header line).
  FSQL.Add(SQLQuoteIdentifier(kCSVGuidKeyColumn) + "  Text PRIMARY KEY" +
           (columns.Count() > 0 ? "," : ""));
  for (int i = 0; i < columns.Count(); ++i) {
    std::string line = SQLQuoteIdentifier(columns[i]) + " " +
                       SQLTypeOf(Ffield_types[static_cast<std::size_t>(i)]);
    if (i + 1 < columns.Count()) line += " ,";
    FSQL.Add(line);
  }
  FSQL.Add(");");
  std::string statement = FSQL.Text();
  QDLogger().SendString("Create Table", statement);
  FDB->Execute(statement);
}

void TCSVSQLIteImporter::InsertRows(const TStringList& columns) {
  std::string statement = "INSERT INTO " + SQLQuoteIdentifier(FTablename) + " (\n" +
                          kCSVGuidKeyColumn + (columns.Count() > 0 ? "," : "");
  for (int i = 0; i < columns.Count(); ++i)
    statement += "\n" + SQLQuoteIdentifier(columns[i]) + (i + 1 < columns.Count() ? "," : "");
  statement += "\n) VALUES(";
  // One placeholder per CSV column, each with a comma, and a last one without: two columns give
  // three, the first being for the key.
  for (int i = 0; i < columns.Count(); ++i) statement += "\n?,";
  statement += "\n?\n);";
  QDLogger().SendString("Insert Query", statement);
  TSQLiteStatement insert = FDB->Prepare(statement);
  for (int row = 0; row < FCSV->Count(); ++row) {
    FCSV->SetItemIndex(row);
    insert.BindText(1, NewGUIDText());
    for (int column = 0; column < columns.Count(); ++column) {
      std::string value = FCSV->GetFieldValue(column);
      // A real column may hold money values too; either way the value must read as a number.
      char type = Ffield_types[static_cast<std::size_t>(column)];
      if (type == 'M' || type == 'R') {
        // Removing one '$' is enough, as a value with two would have made the column text:
        // "$12.50" is bound as "12.50". Text columns keep theirs.
        std::size_t dollar = value.find('$');
        if (dollar != std::string::npos) value.erase(dollar, 1);
      }
      // SQLite numbers parameters from 1 and the key takes the first, so CSV column 0 goes to
      // parameter 2.
      insert.BindText(column + 2, value);
    }
    insert.Step();
    // SQLite refuses new bindings on a stepped statement until it is reset.
    insert.Reset();
  }
}

}  // namespace halyard

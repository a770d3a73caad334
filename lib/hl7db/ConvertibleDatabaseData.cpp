#include "hl7db/ConvertibleDatabaseData.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7db/ConvertibleDatabase.h"
#include "hl7db/UserConfigurationDatabase.h"
#include "store/IniFiles.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

constexpr const char* kRowWord = "row";
constexpr const char* kEncodingWord = "encoding";

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

// The text between "<word>" plus one character and a final "]", when the piece has that form
// and the text is not blank.
bool BracketText(const std::string& piece, const std::string& word, std::string& text) {
  if (piece.size() <= word.size() + 2 || piece.back() != ']') return false;
  text = piece.substr(word.size() + 1, piece.size() - word.size() - 2);
  return !Trim(text).empty();
}

std::vector<std::string> SplitKey(const std::string& key) {
  std::vector<std::string> pieces;
  std::string piece;
  bool inBracket = false;
  for (char c : key) {
    if (inBracket) {
      if (c == ']') inBracket = false;
    } else if (c == '[') {
      inBracket = true;
    } else if (c == '.') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::string CellValue(const TConvertibleCellKey& key, const std::string& value) {
  return key.Encoding == enBase64 ? Base64ToUTF8String(value) : value;
}

// The name=value lines of each section that takes part, with its table, in file order.
struct TTakingSection {
  std::string Table;
  TStringList Lines;
};

constexpr const char* kSkippedSectionText = "Section of an unknown table skipped";

void LogSkippedSection(const std::string& section) {
  if (TRef<IebLog> log = Framework()->Log()) log->SendString(2, kSkippedSectionText, section);
}

std::mutex& PendingLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::string>& PendingSkipped() {
  static std::vector<std::string> sections;
  return sections;
}

std::vector<TTakingSection> TakingSections(TConvertibleDatabase* database,
                                           const std::string& prefix, const std::string& iniText,
                                           const TSkippedSectionSink& skipped) {
  TMemIniFile ini;
  ini.SetText(iniText);
  TStringList sections;
  ini.ReadSections(sections);
  std::vector<TTakingSection> result;
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string table = ConvertibleSectionTable(sections[s], prefix);
    if (table.empty()) continue;
    std::string defined = table;
    if (database) {
      try {
        defined = database->DefinedTable(table)->GetName();
      } catch (const EConvertibleDatabase&) {
        if (skipped)
          skipped(sections[s]);
        else
          LogSkippedSection(sections[s]);
        continue;
      }
    }
    TTakingSection section;
    section.Table = defined;
    ini.ReadSectionValues(sections[s], section.Lines);
    result.push_back(std::move(section));
  }
  return result;
}

// ---- Direct mode ----------------------------------------------------------------------------

class TDirectSectionWriter {
 public:
  TDirectSectionWriter(TConvertibleDatabase& database, std::string table)
      : FDatabase(database), FTable(std::move(table)) {}

  void Line(const TConvertibleCellKey& key, const std::string& value) {
    if (key.RowKey < 0)
      throw EConvertibleDatabase("Row \"%s\" of table \"%s\" has no number",
                                 TArgs{key.RowIdentifier, FTable});
    if (FHaveRow && key.RowKey != FRowKey) CloseRow();
    if (!FHaveRow) {
      FHaveRow = true;
      FRowKey = key.RowKey;
    }
    if (!FColumnsFixed &&
        std::none_of(FColumns.begin(), FColumns.end(),
                     [&](const std::string& c) { return c == key.ColumnName; }))
      FColumns.push_back(key.ColumnName);
    FRow[key.ColumnName] = CellValue(key, value);
  }

  void Finish() {
    if (FHaveRow) CloseRow();
    Flush();
  }

 private:
  void CloseRow() {
    if (!FColumnsFixed) {
      FColumns.insert(FColumns.begin(), "id");
      FColumnsFixed = true;
    }
    for (const auto& cell : FRow)
      if (std::find(FColumns.begin() + 1, FColumns.end(), cell.first) == FColumns.end())
        throw EConvertibleDatabase("Unknown column \"%s\" in table \"%s\"",
                                   TArgs{cell.first, FTable});
    TConvertibleRow row;
    row.reserve(FColumns.size());
    row.emplace_back(FRowKey);
    for (std::size_t c = 1; c < FColumns.size(); ++c) {
      auto found = FRow.find(FColumns[c]);
      if (found == FRow.end())
        row.emplace_back(std::monostate());
      else
        row.emplace_back(found->second);
    }
    FPending.push_back(std::move(row));
    FRow.clear();
    FHaveRow = false;
    if (FPending.size() >= kDirectModeBatchRows) Flush();
  }

  void Flush() {
    if (FPending.empty()) return;
    FDatabase.Insert(FTable, FColumns, FPending);
    FPending.clear();
  }

  TConvertibleDatabase& FDatabase;
  std::string FTable;
  std::vector<std::string> FColumns;
  bool FColumnsFixed = false;
  bool FHaveRow = false;
  std::int64_t FRowKey = -1;
  std::map<std::string, std::string> FRow;
  std::vector<TConvertibleRow> FPending;
};

void ImportDirect(TConvertibleDatabase& database, const std::string& prefix,
                  const std::string& iniText, const TSkippedSectionSink& skipped) {
  for (TTakingSection& section : TakingSections(&database, prefix, iniText, skipped)) {
    TDirectSectionWriter writer(database, section.Table);
    for (int i = 0; i < section.Lines.Count(); ++i) {
      const TConvertibleCellKey key = ParseConvertibleCellKey(section.Lines.Names(i), true);
      if (key.Valid) writer.Line(key, section.Lines.ValueFromIndex(i));
    }
    writer.Finish();
  }
}

// ---- Data-model mode ------------------------------------------------------------------------

struct TCell {
  TConvertibleCellKey Key;
  std::string Value;
};

bool CellValid(std::int64_t rowKey, const std::string& identifier) {
  return rowKey >= 0 || !identifier.empty();
}

std::vector<TConvertibleOutputRow> GenerateOutput(
    const std::vector<std::pair<std::string, std::vector<TCell>>>& tables) {
  std::vector<TConvertibleOutputRow> rows;
  // The first row of each table by key and by identifier (upper case).
  std::map<std::pair<std::string, std::int64_t>, std::size_t> byKey;
  std::map<std::pair<std::string, std::string>, std::size_t> byIdentifier;
  for (const auto& [table, cells] : tables) {
    const std::string tableKey = UpperCase(table);
    std::size_t remembered = SIZE_MAX;
    for (const TCell& cell : cells) {
      const TConvertibleCellKey& key = cell.Key;
      std::size_t target = SIZE_MAX;
      if (CellValid(key.RowKey, key.RowIdentifier)) {
        auto sameRow = [&](const TConvertibleOutputRow& row) {
          if (row.RowKey >= 0) return row.RowKey == key.RowKey;
          return !row.RowIdentifier.empty() && SameText(row.RowIdentifier, key.RowIdentifier);
        };
        if (remembered != SIZE_MAX && sameRow(rows[remembered])) {
          target = remembered;
        } else if (key.RowKey >= 0) {
          auto found = byKey.find({tableKey, key.RowKey});
          if (found != byKey.end()) target = found->second;
        } else {
          auto found = byIdentifier.find({tableKey, UpperCase(key.RowIdentifier)});
          if (found != byIdentifier.end()) target = found->second;
        }
      }
      if (target == SIZE_MAX) {
        TConvertibleOutputRow row;
        row.TableName = table;
        row.RowKey = key.RowKey;
        row.RowIdentifier = key.RowIdentifier;
        rows.push_back(std::move(row));
        target = rows.size() - 1;
        if (key.RowKey >= 0)
          byKey.emplace(std::make_pair(tableKey, key.RowKey), target);
        else if (!key.RowIdentifier.empty())
          byIdentifier.emplace(std::make_pair(tableKey, UpperCase(key.RowIdentifier)), target);
      }
      rows[target].Values.push_back({key.ColumnName, cell.Value, key.Identifier});
      remembered = target;
    }
  }
  return rows;
}

bool RowBefore(const TConvertibleOutputRow& a, const TConvertibleOutputRow& b) {
  if (const int byTable = CompareText(a.TableName, b.TableName); byTable != 0) return byTable < 0;
  if (a.RowKey >= 0) return b.RowKey < 0 || a.RowKey < b.RowKey;
  if (b.RowKey >= 0) return false;
  if (a.RowIdentifier.empty() && b.RowIdentifier.empty()) {
    if (a.Values.size() == 1 && b.Values.size() == 1)
      return CompareText(a.Values[0].Column, b.Values[0].Column) < 0;
    return false;
  }
  return CompareText(a.RowIdentifier, b.RowIdentifier) < 0;
}

std::vector<TConvertibleOutputRow> DataOutput(TConvertibleDatabase* database,
                                              const std::string& prefix,
                                              const std::string& iniText,
                                              const TSkippedSectionSink& skipped) {
  std::vector<std::pair<std::string, std::vector<TCell>>> tables;
  for (TTakingSection& section : TakingSections(database, prefix, iniText, skipped)) {
    auto table = std::find_if(tables.begin(), tables.end(),
                              [&](const auto& t) { return SameText(t.first, section.Table); });
    if (table == tables.end()) {
      tables.emplace_back(section.Table, std::vector<TCell>());
      table = tables.end() - 1;
    }
    for (int i = 0; i < section.Lines.Count(); ++i) {
      TCell cell;
      cell.Key = ParseConvertibleCellKey(section.Lines.Names(i), false);
      if (!cell.Key.Valid) continue;
      cell.Value = CellValue(cell.Key, section.Lines.ValueFromIndex(i));
      table->second.push_back(std::move(cell));
    }
  }
  std::vector<TConvertibleOutputRow> rows = GenerateOutput(tables);
  std::stable_sort(rows.begin(), rows.end(), RowBefore);
  return rows;
}

void ImportDataModel(TConvertibleDatabase& database, const std::string& prefix,
                     const std::string& iniText, const TSkippedSectionSink& skipped) {
  std::vector<TConvertibleOutputRow> rows = DataOutput(&database, prefix, iniText, skipped);
  std::size_t unresolved = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    TConvertibleOutputRow& row = rows[i];
    TStringList pairs;
    for (const TConvertibleOutputValue& value : row.Values) {
      pairs.Add(value.Column + "=" + value.Value);
      if (value.Identifier) ++unresolved;
    }
    const bool keyed = row.RowKey >= 0;
    if (keyed)
      database.Insert(row.TableName, row.RowKey, pairs);
    else
      row.RowKey = database.Insert(row.TableName, pairs);
    if (keyed || row.RowIdentifier.empty()) continue;
    const std::string newKey = IntToStr(row.RowKey);
    for (std::size_t earlier = 0; earlier < i && unresolved > 0; ++earlier)
      for (TConvertibleOutputValue& value : rows[earlier].Values)
        if (value.Identifier && SameText(value.Value, row.RowIdentifier)) {
          database.Update(rows[earlier].TableName, rows[earlier].RowKey, value.Column, newKey);
          value.Value = newKey;
          value.Identifier = false;
          --unresolved;
        }
    for (std::size_t later = i + 1; later < rows.size(); ++later)
      for (TConvertibleOutputValue& value : rows[later].Values)
        if (value.Identifier && SameText(value.Value, row.RowIdentifier)) {
          value.Value = newKey;
          value.Identifier = false;
        }
  }
}

}  // namespace

TConvertibleCellKey ParseConvertibleCellKey(const std::string& key, bool directMode) {
  TConvertibleCellKey result;
  const std::vector<std::string> pieces = SplitKey(LowerCase(key));
  if (pieces.size() < 2) return result;
  bool haveRow = false;
  for (std::size_t p = 0; p + 1 < pieces.size(); ++p) {
    const std::string piece = Trim(pieces[p]);
    std::string text;
    if (StartsWith(piece, kRowWord)) {
      haveRow = true;
      result.RowKey = -1;
      result.RowIdentifier.clear();
      if (!BracketText(piece, kRowWord, text)) {
        if (directMode) return TConvertibleCellKey();
        continue;
      }
      text = Trim(text);
      int number = 0;
      if (TryStrToInt(text, number))
        result.RowKey = number;
      else
        result.RowIdentifier = text;
    } else if (StartsWith(piece, kEncodingWord)) {
      if (!BracketText(piece, kEncodingWord, text)) continue;
      if (SameText(text, "base64"))
        result.Encoding = enBase64;
      else
        result.Encoding = enNone;
    } else if (SameText(piece, "id")) {
      result.Identifier = true;
    }
  }
  if (!haveRow) return TConvertibleCellKey();
  result.ColumnName = pieces.back();
  result.Valid = true;
  return result;
}

std::string ConvertibleSectionTable(const std::string& section, const std::string& prefix) {
  const std::size_t point = section.find('.');
  if (point == std::string::npos || point == 0) return std::string();
  if (!SameText(section.substr(0, point), prefix)) return std::string();
  const std::string table = section.substr(point + 1);
  return Trim(table).empty() ? std::string() : table;
}

std::vector<TConvertibleOutputRow> ConvertibleDataOutput(const std::string& prefix,
                                                         const std::string& iniText) {
  return DataOutput(nullptr, prefix, iniText, {});
}

void ImportConvertibleDatabase(TConvertibleDatabase& database, const std::string& prefix,
                               const std::string& iniText, int mode,
                               const TSkippedSectionSink& skipped) {
  database.StartTransaction(TConvertibleTransactionKind::Immediate);
  try {
    if (mode == 1)
      ImportDataModel(database, prefix, iniText, skipped);
    else
      ImportDirect(database, prefix, iniText, skipped);
    if (auto* users = dynamic_cast<TUserConfigurationDatabase*>(&database))
      users->EncipherClearAuthenticationKeys();
    database.Commit();
  } catch (...) {
    database.Rollback();
    throw;
  }
}

void ImportUserConfiguration(const std::string& databaseFileName, const std::string& iniText,
                             int mode) {
  TUserConfigurationDatabase database(databaseFileName);
  ImportConvertibleDatabase(database, kUserConfigurationSectionPrefix, iniText, mode);
}

void ImportUserConfigurationUnlogged(const std::string& databaseFileName,
                                     const std::string& iniText, int mode) {
  std::vector<std::string> skipped;
  {
    TDeferMachineKeyLog deferKeyLog;
    TUserConfigurationDatabase database(databaseFileName, false);
    ImportConvertibleDatabase(database, kUserConfigurationSectionPrefix, iniText, mode,
                              [&](const std::string& section) { skipped.push_back(section); });
  }
  std::lock_guard<std::mutex> guard(PendingLock());
  PendingSkipped().insert(PendingSkipped().end(), skipped.begin(), skipped.end());
}

void LogPendingImportNotes() {
  std::vector<std::string> sections;
  {
    std::lock_guard<std::mutex> guard(PendingLock());
    sections.swap(PendingSkipped());
  }
  for (const std::string& section : sections) LogSkippedSection(section);
  LogPendingMachineKeyNotes();
}

}  // namespace halyard

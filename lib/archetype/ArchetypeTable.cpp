#include "archetype/ArchetypeTable.h"

#include <algorithm>

#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

TArchetypeTable::TArchetypeTable(std::vector<TArchetypeColumn> columns)
    : FColumns(std::move(columns)) {
  for (const TArchetypeColumn& column : FColumns)
    FTable.AddFieldDef(column.Name, TFieldType::ftWideString, column.Width);
  FTable.SetLogChanges(false);
  FTable.CreateDataSet();
}

std::string TArchetypeTable::Caption(int field) const {
  const TArchetypeColumn& column = FColumns.at(static_cast<std::size_t>(field));
  return column.Caption && *column.Caption ? column.Caption : column.Name;
}

std::string TArchetypeTable::Value(int row, int field) const {
  return VariantAsString(FTable.RowValue(row, field), TFieldType::ftWideString);
}

int TArchetypeTable::Append(const std::vector<std::string>& values) {
  FTable.Append();
  for (int field = 0; field < FTable.FieldCount(); ++field)
    FTable.SetAsString(field, static_cast<std::size_t>(field) < values.size()
                                  ? std::string_view(values[static_cast<std::size_t>(field)])
                                  : std::string_view());
  FTable.Post();
  return FTable.RecordCount() - 1;
}

void TArchetypeTable::SetRow(int row, const std::vector<std::string>& values) {
  FTable.SetRecNo(row);
  FTable.Edit();
  for (int field = 0; field < FTable.FieldCount(); ++field)
    if (static_cast<std::size_t>(field) < values.size())
      FTable.SetAsString(field, values[static_cast<std::size_t>(field)]);
  FTable.Post();
}

void TArchetypeTable::DeleteRow(int row) {
  FTable.SetRecNo(row);
  FTable.Delete();
}

std::vector<int> TArchetypeTable::Ordered(const std::vector<int>& fields, bool trimmed) const {
  const int count = RowCount();
  std::vector<std::vector<std::string>> keys(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row)
    for (int field : fields) {
      const std::string value = Value(row, field);
      keys[static_cast<std::size_t>(row)].push_back(UpperCase(trimmed ? Trim(value) : value));
    }
  std::vector<int> rows(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) rows[static_cast<std::size_t>(row)] = row;
  std::stable_sort(rows.begin(), rows.end(), [&keys](int a, int b) {
    return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
  });
  return rows;
}

std::vector<int> TArchetypeTable::Fields(std::string_view names) const {
  std::vector<int> fields;
  while (!names.empty()) {
    const std::size_t end = names.find(';');
    fields.push_back(Field(names.substr(0, end)));
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return fields;
}

TArchetypeView::TArchetypeView(TArchetypeTable& table, std::string_view order) : FTable(&table) {
  SetOrder(order);
}

void TArchetypeView::SetOrder(std::string_view order) {
  FOrder = order;
  FFields = FTable->Fields(order);
}

std::vector<int> TArchetypeView::Rows() const { return FTable->Ordered(FFields); }

int TArchetypeView::Locate(const std::vector<int>& fields, const std::vector<std::string>& values,
                           bool ignoreCase) {
  // The first match in the view's order without sorting: the match with the smallest key, the
  // earlier row among equal keys.
  int best = -1;
  std::vector<std::string> bestKey;
  for (int row = 0; row < FTable->RowCount(); ++row) {
    bool match = true;
    for (std::size_t i = 0; i < fields.size() && match; ++i) {
      const std::string value = FTable->Value(row, fields[i]);
      match = ignoreCase ? SameText(value, values[i]) : value == values[i];
    }
    if (!match) continue;
    std::vector<std::string> key;
    for (int field : FFields) key.push_back(UpperCase(FTable->Value(row, field)));
    if (best < 0 || key < bestKey) {
      best = row;
      bestKey = std::move(key);
    }
  }
  if (best >= 0) FCurrent = best;
  return best;
}

std::string TArchetypeView::Value(int field) const {
  return FCurrent < 0 ? std::string() : FTable->Value(FCurrent, field);
}

}  // namespace halyard

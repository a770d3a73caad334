// The list of records of the data model, with its column map: each column name maps to one value
// position inside every row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterface.h"
#include "platform/UData.h"

namespace halyard {

// An ordered list of rows with named columns, handed out only as IDataList.
class TDataList : public TebInterfacedObject, public IDataList {
 public:
  TDataList();
  ~TDataList() override;

  using IDataList::Add;
  using IDataList::New;
  using IDataList::Retrieve;

  std::int32_t GetCount() override;
  TRef<IData> GetItem(std::int32_t index) override;

  std::string GetValue(std::int32_t row, const std::string& column) override;
  void SetValue(std::int32_t row, const std::string& column, const std::string& value) override;
  std::int64_t GetValueInteger(std::int32_t row, const std::string& column) override;
  void SetValueInteger(std::int32_t row, const std::string& column, std::int64_t value) override;
  bool GetValueBoolean(std::int32_t row, const std::string& column) override;
  void SetValueBoolean(std::int32_t row, const std::string& column, bool value) override;
  double GetValueExtended(std::int32_t row, const std::string& column) override;
  void SetValueExtended(std::int32_t row, const std::string& column, double value) override;
  TDateTime GetValueDate(std::int32_t row, const std::string& column) override;
  void SetValueDate(std::int32_t row, const std::string& column, TDateTime value) override;
  TDateTime GetValueDateTime(std::int32_t row, const std::string& column) override;
  void SetValueDateTime(std::int32_t row, const std::string& column, TDateTime value) override;
  TDateTime GetValueTime(std::int32_t row, const std::string& column) override;
  void SetValueTime(std::int32_t row, const std::string& column, TDateTime value) override;

  void Clear() override;
  void Delete(std::int32_t index) override;
  std::int32_t Add(const TRef<IData>& row) override;

  TRef<IData> New() override;
  TRef<IData> New(const std::string& name) override;
  TRef<IData> New(std::int64_t identifier) override;
  // A new row named by a format and its arguments.
  TRef<IData> New(std::string_view nameFormat, const TArgs& nameArgs);

  bool Exists(const std::string& name) override;
  bool Exists(std::int64_t identifier) override;
  bool IndexOf(const std::string& name, std::int32_t& index) override;
  std::int32_t IndexOf(const std::string& name) override;
  bool IndexOf(std::int64_t identifier, std::int32_t& index) override;
  std::int32_t IndexOf(std::int64_t identifier) override;
  bool Find(const std::string& name, TRef<IData>& row) override;
  bool Find(std::int64_t identifier, TRef<IData>& row) override;

  TRef<IDataListIterator> NewIterator() override;

  TRef<IDataList> AddIndex(const std::string& column, std::int32_t position) override;
  std::int32_t AddIndex(const std::string& column) override;
  TRef<IDataList> AddIndex(const std::vector<std::string>& columns) override;

  TRef<IDataList> Add(std::int32_t row, const std::string& column) override;
  TRef<IDataList> Add(std::int32_t row, const std::string& column,
                      const std::string& value) override;
  TRef<IDataList> Add(std::int32_t row, const std::string& column, std::string_view valueFormat,
                      const TArgs& valueArgs) override;
  TRef<IDataList> Add(std::int32_t row, const std::string& column, std::int64_t value) override;
  TRef<IDataList> Add(std::int32_t row, const std::string& column, bool value) override;
  TRef<IDataList> Add(std::int32_t row, const std::string& column, double value) override;
  TRef<IDataList> AddDate(std::int32_t row, const std::string& column, TDateTime value) override;
  TRef<IDataList> AddDateTime(std::int32_t row, const std::string& column,
                              TDateTime value) override;
  TRef<IDataList> AddTime(std::int32_t row, const std::string& column, TDateTime value) override;

  bool Exists(std::int32_t row, const std::string& column, std::string& value) override;
  bool Exists(std::int32_t row, const std::string& column, std::int64_t& value) override;
  bool Exists(std::int32_t row, const std::string& column, bool& value) override;
  bool Exists(std::int32_t row, const std::string& column, double& value) override;
  bool ExistsDate(std::int32_t row, const std::string& column, TDateTime& value) override;
  bool ExistsDateTime(std::int32_t row, const std::string& column, TDateTime& value) override;
  bool ExistsTime(std::int32_t row, const std::string& column, TDateTime& value) override;

  std::string Retrieve(std::int32_t row, const std::string& column,
                       const std::string& defaultValue) override;
  std::string Retrieve(std::int32_t row, const std::string& column, std::string_view defaultFormat,
                       const TArgs& defaultArgs) override;
  std::int64_t Retrieve(std::int32_t row, const std::string& column,
                        std::int64_t defaultValue) override;
  bool Retrieve(std::int32_t row, const std::string& column, bool defaultValue) override;
  double Retrieve(std::int32_t row, const std::string& column, double defaultValue) override;
  TDateTime RetrieveDate(std::int32_t row, const std::string& column,
                         TDateTime defaultValue) override;
  TDateTime RetrieveDateTime(std::int32_t row, const std::string& column,
                             TDateTime defaultValue) override;
  TDateTime RetrieveTime(std::int32_t row, const std::string& column,
                         TDateTime defaultValue) override;

 private:
  struct TColumn {
    std::string Name;
    std::int32_t Position;
  };

  TRef<IDataList> Self();
  // The column's map entry through the look-up cursor, or -1; moves the cursor when found.
  int FindColumn(const std::string& column);
  // The map entry of `column` searched from the start, without touching the cursor, or -1.
  int SearchColumn(const std::string& column) const;
  // The position for a column first written on `row`: past every mapped position and past the
  // row's own values, so it never shares a position with another column.
  std::int32_t NextUnusedPosition(const TRef<IData>& row) const;
  void CheckRowIndex(std::int32_t index) const;
  template <typename T>
  bool ExistsAs(std::int32_t row, const std::string& column, T& value,
                bool (*convert)(const std::string&, T&));
  template <typename T>
  T GetAs(std::int32_t row, const std::string& column, bool (*convert)(const std::string&, T&),
          const char* message);

  std::vector<TRef<IData>> FList;
  std::vector<TColumn> FIndexList;  // the column map, in insertion order
  std::int32_t FValueIndex = 0;
};

}  // namespace halyard

// The record of the data model: a name, an identifier, value lines and a child list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "platform/UData.h"

namespace halyard {

// One record, handed out only as IData.
class TData : public TebInterfacedObject, public IData {
 public:
  TData();
  ~TData() override;

  using IData::Add;
  using IData::Retrieve;

  std::string GetName() override;
  void SetName(const std::string& value) override;
  std::int64_t GetIdentifier() override;
  void SetIdentifier(std::int64_t value) override;
  std::int32_t GetCount() override;
  TStringList& GetPropertyList() override;

  std::string GetProperty(const std::string& name) override;
  void SetProperty(const std::string& name, const std::string& value) override;
  std::int64_t GetPropertyInteger(const std::string& name) override;
  void SetPropertyInteger(const std::string& name, std::int64_t value) override;
  bool GetPropertyBoolean(const std::string& name) override;
  void SetPropertyBoolean(const std::string& name, bool value) override;
  double GetPropertyExtended(const std::string& name) override;
  void SetPropertyExtended(const std::string& name, double value) override;
  TDateTime GetPropertyDate(const std::string& name) override;
  void SetPropertyDate(const std::string& name, TDateTime value) override;
  TDateTime GetPropertyDateTime(const std::string& name) override;
  void SetPropertyDateTime(const std::string& name, TDateTime value) override;
  TDateTime GetPropertyTime(const std::string& name) override;
  void SetPropertyTime(const std::string& name, TDateTime value) override;

  std::string GetNames(std::int32_t index) override;
  std::string GetValue(std::int32_t index) override;
  std::string GetItem(std::int32_t index) override;
  void SetItem(std::int32_t index, const std::string& value) override;

  TRef<IDataList> GetDataList() override;
  void Clear() override;

  std::int32_t AddValue(const std::string& value) override;
  TRef<IData> Add(const std::vector<std::string>& values) override;
  TRef<IData> Add(const std::vector<std::int64_t>& values) override;
  TRef<IData> Add(const std::string& value) override;
  TRef<IData> Add(std::string_view format, const TArgs& args) override;
  TRef<IData> Add(std::int64_t value) override;
  TRef<IData> Add(bool value) override;
  TRef<IData> Add(double value) override;
  TRef<IData> AddDate(TDateTime value) override;
  TRef<IData> AddDateTime(TDateTime value) override;
  TRef<IData> AddTime(TDateTime value) override;

  std::int32_t AddValue(const std::string& name, const std::string& value) override;
  TRef<IData> Add(const std::string& name, const std::string& value) override;
  TRef<IData> Add(std::string_view nameFormat, const TArgs& nameArgs,
                  const std::string& value) override;
  TRef<IData> Add(const std::string& name, std::string_view valueFormat,
                  const TArgs& valueArgs) override;
  TRef<IData> Add(std::string_view nameFormat, const TArgs& nameArgs, std::string_view valueFormat,
                  const TArgs& valueArgs) override;
  TRef<IData> Add(const std::string& name, std::int64_t value) override;
  TRef<IData> Add(const std::string& name, bool value) override;
  TRef<IData> Add(const std::string& name, double value) override;
  TRef<IData> AddDate(const std::string& name, TDateTime value) override;
  TRef<IData> AddDateTime(const std::string& name, TDateTime value) override;
  TRef<IData> AddTime(const std::string& name, TDateTime value) override;

  bool IndexOf(const std::string& name, std::int32_t& position) override;
  std::int32_t IndexOf(const std::string& name) override;
  bool Exists(const std::string& name) override;

  bool Exists(const std::string& name, std::string& value) override;
  bool Exists(const std::string& name, std::int64_t& value) override;
  bool Exists(const std::string& name, bool& value) override;
  bool Exists(const std::string& name, double& value) override;
  bool ExistsDate(const std::string& name, TDateTime& value) override;
  bool ExistsDateTime(const std::string& name, TDateTime& value) override;
  bool ExistsTime(const std::string& name, TDateTime& value) override;

  std::string Retrieve(const std::string& name, const std::string& defaultValue) override;
  std::string Retrieve(const std::string& name, std::string_view defaultFormat,
                       const TArgs& defaultArgs) override;
  std::int64_t Retrieve(const std::string& name, std::int64_t defaultValue) override;
  bool Retrieve(const std::string& name, bool defaultValue) override;
  double Retrieve(const std::string& name, double defaultValue) override;
  TDateTime RetrieveDate(const std::string& name, TDateTime defaultValue) override;
  TDateTime RetrieveDateTime(const std::string& name, TDateTime defaultValue) override;
  TDateTime RetrieveTime(const std::string& name, TDateTime defaultValue) override;

  bool IsProperty(std::int32_t index) override;

 private:
  TRef<IData> Self();
  // Appends empty lines until `index` exists; a negative index raises EListError.
  void EnsureLine(std::int32_t index);
  // Reads the named value and converts it with `convert`; false when missing or unconvertible.
  template <typename T>
  bool ExistsAs(const std::string& name, T& value, bool (*convert)(const std::string&, T&));
  template <typename T>
  T GetAs(const std::string& name, bool (*convert)(const std::string&, T&), const char* message);

  std::string FName;
  std::int64_t FIdentifier = -1;
  TStringList FPropertyList;
  TRef<IDataList> FDataList;
};

}  // namespace halyard

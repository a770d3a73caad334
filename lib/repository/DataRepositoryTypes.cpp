// The repository's value types: data types, table metadata, column and row records.
#include "repository/DataRepositoryTypes.h"

#include <array>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7db/ebSQLiteGenerator.h"
#include "json/JSONValueIntf.h"
#include "json/JSONValues.h"
#include "repository/RepositoryExceptions.h"
#include "util/XMLDateTime.h"

namespace halyard {

namespace {

struct TDataTypeRow {
  TDataRepositoryDataType Type;
  const char* Name;
  const char* HL7Code;
};

constexpr std::array<TDataTypeRow, 6> kDataRepositoryDataTypes = {{
    {TDataRepositoryDataType::dtString, "string", "ST"},
    {TDataRepositoryDataType::dtInteger, "integer", "NM"},
    {TDataRepositoryDataType::dtBoolean, "boolean", "BOOLEAN"},
    {TDataRepositoryDataType::dtDateTime, "date", "TS"},
    {TDataRepositoryDataType::dtText, "text", "TEXT"},
    {TDataRepositoryDataType::dtBinary, "binary", "BINARY"},
}};

constexpr const char* kRepositoryLocalIDGenerator = "LOCALID";
constexpr const char* kRepositoryKeyColumn = "Key";
constexpr const char* kRepositoryDeleteDateColumn = "DeleteDate";
constexpr const char* kRepositoryColumnPrefix = "column:";
constexpr const char* kRepositoryJSONDataKey = "dataKey";
constexpr const char* kInvalidRowColumn = "Invalid column \"%s\" in a repository row";

const TDataTypeRow& DataTypeRow(TDataRepositoryDataType dataType) {
  return kDataRepositoryDataTypes[static_cast<std::size_t>(dataType)];
}

// The RCD-2 code of RDF column `column`, or empty when the RDF has no such column.
std::string ColumnCode(const TRef<IRDF>& rdf, std::int32_t column) {
  if (!rdf || column < 0 || column >= rdf->GetColumn_Desc_Count()) return {};
  return rdf->GetColumn_Desc(column)->GetHL7DataType();
}

class TDataRepositoryTableMetaDataItem : public TebInterfacedObject,
                                         public virtual IDataRepositoryTableMetaDataItem {
 public:
  TDataRepositoryTableMetaDataItem(std::string tableName, std::string ourPointer,
                                   std::string upstreamPointer, std::int32_t recordCount,
                                   bool fullTextSearch, std::string uniqueIdentifier)
      : FTableName(std::move(tableName)),
        FOurContinuationPointer(std::move(ourPointer)),
        FUpstreamContinuationPointer(std::move(upstreamPointer)),
        FRecordCount(recordCount),
        FFullTextSearch(fullTextSearch),
        FUniqueIdentifier(std::move(uniqueIdentifier)) {}
  std::string TableName() override { return FTableName; }
  std::string OurContinuationPointer() override { return FOurContinuationPointer; }
  std::string UpstreamContinuationPointer() override { return FUpstreamContinuationPointer; }
  std::int32_t RecordCount() override { return FRecordCount; }
  bool FullTextSearch() override { return FFullTextSearch; }
  std::string UniqueIdentifier() override { return FUniqueIdentifier; }

 private:
  std::string FTableName;
  std::string FOurContinuationPointer;
  std::string FUpstreamContinuationPointer;
  std::int32_t FRecordCount;
  bool FFullTextSearch;
  std::string FUniqueIdentifier;
};

class TDataRepositoryTableMetaDataSet : public TebInterfacedObject,
                                     public virtual IDataRepositoryTableMetaData {
 public:
  explicit TDataRepositoryTableMetaDataSet(std::string databaseIdentifier)
      : FDatabaseIdentifier(std::move(databaseIdentifier)) {}
  std::int32_t Count() override { return static_cast<std::int32_t>(FItems.size()); }
  TRef<IDataRepositoryTableMetaDataItem> GetItem(std::int32_t index) override {
    return FItems.at(static_cast<std::size_t>(index));
  }
  std::int32_t Add(const std::string& tableName, const std::string& ourContinuationPointer,
                   const std::string& upstreamContinuationPointer, std::int32_t recordCount,
                   bool fullTextSearch, const std::string& uniqueIdentifier) override {
    FItems.push_back(MakeRef<TDataRepositoryTableMetaDataItem>(
        tableName, ourContinuationPointer, upstreamContinuationPointer, recordCount,
        fullTextSearch, uniqueIdentifier));
    return Count() - 1;
  }
  std::string DatabaseIdentifier() override { return FDatabaseIdentifier; }

 private:
  std::string FDatabaseIdentifier;
  std::vector<TRef<IDataRepositoryTableMetaDataItem>> FItems;
};

class TDataRepositoryRDF : public TebInterfacedObject, public virtual IDataRepositoryRDF {
 public:
  TDataRepositoryRDF() {
    THL7ComboBase::NewSegment("RDF", FRDF);
    AppendColumn(kRepositoryKeyColumn, "ST");
    AppendColumn(kRepositoryDeleteDateColumn, "TS");
  }
  TRef<IRDF> RDF() override { return FRDF; }
  std::int32_t Count() override { return FRDF->GetColumn_Desc_Count() - 2; }
  std::string GetName(std::int32_t index) override {
    return FRDF->GetColumn_Desc(index + 2)->GetHL7ItemNumber();
  }
  TDataRepositoryDataType GetDataType(std::int32_t index) override {
    TDataRepositoryDataType dataType = TDataRepositoryDataType::dtString;
    HL7ToDataRepositoryDataType(FRDF->GetColumn_Desc(index + 2)->GetHL7DataType(), dataType);
    return dataType;
  }
  std::int32_t Add(const std::string& name, TDataRepositoryDataType dataType) override {
    const std::int32_t index = Count();
    AppendColumn(name, DataRepositoryDataTypeToHL7(dataType));
    return index;
  }
  std::string AsString() override { return THL7ComboBase::SegmentString("RDF", FRDF); }

 private:
  void AppendColumn(const std::string& name, const std::string& code) {
    TRef<IHL7RCD> column = FRDF->GetColumn_Desc(FRDF->GetColumn_Desc_Count());
    column->SetHL7ItemNumber(name);
    column->SetHL7DataType(code);
  }

  TRef<IRDF> FRDF;
};

class TDataRepositoryDataList : public TebInterfacedObject, public virtual IDataRepositoryDataList {
 public:
  void Clear() override {
    std::lock_guard<std::mutex> guard(FLock);
    FItems.clear();
  }
  std::int32_t Count() override {
    std::lock_guard<std::mutex> guard(FLock);
    return static_cast<std::int32_t>(FItems.size());
  }
  std::int32_t Add(const TRef<IDataRepositoryRowData>& row) override {
    std::lock_guard<std::mutex> guard(FLock);
    FItems.push_back(row);
    return static_cast<std::int32_t>(FItems.size()) - 1;
  }
  TRef<IDataRepositoryRowData> GetItems(std::int32_t index) override {
    std::lock_guard<std::mutex> guard(FLock);
    return FItems.at(static_cast<std::size_t>(index));
  }

 private:
  std::mutex FLock;
  std::vector<TRef<IDataRepositoryRowData>> FItems;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Data types and helpers

std::string DataRepositoryDataTypeName(TDataRepositoryDataType dataType) {
  return DataTypeRow(dataType).Name;
}

std::string DataRepositoryDataTypeToHL7(TDataRepositoryDataType dataType) {
  return DataTypeRow(dataType).HL7Code;
}

bool HL7ToDataRepositoryDataType(const std::string& code, TDataRepositoryDataType& dataType) {
  for (const TDataTypeRow& row : kDataRepositoryDataTypes) {
    if (SameText(row.HL7Code, code)) {
      dataType = row.Type;
      return true;
    }
  }
  return false;
}

bool HL7ToDataRepositoryDataTypeName(const std::string& code, std::string& name) {
  TDataRepositoryDataType dataType;
  if (!HL7ToDataRepositoryDataType(code, dataType)) return false;
  name = DataRepositoryDataTypeName(dataType);
  return true;
}

std::int32_t NewDataRepositoryLocalID() {
  return GetSQLiteGenerator()->GenerateID(kRepositoryLocalIDGenerator, 1);
}

std::string DataRepositorySearchTableName(const std::string& tableName) {
  return tableName + "_SEARCH";
}

TRef<IDataRepositoryTableMetaData> NewDataRepositoryTableMetaData(
    const std::string& databaseIdentifier) {
  return MakeRef<TDataRepositoryTableMetaDataSet>(databaseIdentifier);
}

TRef<IDataRepositoryRDF> NewDataRepositoryRDF() { return MakeRef<TDataRepositoryRDF>(); }

TRef<IDataRepositoryDataList> NewDataRepositoryDataList() {
  return MakeRef<TDataRepositoryDataList>();
}

// ---------------------------------------------------------------------------------------------
// Records

TDataRepositoryData::TDataRepositoryData(std::int32_t key, std::string data)
    : FKey(key), FData(std::move(data)) {}

TRef<IDataRepositoryColumnData> TDataRepositoryColumnData::CreateValued(std::int32_t key,
                                                                        const std::string& data) {
  return MakeRef<TDataRepositoryColumnData>(key, data);
}

TRef<IDataRepositoryColumnData> TDataRepositoryColumnData::CreateFromJSON(
    const TRef<IJSONArray>& columns) {
  TRef<IDataRepositoryRDF> rdf = NewDataRepositoryRDF();
  const int count = columns ? columns->GetCount() : 0;
  for (int index = 0; index < count; ++index) {
    TRef<IJSONValue> element = columns->GetElements(index);
    rdf->Add(element ? element->GetasString() : std::string(), TDataRepositoryDataType::dtString);
  }
  return MakeRef<TDataRepositoryColumnData>(0, rdf->AsString());
}

TRef<IRDF> TDataRepositoryColumnData::AsRDF() {
  TRef<IRDF> rdf;
  THL7ComboBase::SegmentFromString("RDF", Data(), rdf);
  return rdf;
}

TRef<IJSONArray> TDataRepositoryColumnData::AsJSONArray() {
  TRef<IJSONArray> result = MakeRef<TJSONArray>();
  TRef<IJSONObject> keyColumn = result->AddObject();
  keyColumn->Add("identifier", kRepositoryJSONDataKey);
  keyColumn->Add("name", kRepositoryJSONDataKey);
  keyColumn->Add("dataType", "integer");
  keyColumn->Add("visible", false);
  TRef<IRDF> rdf = AsRDF();
  const std::int32_t columns = rdf ? rdf->GetColumn_Desc_Count() : 0;
  for (std::int32_t column = 2; column < columns; ++column) {
    TRef<IHL7RCD> description = rdf->GetColumn_Desc(column);
    TRef<IJSONObject> item = result->AddObject();
    item->Add("identifier", kRepositoryColumnPrefix + std::to_string(column - 2));
    item->Add("name", description->GetHL7ItemNumber());
    item->Add("visible", true);
    std::string typeName = "string";
    HL7ToDataRepositoryDataTypeName(description->GetHL7DataType(), typeName);
    item->Add("dataType", typeName);
  }
  return result;
}

TRef<IDataRepositoryRowData> TDataRepositoryRowData::CreateValued(std::int32_t key,
                                                                  const std::string& data) {
  return MakeRef<TDataRepositoryRowData>(key, data);
}

TRef<IDataRepositoryRowData> TDataRepositoryRowData::CreateFromRDT(std::int32_t key,
                                                                   const TRef<IRDT>& rdt) {
  return MakeRef<TDataRepositoryRowData>(key, THL7ComboBase::SegmentString("RDT", rdt));
}

TRef<IDataRepositoryRowData> TDataRepositoryRowData::CreateFromJSON(std::int32_t key,
                                                                    const TRef<IJSONObject>& row,
                                                                    const TRef<IRDF>& rdf) {
  TRef<IRDT> rdt;
  THL7ComboBase::NewSegment("RDT", rdt);
  rdt->SetField_Value(0, std::to_string(key));
  const int members = row ? row->GetCount() : 0;
  for (int index = 0; index < members; ++index) {
    const std::string name = row->GetNames(index);
    if (name == kRepositoryJSONDataKey) continue;
    const std::size_t colon = name.find(':');
    const std::string number = colon == std::string::npos ? std::string() : name.substr(colon + 1);
    const std::int32_t column = StrToInt(number);
    if (column < 0 || column > kMaxDataRepositoryJSONColumn)
      throw EDataRepository(kInvalidRowColumn, {name});
    TRef<IJSONValue> member = row->GetMembers(index);
    std::string text = member ? member->GetasString() : std::string();
    std::string code = ColumnCode(rdf, column + 2);
    if (code.empty()) code = "ST";
    if (code == "TS" && !text.empty())
      text = DateTimeToHL7DateOrTS(XMLDateTimeToDateTime(text), false);
    // RDT-(N + 3) is the row's field index N + 2.
    rdt->SetField_Value(column + 2, text);
  }
  return MakeRef<TDataRepositoryRowData>(key, THL7ComboBase::SegmentString("RDT", rdt));
}

TRef<IDataRepositoryRowData> TDataRepositoryRowData::CreateFromJSON(const TRef<IJSONObject>& row,
                                                                    const TRef<IRDF>& rdf) {
  return CreateFromJSON(NewDataRepositoryLocalID(), row, rdf);
}

TRef<IRDT> TDataRepositoryRowData::AsRDT() {
  TRef<IRDT> rdt;
  THL7ComboBase::SegmentFromString("RDT", Data(), rdt);
  return rdt;
}

TRef<IJSONObject> TDataRepositoryRowData::AsJSON(const TRef<IRDF>& rdf) {
  TRef<IJSONObject> result = MakeRef<TJSONObject>();
  result->Add("rowID", static_cast<double>(Key()));
  TRef<IRDT> rdt = AsRDT();
  const std::int32_t fields = rdt ? rdt->GetField_Count() : 0;
  for (std::int32_t field = 0; field < fields; ++field) {
    const std::string name = kRepositoryColumnPrefix + std::to_string(field);
    const std::string text = rdt->GetField_Value(field);
    if (ColumnCode(rdf, field) != "TS") {
      result->Add(name, text);
      continue;
    }
    TDateTime value = 0;
    if (!text.empty() && TryHL7TSToDateTime(text, value) && value != kHL7NullDate)
      result->AddDate(name, value);
    else
      result->Add(name, std::string());
  }
  return result;
}

}  // namespace halyard

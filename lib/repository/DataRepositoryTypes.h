// The small value types in which repository tables travel: the data types with their HL7 codes,
// the table-metadata list, the RDF column builder and the column and row records with their RDF,
// RDT and JSON forms.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IJSONArray;
class IJSONObject;
class IRDF;
class IRDT;

// ---------------------------------------------------------------------------------------------
// Data types

enum class TDataRepositoryDataType { dtString, dtInteger, dtBoolean, dtDateTime, dtText, dtBinary };

// "string", "integer", "boolean", "date", "text", "binary".
std::string DataRepositoryDataTypeName(TDataRepositoryDataType dataType);
// "ST", "NM", "BOOLEAN", "TS", "TEXT", "BINARY".
std::string DataRepositoryDataTypeToHL7(TDataRepositoryDataType dataType);
// The type whose HL7 code equals `code` ignoring case; false when none does.
bool HL7ToDataRepositoryDataType(const std::string& code, TDataRepositoryDataType& dataType);
bool HL7ToDataRepositoryDataTypeName(const std::string& code, std::string& name);

// The next key for a row made here: the process-wide generator "LOCALID" advanced by 1.
std::int32_t NewDataRepositoryLocalID();
// The name of a table's full-text index: the table name followed by "_SEARCH".
std::string DataRepositorySearchTableName(const std::string& tableName);

// ---------------------------------------------------------------------------------------------
// Table metadata

// One table as a server or the local file describes it.
class IDataRepositoryTableMetaDataItem : public virtual IInterface {
 public:
  virtual std::string TableName() = 0;
  // "UNKNOWN" when the item comes from the server.
  virtual std::string OurContinuationPointer() = 0;
  virtual std::string UpstreamContinuationPointer() = 0;
  virtual std::int32_t RecordCount() = 0;
  virtual bool FullTextSearch() = 0;
  virtual std::string UniqueIdentifier() = 0;
};

class IDataRepositoryTableMetaData : public virtual IInterface {
 public:
  virtual std::int32_t Count() = 0;
  virtual TRef<IDataRepositoryTableMetaDataItem> GetItem(std::int32_t index) = 0;
  // Returns the new item's index.
  virtual std::int32_t Add(const std::string& tableName, const std::string& ourContinuationPointer,
                           const std::string& upstreamContinuationPointer,
                           std::int32_t recordCount, bool fullTextSearch,
                           const std::string& uniqueIdentifier) = 0;
  virtual std::string DatabaseIdentifier() = 0;
};

TRef<IDataRepositoryTableMetaData> NewDataRepositoryTableMetaData(
    const std::string& databaseIdentifier);

// ---------------------------------------------------------------------------------------------
// Column definitions

// A table's RDF: column 0 "Key" (ST) and column 1 "DeleteDate" (TS), then the user columns,
// which the index counts from 0.
class IDataRepositoryRDF : public virtual IInterface {
 public:
  virtual TRef<IRDF> RDF() = 0;
  virtual std::int32_t Count() = 0;
  virtual std::string GetName(std::int32_t index) = 0;
  // dtString for a code no type has.
  virtual TDataRepositoryDataType GetDataType(std::int32_t index) = 0;
  // Returns the new column's user index.
  virtual std::int32_t Add(const std::string& name, TDataRepositoryDataType dataType) = 0;
  virtual std::string AsString() = 0;
};

TRef<IDataRepositoryRDF> NewDataRepositoryRDF();

// ---------------------------------------------------------------------------------------------
// Column and row records

class IDataRepositoryData : public virtual IInterface {
 public:
  // One ER7 segment text.
  virtual std::string Data() = 0;
  virtual std::int32_t Key() = 0;
};

// A table's column definitions as RDF text.
class IDataRepositoryColumnData : public virtual IDataRepositoryData {
 public:
  // A hidden "dataKey" column, then one object per user column ("column:<N>").
  virtual TRef<IJSONArray> AsJSONArray() = 0;
  virtual TRef<IRDF> AsRDF() = 0;
};

// One row as RDT text.
class IDataRepositoryRowData : public virtual IDataRepositoryData {
 public:
  // "rowID", then "column:<i>" for every field RDT-(i + 1); "TS" columns of `rdf` as dates.
  virtual TRef<IJSONObject> AsJSON(const TRef<IRDF>& rdf) = 0;
  virtual TRef<IRDT> AsRDT() = 0;
};

class TDataRepositoryData : public TebInterfacedObject, public virtual IDataRepositoryData {
 public:
  TDataRepositoryData(std::int32_t key, std::string data);
  std::string Data() override { return FData; }
  std::int32_t Key() override { return FKey; }

 private:
  std::int32_t FKey;
  std::string FData;
};

class TDataRepositoryColumnData : public TDataRepositoryData,
                                  public virtual IDataRepositoryColumnData {
 public:
  using TDataRepositoryData::TDataRepositoryData;
  std::string Data() override { return TDataRepositoryData::Data(); }
  std::int32_t Key() override { return TDataRepositoryData::Key(); }
  static TRef<IDataRepositoryColumnData> CreateValued(std::int32_t key, const std::string& data);
  // One "string" column per element, named by the element's text; key 0.
  static TRef<IDataRepositoryColumnData> CreateFromJSON(const TRef<IJSONArray>& columns);

  TRef<IJSONArray> AsJSONArray() override;
  TRef<IRDF> AsRDF() override;
};

// The highest user column a row's JSON may name, so that a hostile name cannot make a row of
// millions of fields.
inline constexpr std::int32_t kMaxDataRepositoryJSONColumn = 9999;

class TDataRepositoryRowData : public TDataRepositoryData, public virtual IDataRepositoryRowData {
 public:
  using TDataRepositoryData::TDataRepositoryData;
  std::string Data() override { return TDataRepositoryData::Data(); }
  std::int32_t Key() override { return TDataRepositoryData::Key(); }
  static TRef<IDataRepositoryRowData> CreateValued(std::int32_t key, const std::string& data);
  static TRef<IDataRepositoryRowData> CreateFromRDT(std::int32_t key, const TRef<IRDT>& rdt);
  // Member "column:<N>" goes to user column N, typed by `rdf` ("ST" beyond it); "dataKey" is
  // skipped. Raises the integer-conversion error for a name without a number after ":", the
  // XML date-time error for a bad date in a "TS" column, and EDataRepository for a column number
  // below 0 or above kMaxDataRepositoryJSONColumn.
  static TRef<IDataRepositoryRowData> CreateFromJSON(std::int32_t key,
                                                     const TRef<IJSONObject>& row,
                                                     const TRef<IRDF>& rdf);
  // As above with the key NewDataRepositoryLocalID.
  static TRef<IDataRepositoryRowData> CreateFromJSON(const TRef<IJSONObject>& row,
                                                     const TRef<IRDF>& rdf);

  TRef<IJSONObject> AsJSON(const TRef<IRDF>& rdf) override;
  TRef<IRDT> AsRDT() override;
};

// An ordered list of rows that threads may share.
class IDataRepositoryDataList : public virtual IInterface {
 public:
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual std::int32_t Add(const TRef<IDataRepositoryRowData>& row) = 0;
  virtual TRef<IDataRepositoryRowData> GetItems(std::int32_t index) = 0;
};

TRef<IDataRepositoryDataList> NewDataRepositoryDataList();

}  // namespace halyard

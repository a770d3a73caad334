// Cursors over BJSON documents: IJSONCursor answered over the bytes of a reading context, query
// results, and a list of BJSON files presented as one array.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "json/BJSONContext.h"
#include "json/JSONValueIntf.h"

namespace halyard {

class TBJSONCursor;
class TStringList;

// What every cursor of the family shares: the count computed once, the iterator, asJSON, and the
// generic queries; scalar reads answer false, 0 and "", look-ups none.
class TBaseCursor : public TebInterfacedObject, public virtual IJSONCursor {
 public:
  TRef<IJSONCursor> Query(const std::vector<std::string>& keys, bool expandArrays) override;
  TRef<IJSONCursor> QueryWhere(const std::vector<std::string>& keys,
                               const std::vector<std::string>& matchKeys,
                               const std::string& value) override;
  bool GetasBoolean() override { return false; }
  TRef<IJSONValue> GetasJSON() override;
  double GetasNumber() override { return 0; }
  std::string GetasString() override { return std::string(); }
  bool GetB(const std::string&) override { return false; }
  TRef<IJSONCursor> GetbyName(const std::string&) override { return nullptr; }
  int GetCount() override;
  TRef<IJSONCursor> GetV(int index) override { return GetItemsIntf(index); }
  std::string GetName(int) override { return std::string(); }
  std::string GetS(const std::string&) override { return std::string(); }
  double GetN(const std::string&) override { return 0; }
  bool isArray() override { return GetJSONType() == jt_array; }
  bool isBoolean() override { return GetJSONType() == jt_boolean; }
  bool isInteger() override { return false; }
  bool isNull() override { return GetJSONType() == jt_null; }
  bool isNumber() override { return GetJSONType() == jt_number; }
  bool isObject() override { return GetJSONType() == jt_object; }
  bool isString() override { return GetJSONType() == jt_string; }
  TRef<IJSONCursorIterator> Iterator() override;
  void WriteToText(TStream&) override {}
  TJSONType GetJSONType() override { return Getkind(); }

  virtual TJSONType Getkind() = 0;
  // A cursor of this document's own kind on item `index`, or null for cursors that hold others.
  virtual TRef<TBJSONCursor> GetItems(int index);
  virtual TRef<IJSONCursor> GetItemsIntf(int index) = 0;
  virtual bool Validate(const TBJSONLogProc& errorCallback, int verbosity);
  // Data is a slot kept for callers of other cursor kinds; these cursors hold none.
  virtual TRef<IInterface> GetData() { return nullptr; }
  virtual void SetData(const TRef<IInterface>&) {}

 protected:
  virtual int ComputeCount() = 0;

 private:
  std::atomic<int> FCount{-1};
};

// A cursor on one item of a BJSON document; it holds one reference on the document's context.
// Header and counts load once; in-order access to an inline container walks each item once.
class TBJSONCursor : public TBaseCursor {
 public:
  TBJSONCursor(const TRef<TJSONBinaryContext>& context, std::int64_t offset);
  // The stream is not owned and must outlive the cursor.
  TBJSONCursor(TStream& binary, std::int64_t offset);
  TBJSONCursor(std::string bytes, std::int64_t offset);
  static TRef<TBJSONCursor> CreateFileMapping(const std::string& mapFile, std::int64_t offset = 0);

  TRef<IJSONCursor> Query(const std::vector<std::string>& keys, bool expandArrays) override;
  TRef<IJSONCursor> QueryWhere(const std::vector<std::string>& keys,
                               const std::vector<std::string>& matchKeys,
                               const std::string& value) override;
  bool GetasBoolean() override;
  double GetasNumber() override;
  std::string GetasString() override;
  bool GetB(const std::string& name) override;
  TRef<IJSONCursor> GetbyName(const std::string& name) override;
  std::string GetName(int index) override;
  std::string GetS(const std::string& name) override;
  double GetN(const std::string& name) override;
  // A number whose stored text has no ".", "e" or "E" and whose value fits 64 bits.
  bool isInteger() override;
  void WriteToText(TStream& stream) override;
  TJSONType Getkind() override;
  TRef<TBJSONCursor> GetItems(int index) override;
  TRef<IJSONCursor> GetItemsIntf(int index) override;
  bool Validate(const TBJSONLogProc& errorCallback, int verbosity) override;

  const TRef<TJSONBinaryContext>& Context() const { return Fcontext; }
  // The item's offset (after a reference, its target's); loads the header.
  std::int64_t Offset();
  // "cursor state: offset=… hdr=… gethdr=… data=… ", for diagnostics.
  std::string StateText();

 protected:
  int ComputeCount() override;

 private:
  void EnsureLoaded();
  void LoadHeader();
  // The offset of payload item `index` (names and values of an object counted alike).
  std::int64_t ItemOffset(int index);
  int ItemCount();

  TRef<TJSONBinaryContext> Fcontext;
  std::int64_t Fend = 0;
  std::int64_t Foffset;
  std::int64_t Fseek_ptr = 0;
  TItemHdr Fhdr = 0xFFFFFFFF;
  std::atomic<int> Flock{0};
  std::atomic<bool> FLoaded{false};
  unsigned Fid = 0;
  std::int64_t Findex = 0;
  int Fseek_index = 0;
  bool Fis_dict = false;
  // Offsets of items 0, kCheckpointStep, 2 × kCheckpointStep … of an inline container, kept as
  // the walk passes them, so that going back costs at most one step of items.
  std::vector<std::int64_t> FCheckpoints;
};

// A query's results held as cursors (the generic form).
class TBJSONCursorQuery : public TBaseCursor {
 public:
  TJSONType Getkind() override { return jt_array; }
  TRef<IJSONCursor> GetItemsIntf(int index) override;
  void Add(const TRef<IJSONCursor>& item) { FItems.push_back(item); }

 protected:
  int ComputeCount() override { return static_cast<int>(FItems.size()); }

 private:
  std::vector<TRef<IJSONCursor>> FItems;
};

// A binary query's results held as document offsets; keeps the document open.
class TBJSONCursorQueryContext : public TBaseCursor {
 public:
  explicit TBJSONCursorQueryContext(const TRef<TJSONBinaryContext>& context);

  // Runs the binary query from each result in order and gathers all results.
  TRef<IJSONCursor> Query(const std::vector<std::string>& keys, bool expandArrays) override;
  TJSONType Getkind() override { return jt_array; }
  TRef<IJSONCursor> GetItemsIntf(int index) override;
  void Add(std::int64_t offset) { FItems.push_back(offset); }
  const std::vector<std::int64_t>& Items() const { return FItems; }
  const TRef<TJSONBinaryContext>& Context() const { return Fcontext; }

 protected:
  int ComputeCount() override { return static_cast<int>(FItems.size()); }

 private:
  TRef<TJSONBinaryContext> Fcontext;
  std::vector<std::int64_t> FItems;
};

class IBJSONFileList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{5874B8B7-E8DE-4AC5-9B37-BA791484D176}";
  virtual std::string GetFileName(int index) = 0;
  virtual std::int64_t GetFileSize(int index) = 0;
};

// BJSON files as one array whose elements are the files' values (root 0 of each, mapped).
class TBJSONCursorFileList : public TBaseCursor, public virtual IBJSONFileList {
 public:
  // Each entry is a path, wildcards allowed in its last part; directories and hidden or system
  // files are left out.
  TBJSONCursorFileList(const TStringList& fileList, bool cached);
  TBJSONCursorFileList(const std::string& filePath, bool cached);

  TJSONType Getkind() override { return jt_array; }
  TRef<TBJSONCursor> GetItems(int index) override;
  TRef<IJSONCursor> GetItemsIntf(int index) override;
  // "Validating <file>" before each file's document; the first failure ends with false.
  bool Validate(const TBJSONLogProc& errorCallback, int verbosity) override;
  std::string GetFileName(int index) override;
  std::int64_t GetFileSize(int index) override;

 protected:
  int ComputeCount() override { return static_cast<int>(FFiles.size()); }

 private:
  void AddEntry(const std::string& entry);
  struct TFile {
    std::string Name;
    std::int64_t Size;
  };
  TRef<IJSONCursor> FCurrent;
  std::vector<TFile> FFiles;
  int FIndex = -1;
  bool FCached;
  std::vector<TRef<IJSONCursor>> FCache;
};

// The generic queries over any cursor (results as cursors).
TRef<IJSONCursor> GenericQuery(IJSONCursor& cursor, const std::vector<std::string>& keys,
                               bool expandArrays);
TRef<IJSONCursor> GenericQueryWhere(IJSONCursor& cursor, const std::vector<std::string>& keys,
                                    const std::vector<std::string>& matchKeys,
                                    const std::string& value);
// The binary queries from one document offset, results added to `results`.
void BinaryQuery(TBJSONCursorQueryContext& results, std::int64_t offset,
                 const std::vector<std::string>& keys, bool expandArrays);
void BinaryQueryWhere(TBJSONCursorQueryContext& results, std::int64_t offset,
                      const std::vector<std::string>& keys,
                      const std::vector<std::string>& matchKeys, const std::string& value);

}  // namespace halyard

// The interfaces of the JSON value model: the value kinds, the read-only cursor that every source
// of JSON answers, its iterator, and the adapter of objects that convert to and from JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"

namespace halyard {

class TJSONEncoder;
class TStream;
class TStringList;
class IJSONArray;
class IJSONCursor;
class IJSONCursorIterator;
class IJSONObject;
class IJSONValue;

// The six kinds, numbered as stored and compared.
enum TJSONType { jt_null = 0, jt_boolean = 1, jt_number = 2, jt_string = 3, jt_array = 4, jt_object = 5 };

// The kind's identifier as text ("jt_null" … "jt_object").
std::string JSONTypeAsString(TJSONType type);

// Makes a default value of one kind (false, 0 without text, "", [] or {}); stands where a class
// reference chooses the kind of a value to create. JSONClass<TJSONString> and its siblings are
// the ones there are.
using TJSONValueClass = TRef<IJSONValue> (*)();
// 0 when the two values count as equal.
using TJSONCompareFunction = std::function<int(const TRef<IJSONValue>&, const TRef<IJSONValue>&)>;

// Read-only navigation over JSON, answered by in-memory values and by other sources of JSON.
class IJSONCursor : public virtual IInterface {
 public:
  // Path queries; an in-memory value answers none.
  virtual TRef<IJSONCursor> Query(const std::vector<std::string>& keys, bool expandArrays) = 0;
  virtual bool GetasBoolean() = 0;
  virtual TRef<IJSONValue> GetasJSON() = 0;
  virtual double GetasNumber() = 0;
  virtual std::string GetasString() = 0;
  // On an object the named member's boolean (false when missing); on a boolean its own value.
  virtual bool GetB(const std::string& name) = 0;
  virtual TRef<IJSONCursor> GetbyName(const std::string& name) = 0;
  // Members or elements; 0 for a scalar.
  virtual int GetCount() = 0;
  virtual TJSONType GetJSONType() = 0;
  virtual TRef<IJSONCursor> GetV(int index) = 0;
  virtual std::string GetName(int index) = 0;
  virtual std::string GetS(const std::string& name) = 0;
  virtual double GetN(const std::string& name) = 0;
  virtual bool isArray() = 0;
  virtual bool isBoolean() = 0;
  virtual bool isInteger() = 0;
  virtual bool isNull() = 0;
  virtual bool isNumber() = 0;
  virtual bool isObject() = 0;
  virtual bool isString() = 0;
  virtual TRef<IJSONCursorIterator> Iterator() = 0;
  virtual TRef<IJSONCursor> QueryWhere(const std::vector<std::string>& keys,
                                       const std::vector<std::string>& matchKeys,
                                       const std::string& value) = 0;
  virtual void WriteToText(TStream& stream) = 0;
};

// Walks the members or elements of a cursor: call get_next and, while it answers false, read
// name and val.
class IJSONCursorIterator : public virtual IInterface {
 public:
  virtual bool at_end() = 0;
  virtual TRef<IJSONCursor> Getval() = 0;
  virtual std::string Getname() = 0;
  virtual bool get_next() = 0;
};

// One JSON value of any kind: kind tests, conversions, text and path look-up.
class IJSONValue : public virtual IInterface {
 public:
  virtual void encode(TJSONEncoder& encoder) = 0;
  virtual TRef<IJSONArray> GetasArray() = 0;
  virtual bool GetasBoolean() = 0;
  virtual TRef<IJSONCursor> GetasCursor() = 0;
  virtual std::int64_t GetasInteger() = 0;
  virtual double GetasNumber() = 0;
  virtual TRef<IJSONObject> GetasObject() = 0;
  virtual std::string GetasString() = 0;
  // Formatted text (CR LF line breaks, one blank per level), or compact text on a thread that is
  // inside GetcompactText.
  virtual std::string GetasText() = 0;
  virtual std::string GetcompactText() = 0;
  virtual TJSONType GetJSONType() = 0;
  virtual std::string GetJSONTypeAsString() = 0;
  virtual bool isType(TJSONType type) = 0;
  // Follows a path of ".name" and "[index]" steps. With a creator, missing members and empty
  // element slots are made on the way: an object before ".", an array before "[", and at the end
  // `newValue`, or a default value of the creator's kind.
  virtual TRef<IJSONValue> Lookup(const std::string& path, TJSONValueClass creator = nullptr,
                                  const TRef<IJSONValue>& newValue = nullptr) = 0;
  virtual void SetasBoolean(bool value) = 0;
  virtual void SetasInteger(std::int64_t value) = 0;
  virtual void SetasNumber(double value) = 0;
  virtual void SetasString(const std::string& value) = 0;
};

// An object: members in insertion order under unique, case-sensitive names.
class IJSONObject : public virtual IJSONValue {
 public:
  // Each returns the new member's index; a name already present raises the duplicate error.
  virtual int Add(const std::string& name, const TRef<IJSONValue>& member) = 0;
  virtual int Add(const std::string& name, const std::string& value) = 0;
  int Add(const std::string& name, const char* value) { return Add(name, std::string(value)); }
  virtual int Add(const std::string& name, bool value) = 0;
  virtual int Add(const std::string& name, double value) = 0;
  virtual int Add(const std::string& name, const TStringList& value) = 0;
  virtual int AddDate(const std::string& name, TDateTime value) = 0;
  virtual TRef<IJSONObject> AddObject(const std::string& name) = 0;
  virtual TRef<IJSONArray> AddArray(const std::string& name) = 0;
  // Adds every member of `source`, sharing its values.
  virtual void AddMembers(const TRef<IJSONObject>& source) = 0;
  virtual TRef<IJSONArray> ArraybyName(const std::string& name) = 0;
  virtual int GetCount() = 0;
  virtual TRef<IJSONValue> GetMember(const std::string& name) = 0;
  virtual std::string GetMemberString(const std::string& name) = 0;
  virtual TRef<IJSONValue> GetMembers(int index) = 0;
  virtual bool GetMemberBoolean(const std::string& name) = 0;
  virtual bool GetMemberBooleanDef(const std::string& name, bool defValue) = 0;
  virtual double GetMemberNumber(const std::string& name) = 0;
  virtual std::int64_t GetMemberInteger(const std::string& name) = 0;
  virtual std::int64_t GetMemberIntegerDef(const std::string& name, std::int64_t defValue) = 0;
  virtual TDateTime GetMemberDateTime(const std::string& name) = 0;
  virtual TDateTime GetMemberDateTimeDef(const std::string& name, TDateTime defValue) = 0;
  virtual double GetMemberNumberDef(const std::string& name, double defValue) = 0;
  virtual void ReadStrings(const std::string& name, TStringList& list) = 0;
  virtual std::string GetMemberStringDef(const std::string& name, const std::string& defValue) = 0;
  virtual std::string GetNames(int index) = 0;
  virtual TRef<IJSONObject> ObjectByName(const std::string& name) = 0;
  virtual void SetMember(const std::string& name, const TRef<IJSONValue>& value) = 0;
};

// Removal and replacement of an object's members.
class IJSONObjectWrite : public virtual IInterface {
 public:
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Delete(const std::string& name) = 0;
  virtual void Replace(int index, const TRef<IJSONValue>& newValue) = 0;
  virtual void Replace(const std::string& name, const TRef<IJSONValue>& newValue) = 0;
  virtual int AddOrReplace(const std::string& name, const TRef<IJSONValue>& newValue) = 0;
};

// An array: elements in insertion order; a slot may hold no value, which reads and writes as null.
class IJSONArray : public virtual IJSONValue {
 public:
  // Each returns the new element's index.
  virtual int Add(const TRef<IJSONValue>& element) = 0;
  virtual int Add(const std::string& value) = 0;
  int Add(const char* value) { return Add(std::string(value)); }
  virtual int Add(double value) = 0;
  virtual int Add(bool value) = 0;
  virtual int AddDate(TDateTime value) = 0;
  virtual TRef<IJSONObject> AddObject() = 0;
  virtual int GetCount() = 0;
  virtual TRef<IJSONValue> GetElements(int index) = 0;
  virtual void ReadStrings(TStringList& list) = 0;
  // Fills up to `index` with nulls, then appends or replaces.
  virtual void SetElements(int index, const TRef<IJSONValue>& value) = 0;
  virtual void WriteStrings(const TStringList& list) = 0;
  // The first element that compares equal to `value` (the same GetasText when no compare
  // function is given), or none.
  virtual TRef<IJSONValue> Find(const TRef<IJSONValue>& value,
                                const TJSONCompareFunction& compare = nullptr) = 0;
};

class IJSONArrayWrite : public virtual IInterface {
 public:
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
};

class IJSONString : public virtual IInterface {
 public:
  virtual std::string GetValue() = 0;
  virtual void SetValue(const std::string& value) = 0;
};

class IJSONNumber : public virtual IInterface {
 public:
  virtual double GetValue() = 0;
  virtual bool isInteger() = 0;
  virtual void SetValue(double value) = 0;
};

class IJSONBoolean : public virtual IInterface {
 public:
  virtual bool GetValue() = 0;
  virtual void SetValue(bool value) = 0;
};

class IJSONNull : public virtual IInterface {};

// An object that can give its content as a JSON value and take it back from one.
class IJSONAdapter : public virtual IInterface {
 public:
  virtual TRef<IJSONValue> GetasJSON() = 0;
  virtual void SetasJSON(const TRef<IJSONValue>& value) = 0;
};

}  // namespace halyard

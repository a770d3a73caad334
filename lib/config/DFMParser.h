// Form descriptions in their text form: the value, property, object and resource model, and the
// parser that reads a description into it. Only the text form is read; descriptions are looked
// up by page class name in a process-wide table filled by the pages that ship one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

enum class TDFMObjectPropertyValueType {
  vtString, vtInteger, vtExtended, vtBoolean, vtList, vtBinary, vtCollection, vtSet
};
// "string", "integer", ... as messages name the kinds.
std::string DFMValueTypeName(TDFMObjectPropertyValueType valueType);

class IDFMObjectPropertyValue;
class IDFMObjectPropertyList;

class IDFMList : public virtual IInterface {
 public:
  virtual int Count() = 0;
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
};

class IDFMObjectPropertyValueListObject : public virtual IDFMList {
 public:
  virtual TRef<IDFMObjectPropertyValue> GetItem(int index) = 0;
  virtual int Add(TRef<IDFMObjectPropertyValue> value) = 0;
  virtual TRef<IDFMObjectPropertyValue> New(TDFMObjectPropertyValueType valueType) = 0;
  virtual bool SameValueType() = 0;
  virtual bool SameValueType(TDFMObjectPropertyValueType& valueType) = 0;
};

class IDFMObjectPropertyValue : public virtual IInterface {
 public:
  virtual TDFMObjectPropertyValueType ValueType() = 0;
  virtual std::string AsString() = 0;
  virtual void SetAsString(const std::string& value) = 0;
  virtual std::int32_t AsInteger() = 0;
  virtual void SetAsInteger(std::int32_t value) = 0;
  virtual double AsExtended() = 0;
  virtual void SetAsExtended(double value) = 0;
  virtual bool AsBoolean() = 0;
  virtual void SetAsBoolean(bool value) = 0;
  virtual TRef<IDFMObjectPropertyValueListObject> AsList() = 0;
  // The bytes of a binary value.
  virtual std::string& AsBinary() = 0;
  virtual TRef<IDFMObjectPropertyList> AsCollection() = 0;
  virtual std::vector<std::string>& AsSet() = 0;
  virtual bool IsValueType(TDFMObjectPropertyValueType valueType) = 0;
};

class IDFMObjectProperty : public virtual IInterface {
 public:
  virtual std::string Name() = 0;
  virtual TRef<IDFMObjectPropertyValue> Value() = 0;
};

class IDFMObjectPropertyList : public virtual IDFMList {
 public:
  virtual TRef<IDFMObjectProperty> GetItem(int index) = 0;
  virtual int Add(TRef<IDFMObjectProperty> item) = 0;
  virtual TRef<IDFMObjectProperty> New(const std::string& name,
                                       TDFMObjectPropertyValueType valueType) = 0;
  virtual TRef<IDFMObjectProperty> New(const std::string& name,
                                       TRef<IDFMObjectPropertyValue> value) = 0;
};

class IDFMObjectList;

class IDFMObject : public virtual IInterface {
 public:
  virtual std::string NameOfObject() = 0;
  virtual std::string NameOfClass() = 0;
  virtual bool IsInherited() = 0;
  virtual bool IsInline() = 0;
  virtual TRef<IDFMObjectPropertyList> Properties() = 0;
  virtual TRef<IDFMObjectList> Children() = 0;
};

class IDFMObjectList : public virtual IDFMList {
 public:
  virtual TRef<IDFMObject> GetItem(int index) = 0;
  virtual int Add(TRef<IDFMObject> item) = 0;
};

class IDFMResource : public virtual IInterface {
 public:
  virtual std::string NameOfClass() = 0;
  virtual std::string Filename() = 0;
  virtual void SetFilename(const std::string& filename) = 0;
  virtual TRef<IDFMObject> Parent() = 0;
};

using TDFMParserLogEvent = std::function<void(const std::string& AMessage)>;

class IDFMParserEngine : public virtual IInterface {
 public:
  // Parses the text form; false (and one log line) on any grammar or token error.
  virtual bool Execute(std::string_view input, TRef<IDFMResource>& resource) = 0;
};

class IDFMParser : public virtual IInterface {
 public:
  virtual bool ExecuteFile(const std::string& filename, TRef<IDFMResource>& resource) = 0;
  virtual bool ExecuteResource(const std::string& nameOfClass, TRef<IDFMResource>& resource) = 0;
};

// The value classes, for building a model by hand.
TRef<IDFMObjectPropertyValue> NewDFMObjectPropertyValue(TDFMObjectPropertyValueType valueType);
TRef<IDFMObjectPropertyList> NewDFMObjectPropertyList();
TRef<IDFMObjectList> NewDFMObjectList();
TRef<IDFMObject> NewDFMObject(const std::string& name, const std::string& nameOfClass,
                              bool isInherited, bool isInline,
                              TRef<IDFMObjectPropertyList> properties,
                              TRef<IDFMObjectList> children);
TRef<IDFMResource> NewDFMResource(TRef<IDFMObject> root);

TRef<IDFMParserEngine> NewDFMParserEngine(TDFMParserLogEvent log = nullptr);
TRef<IDFMParser> NewDFMParser(TDFMParserLogEvent log = nullptr);

// The description texts that ExecuteResource reads, by page class name (ignoring case). A later
// registration of the same name replaces the text.
void RegisterFormDescription(const std::string& nameOfClass, std::string text);
void UnregisterFormDescription(const std::string& nameOfClass);

}  // namespace halyard

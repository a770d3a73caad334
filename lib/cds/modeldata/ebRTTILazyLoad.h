// Model instances read lazily from JSON, and model instances read as JSON.
//
// TJSONLazyLoader makes an instance from any JSON cursor (a parsed text, or BJSON over a
// stream, memory or a mapped file) at once and reads each property or element from the cursor
// only when the instance is asked for it; each value so made carries a loader of its own for its
// part of the source. TJSONLazyCursor goes the other way: a read-only cursor over an instance, so
// that the BJSON writer writes an instance without a JSON document being built first, and the
// parts still backed by a JSON source are copied from that source.
//
// Type annotations, tested in this order, exactly and case-sensitively:
//   {"#type:Class": value}       an object whose only member's name is "#type:" and more;
//   {"#type": "Class", ...}      an object whose first member is "#type" (the annotated value is
//                                the second member when it is named "#value", else the object);
//   ["#type:Class", value]       an array of exactly two whose first element is such a string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "json/BJSONContext.h"
#include "json/JSONValueIntf.h"
#include "json/JSONValues.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

class TStream;

inline constexpr const char* kLazyNotAMemberClass = "lazy load: %s is not a member class of %s";
inline constexpr const char* kLazyNotADescendant = "lazy load: %s is not a descendant class of %s";
inline constexpr const char* kLazyNotAProperty = "lazy load: %s is not a property of %s";
// Load of an array into an instance that is no collection.
inline constexpr const char* kLazyNotACollection = "lazy load: %s is not a collection class";
inline constexpr const char* kLazyNoCursor = "lazy load: JSON value does not support cursors.";
// The prefix of the envelope member and of the typed pair's first element.
inline constexpr std::string_view kTypeEnvelopePrefix = "#type:";

// The class name an annotation names; on success `cursor` is replaced by the annotated value.
bool ReadTypeAnnotation(TRef<IJSONCursor>& cursor, std::string& className);

class TJSONLazyLoader : public TebInterfacedObject, public virtual IRTTILazyLoader {
 public:
  explicit TJSONLazyLoader(const TRef<IJSONCursor>& cursor);

  // An instance of `instanceType` (or of the class the source's annotation names) over the
  // cursor; either class argument may be null. Values of a structured class, anonymous tuples
  // and sequences get a loader on their part of the source; plain values are read at once. A null
  // cursor and a JSON null give null. Raises EebRTTIException kLazyNotAMemberClass (with
  // globals) or kLazyNotADescendant (with only a class) for an annotated class that is not found.
  static TRef<IRTTIClassInstance> CreateLoader(const TRef<IJSONCursor>& cursor,
                                               const TRef<IRTTIClass>& instanceType,
                                               const TRef<IRTTIGlobals>& globals);
  // `value` must itself be a cursor, else kLazyNoCursor.
  static TRef<IRTTIClassInstance> CreateLoader(const TRef<IJSONValue>& value,
                                               const TRef<IRTTIClass>& instanceType);
  // BJSON from offset 0 of a stream (not owned: it must outlive every value loaded from it), of
  // a reading context, or of a file mapped into memory.
  static TRef<IRTTIClassInstance> CreateLoader(TStream& binary, const TRef<IRTTIClass>& instanceType);
  static TRef<IRTTIClassInstance> CreateLoader(const TRef<TJSONBinaryContext>& context,
                                               const TRef<IRTTIClass>& instanceType);
  static TRef<IRTTIClassInstance> CreateLoaderMappedFile(const std::string& fileName,
                                                         const TRef<IRTTIClass>& instanceType);
  // Whether CreateLoader with the same arguments gives an instance of a fitting class.
  static bool SupportsClass(const TRef<IJSONCursor>& cursor, const TRef<IRTTIClass>& instanceType,
                            const TRef<IRTTIGlobals>& globals);
  // The path's elements joined with ".".
  static std::string PathToString(const std::vector<std::string>& path);

  const TRef<IJSONCursor>& Cursor() const { return Fcursor; }

  // IRTTILazyLoader.
  TRef<IInterface> GetContext() override;
  TRef<IRTTIIterator> LoadIterator(const TRef<IRTTIClass>& elementType) override;
  // The cursor's count when it is an array, else 0.
  int GetElementCount() override;
  // Fills `instance` from the whole of the cursor: a plain value's text, an array's elements
  // (each loaded lazily), an object's members by property (members named "" or "#..." skipped;
  // any other unknown name raises kLazyNotAProperty).
  void Load(const TRef<IRTTIClassInstance>& instance) override;
  // The member of the property's name, loaded as the property's class; null when absent.
  TRef<IRTTIClassInstance> LoadProperty(const TRef<IRTTIClassInstance>& instance,
                                        const TRef<IRTTIProperty>& prop) override;
  // Element `index` of an array, a new instance at every call; null past the end or on a source
  // that is no array.
  TRef<IRTTIClassInstance> LoadElement(int index, const TRef<IRTTIClass>& elementType) override;
  // The answer of the cursor's path query (BJSON cursors answer them, others none); null for an
  // empty path.
  TRef<IRTTIClassInstance> LoadPath(const std::vector<std::string>& path,
                                    const TRef<IRTTIClass>& instanceType) override;
  // Element `index` of what the path query answers; null for an empty path or an index outside.
  TRef<IRTTIClassInstance> LoadPathIndexed(const std::vector<std::string>& path,
                                           const TRef<IRTTIClass>& instanceType, int index) override;
  // The path query whose answers hold `text` at `matchPath` (the two-path query, its first path
  // empty); null for an empty path.
  TRef<IRTTIClassInstance> LoadPathText(const std::vector<std::string>& path, const std::string& text,
                                        const TRef<IRTTIClass>& instanceType);
  void FlushCache() override;

 private:
  TRef<IJSONCursor> Fcursor;
  // Kept empty: the loads empty it and store nothing in it.
  std::vector<TRef<IRTTIClassInstance>> Felement_cache;
  void EmptyElementCache();
};

// The elements of an array cursor, each loaded lazily as `ElementType` when it is read. Walk it as
// every IRTTIIterator: get_next, then GetValue while at_end is false before the step.
class TJSONLazyIterator : public TebInterfacedObject, public virtual IRTTIIterator {
 public:
  TJSONLazyIterator(const TRef<IJSONCursor>& cursor, const TRef<IRTTIClass>& elementType);

  TRef<IRTTIClassInstance> GetValue() override;
  bool at_end() override { return FIterator->at_end(); }
  void get_next() override { FIterator->get_next(); }

  TRef<IRTTIClass> ElementType;

 private:
  TRef<TJSONCursorIterator> FIterator;
};

// A read-only JSON cursor over a model instance; values are read from the instance when asked.
// With `explicitType` the instance is shown inside the envelope {"#type:<class>": ...}; a value
// of another class than its property or collection declares (or any value inside a tuple) is shown
// with an envelope of its own; a value still lazily backed by a JSON cursor that needs none is
// answered by that cursor itself.
class TJSONLazyCursor : public TebInterfacedObject, public virtual IJSONCursor {
 public:
  // Asserts "TJSONLazyCursor needs an instance" for a null instance.
  TJSONLazyCursor(const TRef<IRTTIClassInstance>& instance, bool explicitType);

  // The instance written as BJSON with a name dictionary (to a file through its atomic writer).
  static void SaveToBJSONFile(const TRef<IRTTIClassInstance>& instance, const std::string& fileName,
                              bool explicitType);
  static void SaveToStream(const TRef<IRTTIClassInstance>& instance, TStream& stream,
                           bool explicitType);

  bool HasTypeEnvelope() const { return FhasTypeEnvelope; }
  const TRef<IRTTIClassInstance>& Instance() const { return Finstance; }
  // Reads null; writes are ignored.
  TRef<IInterface> GetData() { return nullptr; }
  void SetData(const TRef<IInterface>&) {}

  // IJSONCursor. The path queries answer none. GetasBoolean on an
  // instance that is no Boolean, and GetasNumber on one that is no number, raise EebRTTIException.
  TRef<IJSONCursor> Query(const std::vector<std::string>& keys, bool expandArrays) override;
  bool GetasBoolean() override;
  TRef<IJSONValue> GetasJSON() override;
  double GetasNumber() override;
  std::string GetasString() override;
  bool GetB(const std::string& name) override;
  // With the envelope: the instance for "type:" + class name (without "#").
  TRef<IJSONCursor> GetbyName(const std::string& name) override;
  int GetCount() override;
  TJSONType GetJSONType() override;
  TRef<IJSONCursor> GetV(int index) override;
  std::string GetName(int index) override;
  std::string GetS(const std::string& name) override;
  double GetN(const std::string& name) override;
  bool isArray() override { return GetJSONType() == jt_array; }
  bool isBoolean() override { return GetJSONType() == jt_boolean; }
  // The same as isNumber.
  bool isInteger() override { return isNumber(); }
  bool isNull() override { return GetJSONType() == jt_null; }
  bool isNumber() override { return GetJSONType() == jt_number; }
  bool isObject() override { return GetJSONType() == jt_object; }
  bool isString() override { return GetJSONType() == jt_string; }
  TRef<IJSONCursorIterator> Iterator() override;
  TRef<IJSONCursor> QueryWhere(const std::vector<std::string>& keys,
                               const std::vector<std::string>& matchKeys,
                               const std::string& value) override;
  // The value's compact JSON text (asJSON reads it back); deeper than the JSON limit raises
  // kLazyCursorTooDeep, so an instance that holds itself ends.
  void WriteToText(TStream& stream) override;

 private:
  TRef<IJSONCursor> ValueCursor(const TRef<IRTTIClassInstance>& value, bool explicitType);
  bool IsCollection();

  bool FhasTypeEnvelope;
  TRef<IRTTIClassInstance> Finstance;
};

inline constexpr const char* kLazyCursorNeedsInstance = "TJSONLazyCursor needs an instance";
inline constexpr const char* kLazyCursorNotBoolean = "lazy cursor: %s is not a Boolean";
inline constexpr const char* kLazyCursorNotNumber = "lazy cursor: %s is not a number";
inline constexpr const char* kLazyCursorTooDeep = "lazy cursor: nesting too deep (%d)";

}  // namespace halyard

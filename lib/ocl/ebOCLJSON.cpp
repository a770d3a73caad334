// The JSON forms of values and their readers.
#include "ocl/ebOCLJSON.h"

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "json/JSONTextConvert.h"
#include "json/JSONValues.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

namespace {

// Both wrapper readers cut this prefix off with substr(6), its length, so a change to the text
// must change those calls too. The colon keeps a wrapper name apart from the plain "#type" member.
constexpr const char* kTypeWrapper = "#type:";
constexpr const char* kNestingTooDeep = "nesting too deep at %s";
constexpr const char* kMissingClass = "missing class in JSON deserialization. got %s";
constexpr const char* kIncompatibleClass =
    "incompatible class in JSON deserialization. expected %s, got %s";
// Raised when a wrapper names a class but the reader was given neither globals to look it up in
// nor a class whose descendants it could search.
constexpr const char* kNoGlobals =
    "missing Globals class factory or root class for JSON deserialization. target class %s";
constexpr const char* kNoGlobalsCursor =
    "missing Globals class factory or root class for JSON deserialization.";
constexpr const char* kNotDescendant =
    "class is not a valid descendant in JSON deserialization. formal class %s, got %s";
constexpr const char* kClassNotFound = "class %s not found when reading JSON";
constexpr const char* kNotAProperty = "%s is not a property of %s";
constexpr const char* kJSONTypeNotDescendant = "GetJSONType: %s is not a descendant of %s";

// ---------------------------------------------------------------------------------------------
// Writing.

// The instances whose compact or implied form one call is writing: a back reference is null.
struct TJSONWriteGuard {
  // Holds the addresses on the path from the root to the value now being written, not everything
  // seen so far. An instance reached twice side by side is written twice; one reached from inside
  // itself is cut off.
  std::unordered_set<const void*> Visiting;
};

// Marks an instance as being written for as long as this object lives. An entry that finds the
// mark already set reports a cycle and leaves the mark alone on destruction, because it belongs to
// the outer entry. A copy would take the mark away too early, so copying is deleted.
class TGuardEntry {
 public:
  TGuardEntry(TJSONWriteGuard& guard, const void* instance) : FGuard(guard), FInstance(instance) {
    FEntered = guard.Visiting.insert(instance).second;
  }
  ~TGuardEntry() {
    if (FEntered) FGuard.Visiting.erase(FInstance);
  }
  TGuardEntry(const TGuardEntry&) = delete;
  TGuardEntry& operator=(const TGuardEntry&) = delete;
  bool Cycle() const { return !FEntered; }

 private:
  TJSONWriteGuard& FGuard;
  const void* FInstance;
  bool FEntered;
};

TRef<IJSONValue> JNull() { return TRef<IJSONValue>(MakeRef<TJSONNull>().get()); }
TRef<IJSONValue> JString(const std::string& text) {
  return TRef<IJSONValue>(MakeRef<TJSONString>(text).get());
}
TRef<IJSONValue> JBool(bool value) { return TRef<IJSONValue>(MakeRef<TJSONBoolean>(value).get()); }
TRef<IJSONObject> JObject() { return TRef<IJSONObject>(MakeRef<TJSONObject>().get()); }
TRef<IJSONArray> JArray() { return TRef<IJSONArray>(MakeRef<TJSONArray>().get()); }

enum class TValueKind { Boolean, Number, String, Collection, Tuple, Null, Other };

// The first matching test wins, and a derived class counts as its base, so an Integer is reported
// as Number. A null pointer matches no cast and gives Other.
TValueKind KindOf(TOCLAny* value) {
  if (dynamic_cast<TOCLBoolean*>(value)) return TValueKind::Boolean;
  if (dynamic_cast<TOCLReal*>(value)) return TValueKind::Number;
  if (dynamic_cast<TOCLString*>(value)) return TValueKind::String;
  if (dynamic_cast<TOCLCollection*>(value)) return TValueKind::Collection;
  if (dynamic_cast<TOCLTuple*>(value)) return TValueKind::Tuple;
  if (dynamic_cast<TOCLNull*>(value)) return TValueKind::Null;
  return TValueKind::Other;
}

std::string InstanceClassName(IRTTIClassInstance& value) {
  TRef<IRTTIClass> type = value.GetInstanceType();
  return type ? type->GetName() : std::string();
}

TRef<IJSONObject> TypedObject(IRTTIClassInstance& value) {
  TRef<IJSONObject> object = JObject();
  object->Add("#type", InstanceClassName(value));
  return object;
}

// Writes the pair that ReadUndefinedMarker and its cursor twin look for; the names and the boolean
// true must stay in step with them.
void AddUndefined(IJSONObject& object, TOCLAny& value) {
  object.Add("#undefined", true);
  object.Add("#message", value.GetExceptionMessage());
}

TRef<IJSONValue> UndefinedObject(TOCLAny& value) {
  TRef<IJSONObject> object = TypedObject(value);
  AddUndefined(*object, value);
  return TRef<IJSONValue>(object.get());
}

// A Real or Integer that is a finite number, as a JSON number of its text.
TRef<IJSONValue> NumberOrText(TOCLReal& value, bool& plain) {
  // NaN and the infinities have no JSON number, so for them plain is false and the answer is null.
  // Callers must then write the text form themselves.
  double v = value.Value();
  plain = std::isfinite(v);
  if (plain) {
    // The value's own text is preferred, so that its digits go out as they are; the double is used
    // when that text does not fit JSON's number grammar.
    std::string text = value.GetasString();
    if (IsJSONNumberText(text)) return TRef<IJSONValue>(MakeRef<TJSONNumber>(text).get());
    return TRef<IJSONValue>(MakeRef<TJSONNumber>(v).get());
  }
  return nullptr;
}

// Null in the full form is {"#value": null}, with no "#type".
TRef<IJSONObject> NullFull() {
  TRef<IJSONObject> object = JObject();
  object->Add("#value", JNull());
  return object;
}

// Gives {"#type:Visit": inner} for the class name Visit. The object must keep this one member,
// since the readers take an object for a wrapper only when its count is 1. The inner JSON may
// still be empty here; the walk fills it later through its own reference.
TRef<IJSONValue> Wrap(const std::string& className, const TRef<IJSONValue>& inner) {
  TRef<IJSONObject> object = JObject();
  object->Add(kTypeWrapper + className, inner);
  return TRef<IJSONValue>(object.get());
}

bool IsPrimitiveKind(TRTTIClassKind kind) {
  return kind == rtti_string || kind == rtti_integer || kind == rtti_real || kind == rtti_boolean;
}

// Compares class identity, not names: two classes with the same name differ, and a value that has
// a class differs from a null type.
bool SameClass(IRTTIClassInstance& value, const TRef<IRTTIClass>& type) {
  return value.GetInstanceType().get() == type.get();
}

// Compact writes plain scalars and arrays and puts "#type" on objects. Full gives every value an
// object, with its content under "#value". Implied names a class just where it differs from the
// declared one, or where the caller asks for it.
enum class TJSONForm { Compact, Full, Implied };

// One value whose JSON the walk is writing: its parts (a collection's elements, an instance's
// properties) go into its array or object one at a time.
struct TJSONFrame {
  TJSONForm form = TJSONForm::Compact;
  // Not owned. A part is kept alive by held; for the root held is null, so the caller must keep
  // the root alive during the walk.
  TOCLAny* value = nullptr;
  // The part's own reference, while it is written: a part made when asked for (a lazily read
  // instance's property, say) is held by nothing else.
  TRef<IRTTIClassInstance> held;
  TValueKind kind = TValueKind::Other;
  // Goes with the frame, and so takes the value's mark out of the guard once the value is
  // finished.
  std::unique_ptr<TGuardEntry> entry;
  TRef<IJSONArray> array;    // the elements go here
  TRef<IJSONObject> object;  // the properties go here
  // 0: the properties, then (the full form of a collection) 1: the elements.
  int phase = 0;
  // The next part to write, counted in properties or elements according to the phase. The full
  // form of a collection sets it back to 0 between the two.
  int index = 0;
  int count = 0;
  // Implied: the collection's element class; the instance's class, its declared properties and
  // whether it is a tuple.
  TRef<IRTTIClass> type;
  // Properties from this index on have no declared type. With 3 declared and a count of 5, parts 3
  // and 4 are compared with a null type and so carry their class name.
  int declared = 0;
  bool tuple = false;
};

// The three JSON forms written by one walk over a list of the values entered: a value's JSON is
// made, put in its place and then filled part by part, so no form takes a native frame per level.
// A back reference of an instance graph is written as null (the null value's form in the full
// form).
class TJSONWalk {
 public:
  // Scalars come back complete. Collections, tuples and other instances come back as an empty
  // array or an object without its properties, with a frame entered to fill it, so the answer is
  // finished only after Finish has run.
  TRef<IJSONValue> Compact(TOCLAny* value) {
    switch (KindOf(value)) {
      case TValueKind::Boolean: {
        auto* b = static_cast<TOCLBoolean*>(value);
        if (b->unDefined()) return UndefinedObject(*value);
        std::int32_t v = b->GetasExtendedBoolean();
        // JSON booleans have two values, so the third one goes out as an object with its class
        // name and its text under "#value". CreateFrom reads that shape back for the type name
        // Boolean.
        if (v == rtti_unknown) {
          TRef<IJSONObject> object = TypedObject(*value);
          object->Add("#value", value->GetasString());
          return TRef<IJSONValue>(object.get());
        }
        return JBool(v == rtti_true);
      }
      case TValueKind::Number: {
        if (value->unDefined()) return UndefinedObject(*value);
        bool plain = false;
        TRef<IJSONValue> number = NumberOrText(*static_cast<TOCLReal*>(value), plain);
        if (plain) return number;
        // Reached for NaN and the infinities: the class name tells the reader that the text under
        // "#value" is a number and not a string.
        TRef<IJSONObject> object = TypedObject(*value);
        object->Add("#value", value->GetasString());
        return TRef<IJSONValue>(object.get());
      }
      case TValueKind::String:
        if (value->unDefined()) return UndefinedObject(*value);
        return JString(value->GetasString());
      case TValueKind::Collection: {
        TJSONFrame* frame = Enter(TJSONForm::Compact, value, TValueKind::Collection);
        // No frame means that this collection is already being written further out, so the inner
        // occurrence becomes null and the walk ends.
        if (!frame) return JNull();
        frame->array = JArray();
        frame->count = static_cast<TOCLCollection*>(value)->GetCount();
        return TRef<IJSONValue>(frame->array.get());
      }
      case TValueKind::Null:
        // The null value without exceptions is plain null; with exceptions it must keep its
        // message, which null could not carry.
        if (value->GetExceptions() == nullptr) return JNull();
        return UndefinedObject(*value);
      case TValueKind::Tuple: {
        TRef<IRTTIClass> type = value->GetInstanceType();
        TRTTIClassKind ck = type ? type->GetClassKind() : rtti_undefined;
        // A tuple value whose class is of a collection kind takes the general object form below.
        // That form leaves out members without a value, where the tuple form writes them as null.
        if (ck == rtti_bag || ck == rtti_sequence || ck == rtti_set) break;
        TJSONFrame* frame = Enter(TJSONForm::Compact, value, TValueKind::Tuple);
        if (!frame) return JNull();
        frame->object = TypedObject(*value);
        frame->count = value->GetPropertyCount();
        return TRef<IJSONValue>(frame->object.get());
      }
      case TValueKind::Other:
        break;
    }
    TJSONFrame* frame = Enter(TJSONForm::Compact, value, TValueKind::Other);
    if (!frame) return JNull();
    frame->object = TypedObject(*value);
    if (value->unDefined()) AddUndefined(*frame->object, *value);
    frame->count = value->GetPropertyCount();
    return TRef<IJSONValue>(frame->object.get());
  }

  // Enters a frame for every kind but null, scalars too: Step writes the properties first and
  // FullValue then adds "#value".
  TRef<IJSONObject> Full(TOCLAny* value) {
    TValueKind kind = KindOf(value);
    if (kind == TValueKind::Null) return NullFull();
    TJSONFrame* frame = Enter(TJSONForm::Full, value, kind);
    if (!frame) return NullFull();
    frame->object = TypedObject(*value);
    if (kind != TValueKind::Tuple && value->unDefined()) AddUndefined(*frame->object, *value);
    frame->count = value->GetPropertyCount();
    return frame->object;
  }

  // The answer may be a wrapper around the container that the frame fills, so the wrapper is
  // complete at once while its content follows during Finish.
  TRef<IJSONValue> Implied(TOCLAny* value, bool explicitType) {
    TValueKind kind = KindOf(value);
    TRef<IRTTIClass> type = value->GetInstanceType();
    TRTTIClassKind ck = type ? type->GetClassKind() : rtti_undefined;
    // Defined primitives drop explicitType and are never wrapped, since their JSON kind tells
    // enough. An undefined one goes on to the object form below, where its message and its class
    // name can be written.
    if (!value->unDefined() && (IsPrimitiveKind(ck) || kind == TValueKind::Boolean ||
                                kind == TValueKind::Number || kind == TValueKind::String))
      return Compact(value);
    if (kind == TValueKind::Null) return Compact(value);
    if (kind == TValueKind::Collection && !value->unDefined()) {
      TJSONFrame* frame = Enter(TJSONForm::Implied, value, kind);
      if (!frame) return JNull();
      // Kept for Step, which wraps an element whose class is not this one. For a Sequence of
      // Person, a Person goes out bare and an Employee as {"#type:Employee": ...}.
      frame->type = type ? type->GetElementType() : nullptr;
      frame->array = JArray();
      frame->count = static_cast<TOCLCollection*>(value)->GetCount();
      TRef<IJSONValue> answer(frame->array.get());
      return explicitType ? Wrap(InstanceClassName(*value), answer) : answer;
    }
    // The kind is set to Other whatever the value is, so an undefined collection is written as an
    // object with its properties and not as an array.
    TJSONFrame* frame = Enter(TJSONForm::Implied, value, TValueKind::Other);
    if (!frame) return JNull();
    frame->object = JObject();
    if (value->unDefined()) AddUndefined(*frame->object, *value);
    frame->type = type;
    frame->declared = type ? type->GetPropertyCount() : 0;
    // A tuple's members are written with their class names asked for, whatever the declared
    // property types say.
    frame->tuple = type && type->GetIsTuple();
    frame->count = value->GetPropertyCount();
    // Without properties the object would say nothing about the value, so its text stands in as
    // "#value", unless that is empty.
    if (frame->count <= 0) {
      std::string text = value->GetasString();
      if (!text.empty()) frame->object->Add("#value", text);
    }
    TRef<IJSONValue> answer(frame->object.get());
    // This object has no "#type", so an undefined value is wrapped even when the caller did not
    // ask for it; otherwise its class would be lost.
    if (explicitType || value->unDefined()) return Wrap(InstanceClassName(*value), answer);
    return answer;
  }

  // Fills the values entered until every one is written.
  void Finish() {
    while (!FFrames.empty()) Step();
  }

 private:
  // Enters `value`: its frame, or null when the value is being written already (a back
  // reference). The frame stays in place until it is finished.
  TJSONFrame* Enter(TJSONForm form, TOCLAny* value, TValueKind kind) {
    // The mark is tried before any frame is made. On a cycle this entry is dropped at once, and
    // the outer frame's mark stays.
    auto entry = std::make_unique<TGuardEntry>(FGuard, value);
    if (entry->Cycle()) return nullptr;
    auto frame = std::make_unique<TJSONFrame>();
    frame->form = form;
    frame->value = value;
    // Takes over the part handed on by Part. For the root nothing was handed on, and the frame
    // holds no reference.
    frame->held = std::move(FEntering);
    frame->kind = kind;
    frame->entry = std::move(entry);
    FFrames.push_back(std::move(frame));
    // The pointer outlives later growth of the list, because the vector moves its unique_ptr
    // entries and not the frames they own.
    return FFrames.back().get();
  }

  // A part's JSON in `form`: a value of this library by the walk, any other by its own form.
  TRef<IJSONValue> Part(TJSONForm form, const TRef<IRTTIClassInstance>& part, bool explicitType) {
    // An instance that is no value of this library writes itself in a call of its own, outside
    // this walk's list and guard.
    TOCLAny* any = AsOCLAny(part.get());
    if (!any) {
      IRTTIClassInstance* instance = part.get();
      switch (form) {
        case TJSONForm::Compact:
          return instance ? instance->GetasCompactJSON() : JNull();
        case TJSONForm::Full:
          return TRef<IJSONValue>((instance ? instance->GetasJSON() : NullFull()).get());
        case TJSONForm::Implied:
          return instance ? instance->impliedJSON(explicitType) : JNull();
      }
    }
    // A frame entered for the part takes this reference.
    FEntering = part;
    // For a container this is the still empty array or object. The caller puts it in its place
    // now, and the walk fills that same object in later steps.
    TRef<IJSONValue> json;
    switch (form) {
      case TJSONForm::Compact:
        json = Compact(any);
        break;
      case TJSONForm::Full:
        json = TRef<IJSONValue>(Full(any).get());
        break;
      case TJSONForm::Implied:
        json = Implied(any, explicitType);
        break;
    }
    // Scalars and back references enter no frame and leave the reference here. It must be cleared,
    // or it would live on until the next part is written.
    FEntering = nullptr;
    return json;
  }

  // Writes one part of the innermost value entered, or finishes it.
  void Step() {
    // Part may push a new frame during this step. The reference stays valid, as frames live on the
    // heap and the one being worked on is not popped until it is done.
    TJSONFrame& frame = *FFrames.back();
    TOCLAny* value = frame.value;
    // Compact and implied collections have their array from the start and go straight to the
    // elements. A full collection gets here after FullValue has moved it to phase 1.
    if (frame.phase == 1 || (frame.array && frame.form != TJSONForm::Full)) {
      if (frame.index >= frame.count) return Done();
      // The index moves on before the element is written. If the element enters a frame, the
      // following steps work on that frame, and this one resumes at the next element once it is
      // gone.
      TRef<IRTTIClassInstance> element = static_cast<TOCLCollection*>(value)->GetElements(frame.index++);
      TRef<IJSONArray> array = frame.array;
      switch (frame.form) {
        case TJSONForm::Compact:
          array->Add(element ? Part(TJSONForm::Compact, element, false) : JNull());
          break;
        case TJSONForm::Full:
          array->Add(element ? Part(TJSONForm::Full, element, false) : TRef<IJSONValue>(NullFull().get()));
          break;
        case TJSONForm::Implied:
          // When the collection's class has no element type the comparison is with null, so an
          // element that has a class is written with its name.
          array->Add(element ? Part(TJSONForm::Implied, element, !SameClass(*element, frame.type)) : JNull());
          break;
      }
      return;
    }
    if (frame.index < frame.count) {
      const int i = frame.index++;
      TRef<IRTTIClassInstance> member = value->GetPropertyValue(i);
      TRef<IJSONObject> object = frame.object;
      switch (frame.form) {
        case TJSONForm::Compact:
          // A tuple shows a member without a value as null, so its shape stays visible; other
          // instances leave it out.
          if (member) {
            const std::string name = value->GetPropertyName(i);
            object->Add(name, Part(TJSONForm::Compact, member, false));
          } else if (frame.kind == TValueKind::Tuple) {
            object->Add(value->GetPropertyName(i), JNull());
          }
          break;
        case TJSONForm::Full: {
          const std::string name = value->GetPropertyName(i);
          // The full form keeps every property: one without a value is written as {"#value":
          // null}.
          object->Add(name, member ? Part(TJSONForm::Full, member, false) : TRef<IJSONValue>(NullFull().get()));
          break;
        }
        case TJSONForm::Implied: {
          // A property without a value is left out of the implied form, for tuples as well.
          if (!member) break;
          // GetProperties is asked just for the declared indexes. Past them formal stays null,
          // which makes the class name explicit.
          TRef<IRTTIProperty> prop = i < frame.declared ? frame.type->GetProperties(i) : nullptr;
          TRef<IRTTIClass> formal = prop ? prop->GetPropertyType() : nullptr;
          const bool explicitMember = frame.tuple || !SameClass(*member, formal);
          const std::string name = value->GetPropertyName(i);
          object->Add(name, Part(TJSONForm::Implied, member, explicitMember));
          break;
        }
      }
      return;
    }
    // Compact and implied frames are complete after their properties; a full one still needs its
    // "#value".
    if (frame.form == TJSONForm::Full) return FullValue(frame);
    Done();
  }

  // The full form after the properties: the value's own "#value".
  void FullValue(TJSONFrame& frame) {
    // Runs once per full frame, when the properties are used up. A collection stays on the list
    // for its second phase; every other kind is finished here.
    TOCLAny* value = frame.value;
    const TValueKind kind = frame.kind;
    IJSONObject& object = *frame.object;
    // An undefined scalar or collection already carries "#undefined" and "#message", and has no
    // value to add.
    if (value->unDefined() && kind != TValueKind::Tuple && kind != TValueKind::Other) return Done();
    switch (kind) {
      case TValueKind::Boolean:
        object.Add("#value", static_cast<TOCLBoolean*>(value)->GetasBoolean());
        break;
      case TValueKind::Number: {
        bool plain = false;
        TRef<IJSONValue> number = NumberOrText(*static_cast<TOCLReal*>(value), plain);
        // In the full form the object already names the class, so a number JSON cannot hold goes
        // out as its text under the same "#value".
        object.Add("#value", plain ? number : JString(value->GetasString()));
        break;
      }
      case TValueKind::String:
        object.Add("#value", value->GetasString());
        break;
      case TValueKind::Collection:
        // The empty array goes into the object first. Index and count, used for the properties
        // until now, are then set for the elements, and the return skips Done so that the frame
        // stays for phase 1.
        frame.array = JArray();
        object.Add("#value", TRef<IJSONValue>(frame.array.get()));
        frame.phase = 1;
        frame.index = 0;
        frame.count = static_cast<TOCLCollection*>(value)->GetCount();
        return;
      default:
        break;
    }
    Done();
  }

  // Destroys the innermost frame, which unmarks its value and gives up its reference to it. A
  // frame or value reference taken from it must not be used afterwards, so callers return at once.
  void Done() { FFrames.pop_back(); }

  TJSONWriteGuard FGuard;
  std::vector<std::unique_ptr<TJSONFrame>> FFrames;
  // Hands a part's reference from Part to Enter; null at any other time.
  TRef<IRTTIClassInstance> FEntering;
};

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Reading.

void CheckDepth(int depth, const std::string& path) {
  // The root has depth 0, so depth kOCLJSONMaxDepth itself is still accepted and the next level
  // throws.
  if (depth > kOCLJSONMaxDepth) throw EOCLException(kNestingTooDeep, {path.empty() ? "$" : path});
}

// The object or array type wrapper: class name and wrapped JSON. The object form is tested
// first, the array form on what it left.
bool ReadImpliedType(TRef<IJSONValue>& value, std::string& className) {
  // On success value is replaced by the wrapped JSON, so callers go on with the content. Without a
  // wrapper neither argument changes. Both forms may be taken off in one call: {"#type:A":
  // ["#type:B", 1]} leaves the name B and the value 1.
  bool found = false;
  if (value && value->GetJSONType() == jt_object) {
    TRef<IJSONObject> object = value->GetasObject();
    if (object->GetCount() == 1) {
      std::string name = object->GetNames(0);
      // rfind with position 0 is a starts-with test. "#type:Visit" passes and gives Visit, while
      // an object whose one member is "#type" is no wrapper and stays as it is.
      if (name.rfind(kTypeWrapper, 0) == 0) {
        className = name.substr(6);
        value = object->GetMembers(0);
        found = true;
      }
    }
  }
  if (value && value->GetJSONType() == jt_array) {
    TRef<IJSONArray> array = value->GetasArray();
    if (array->GetCount() == 2) {
      TRef<IJSONValue> first = array->GetElements(0);
      if (first && first->GetJSONType() == jt_string) {
        std::string name = first->GetasString();
        if (name.rfind(kTypeWrapper, 0) == 0) {
          className = name.substr(6);
          value = array->GetElements(1);
          found = true;
        }
      }
    }
  }
  return found;
}

// Same rules as ReadImpliedType, with the cursor moved to the wrapped content.
bool ReadImpliedTypeCursor(TRef<IJSONCursor>& value, std::string& className) {
  bool found = false;
  if (value && value->isObject() && value->GetCount() == 1) {
    std::string name = value->GetName(0);
    if (name.rfind(kTypeWrapper, 0) == 0) {
      className = name.substr(6);
      value = value->GetV(0);
      found = true;
    }
  }
  if (value && value->isArray() && value->GetCount() == 2) {
    TRef<IJSONCursor> first = value->GetV(0);
    if (first && first->isString()) {
      std::string name = first->GetasString();
      if (name.rfind(kTypeWrapper, 0) == 0) {
        className = name.substr(6);
        value = value->GetV(1);
        found = true;
      }
    }
  }
  return found;
}

// The undefined marker: JSON null, or an object whose "#undefined" is true.
bool ReadUndefinedMarker(TOCLAny& receiver, const TRef<IJSONValue>& value) {
  // A missing value counts as JSON null: the receiver is marked undefined with an empty message.
  if (!value || value->GetJSONType() == jt_null) {
    receiver.AddException(std::string());
    return true;
  }
  if (value->GetJSONType() != jt_object) return false;
  TRef<IJSONObject> object = value->GetasObject();
  TRef<IJSONValue> marker = object->GetMember("#undefined");
  // The marker must be the JSON boolean true. The text "true", or false, leaves the object to be
  // read as ordinary content.
  if (!marker || marker->GetJSONType() != jt_boolean || !marker->GetasBoolean()) return false;
  receiver.AddException(object->GetMemberString("#message"));
  return true;
}

bool ReadUndefinedMarkerCursor(TOCLAny& receiver, const TRef<IJSONCursor>& value) {
  if (!value || value->isNull()) {
    receiver.AddException(std::string());
    return true;
  }
  if (!value->isObject()) return false;
  TRef<IJSONCursor> marker = value->GetbyName("#undefined");
  if (!marker || !marker->isBoolean() || !marker->GetasBoolean()) return false;
  receiver.AddException(value->GetS("#message"));
  return true;
}

// Compares by identity with the system class picked by the member pointer, so a user class that is
// merely called "Real" does not pass.
bool IsSystem(const TRef<IRTTIClass>& type, TRef<IRTTIClass> TOCLSystemClasses::*member) {
  return type.get() == OCLSystemClass(member).get();
}

// The answer may be null when the name fits neither the formal class nor a descendant; callers
// must handle that.
TRef<IRTTIClass> DescendantOrSelf(const TRef<IRTTIClass>& formal, const std::string& name) {
  if (formal->GetName() == name) return formal;
  return formal->FindDescendant(name);
}

// File and line passed on are those of this helper, so the message has to tell which case failed.
[[noreturn]] void JSONAssert(const std::string& message) { ::halyard::AssertionFailed(message.c_str(), __FILE__, __LINE__); }

// Picks the class to create for one piece of JSON where formalType is expected. With formal type
// Any, a number gives Real and a text gives String, while a formal Integer stays Integer. The
// wrapper name counts for arrays and objects; the other kinds go by the formal type alone.
TRef<IRTTIClass> JSONTypeFor(const TRef<IRTTIClass>& formalType, TJSONType kind,
                             bool wrapped, const std::string& wrapperName,
                             const std::string& typeName) {
  if (!formalType) JSONAssert("GetJSONType: no formal type");
  TRef<IRTTIClass> answer;
  switch (kind) {
    case jt_null:
      answer = formalType;
      break;
    case jt_boolean:
      answer = IsSystem(formalType, &TOCLSystemClasses::Boolean)
                   ? formalType
                   : formalType->FindDescendant("Boolean");
      if (!answer) JSONAssert("Boolean descendant not found. FormalType=" + formalType->GetName());
      break;
    case jt_number:
      answer = IsSystem(formalType, &TOCLSystemClasses::Integer) ||
                       IsSystem(formalType, &TOCLSystemClasses::Real)
                   ? formalType
                   : formalType->FindDescendant("Real");
      if (!answer) JSONAssert("Real descendant not found. FormalType=" + formalType->GetName());
      break;
    case jt_string: {
      // A text may also be the literal of an enumeration, so a formal type with enumeration
      // elements is kept and no String is looked for.
      TRef<IRTTIElementList> enums = formalType->GetEnums();
      answer = IsSystem(formalType, &TOCLSystemClasses::String) || (enums && enums->GetCount() > 0)
                   ? formalType
                   : formalType->FindDescendant("String");
      if (!answer) JSONAssert("String descendant not found. FormalType=" + formalType->GetName());
      break;
    }
    case jt_array:
      // An unknown wrapper name leaves the answer null and ends in the assertion after the switch,
      // unlike an unknown "#type" text, which throws an EOCLException.
      answer = wrapped ? DescendantOrSelf(formalType, wrapperName) : formalType;
      break;
    case jt_object:
      if (wrapped) {
        answer = DescendantOrSelf(formalType, wrapperName);
      } else if (!typeName.empty()) {
        answer = DescendantOrSelf(formalType, typeName);
        if (!answer)
          throw EOCLException(kJSONTypeNotDescendant, {typeName, formalType->GetName()});
      } else {
        answer = formalType;
      }
      break;
  }
  if (!answer) JSONAssert("GetJSONType returned nil.");
  return answer;
}

// Missing and null members both give an empty text, which callers treat as not given. An object or
// array comes back as its compact JSON text.
std::string MemberText(const TRef<IJSONObject>& object, const char* name) {
  TRef<IJSONValue> member = object->GetMember(name);
  if (!member || member->GetJSONType() == jt_null) return std::string();
  if (member->GetJSONType() == jt_object || member->GetJSONType() == jt_array)
    return member->GetcompactText();
  return member->GetasString();
}

// Unlike MemberText, this gives an empty text for an object or array member.
std::string CursorText(const TRef<IJSONCursor>& cursor, const char* name) {
  TRef<IJSONCursor> member = cursor->GetbyName(name);
  if (!member || member->isNull() || member->isObject() || member->isArray()) return std::string();
  return member->GetasString();
}

// A member stored as a new property of a tuple: a qualified name ("a::b") names none.
void CheckNewPropertyName(const std::string& name, const TRef<IRTTIClass>& type) {
  if (name.find("::") != std::string::npos)
    throw EOCLException(kNotAProperty, {name, type ? type->GetName() : std::string()});
}

TRef<IRTTIClass> NewTupleClass(const TRef<IRTTIClass>& ancestor) {
  // A new class on each call, so properties added for one tuple do not turn up on another tuple's
  // class.
  auto made = MakeRef<TRTTIClass>("Tuple", ancestor ? ancestor : OCLSystemClass(&TOCLSystemClasses::Tuple));
  TRef<IRTTIClass> type(static_cast<IRTTIClass*>(made.get()));
  type->SetIsTuple(true);
  type->SetResolved(true);
  return type;
}

// A class made for a "#type" text: a qualified name ("Model::Visit") names it by its last part.
TRef<IRTTIClass> NewNamedClass(const std::string& name, const TRef<IRTTIClass>& ancestor) {
  size_t qualifier = name.rfind("::");
  auto made = MakeRef<TRTTIClass>(qualifier == std::string::npos ? name : name.substr(qualifier + 2), ancestor);
  TRef<IRTTIClass> type(static_cast<IRTTIClass*>(made.get()));
  type->SetResolved(true);
  return type;
}

// Looks in the package first, so that values with the same type text can share one class. A class
// made here is added, which means that reading changes the caller's package.
TRef<IRTTIClass> PackageClass(const TRef<IRTTIPackage>& package, const std::string& name,
                              const TRef<IRTTIClass>& ancestor) {
  TRef<IRTTIClass> found = package->FindClass(name);
  if (found) return found;
  TRef<IRTTIClass> made = NewNamedClass(name, ancestor);
  package->AddMember(TRef<IRTTIElement>(made.get()));
  return made;
}

TRef<IRTTIClass> SequenceClassOf(const TRef<IRTTIClass>& elementType,
                                 const TRef<IRTTIPackage>& package) {
  std::string name = "Sequence(" + elementType->GetName() + ")";
  TRef<IRTTIClass> sequence = OCLSystemClass(&TOCLSystemClasses::Sequence);
  TRef<IRTTIClass> type = package ? PackageClass(package, name, sequence) : NewNamedClass(name, sequence);
  // Also done for a class found in the package, so its element type is set again on each use.
  type->SetElementType(elementType);
  type->SetResolved(true);
  return type;
}

TOCLAny& Receiver(const TRef<IRTTIClassInstance>& instance) {
  TOCLAny* any = AsOCLAny(instance.get());
  if (!any) throw EOCLException("JSON reader: the instance is no rule-language value");
  return *any;
}

// A member that is a number or a text, read into a plain tuple's Real or String property as
// the tuple keeps a record's values: without its Real or String where the tuple keeps it
// (TOCLTuple::SetPropertyFromText). False where the member is to be made as a value.
bool KeptInTuple(TOCLAny& receiver, const TRef<IRTTIProperty>& prop, const TRef<IRTTIClass>& type,
                 bool number, bool text, const std::string& content) {
  // typeid asks for exactly TOCLTuple, so a class derived from it takes the ordinary way. The type
  // must be the system Real or String itself; an Integer property is not kept in this way.
  if (typeid(receiver) != typeid(TOCLTuple) || !type || (!number && !text)) return false;
  const TOCLSystemClasses& system = OCLRegistry().SystemClasses;
  if (type.get() != (number ? system.Real : system.String).get()) return false;
  return static_cast<TOCLTuple&>(receiver).SetPropertyFromText(prop, type, content);
}

// The same for a member of a tuple the reader makes, whose property is made with the value.
bool KeptInNewTuple(const TRef<IRTTIClassInstance>& made, const std::string& name, bool number,
                    bool text, const std::string& content) {
  auto* tuple = dynamic_cast<TOCLTuple*>(made.get());
  if (!tuple || typeid(*tuple) != typeid(TOCLTuple) || (!number && !text)) return false;
  const TOCLSystemClasses& system = OCLRegistry().SystemClasses;
  const TRef<IRTTIClass>& type = number ? system.Real : system.String;
  // Only a number the tuple keeps gets a property made for it here.
  if (number && !TOCLTuple::KeepsNumberText(content)) return false;
  return tuple->SetPropertyFromText(tuple->PropertyNamed(name, type), type, content);
}

void FillFromJSON(TOCLAny& receiver, const TRef<IJSONValue>& value, int depth,
                  const std::string& path);
void FillFromCursor(TOCLAny& receiver, const TRef<IJSONCursor>& value, int depth,
                    const std::string& path);

// Works in three stages. A type wrapper is taken off and the content read again with the named
// class; with a class known, an instance is made and filled; otherwise the class follows from the
// JSON itself. The value is taken by copy because unwrapping replaces it, and the caller's
// reference must not move.
TRef<IRTTIClassInstance> CreateFrom(TRef<IJSONValue> value, const TRef<IRTTIClass>& aClass,
                                    const TRef<IRTTIPackage>& package,
                                    const TRef<IRTTIGlobals>& globals, int depth,
                                    const std::string& path) {
  CheckDepth(depth, path);
  std::string wrapper;
  if (ReadImpliedType(value, wrapper)) {
    TRef<IRTTIClass> type;
    // With globals the name is looked up there and must fit aClass, if one is given. Without them
    // just aClass and its descendants are searched, so a wrapper read with neither cannot be
    // resolved.
    if (globals) {
      type = globals->FindClass(wrapper);
      if (!type) throw EOCLException(kMissingClass, {wrapper});
      if (aClass && !type->IsClass(aClass))
        throw EOCLException(kIncompatibleClass, {aClass->GetName(), wrapper});
    } else {
      if (!aClass) throw EOCLException(kNoGlobals, {wrapper});
      type = DescendantOrSelf(aClass, wrapper);
      if (!type) throw EOCLException(kNotDescendant, {aClass->GetName(), wrapper});
    }
    // The content may be wrapped again, and the named class then limits the next name. Counting a
    // level here puts stacked wrappers under the depth limit too.
    return CreateFrom(value, type, package, globals, depth + 1, path);
  }
  // With a class given, JSON null makes an instance marked undefined. Without one, the null case
  // below returns a null reference.
  if (aClass || !value) {
    TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(aClass);
    FillFromJSON(Receiver(made), value, depth, path);
    return made;
  }
  switch (value->GetJSONType()) {
    case jt_null:
      return nullptr;
    case jt_boolean:
      return TRef<IRTTIClassInstance>(TOCLBoolean::BooleanValue(value->GetasBoolean()).get());
    case jt_number: {
      // A number that isInteger accepts becomes an Integer; any other becomes a Real built from
      // its text and not from a double.
      auto* number = dynamic_cast<TJSONNumber*>(value.get());
      std::string text = value->GetasString();
      if (number && number->isInteger())
        return TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLInteger>(value->GetasInteger()).get()));
      return TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLReal>(text).get()));
    }
    case jt_string:
      return TRef<IRTTIClassInstance>(
          static_cast<IOCLString*>(TOCLString::CreateValued(value->GetasString()).get()));
    case jt_array: {
      auto sequence = MakeRef<TOCLSequence>(OCLSystemClass(&TOCLSystemClasses::Sequence));
      TRef<IJSONArray> array = value->GetasArray();
      int count = array->GetCount();
      for (int i = 0; i < count; ++i) {
        TRef<IRTTIClassInstance> element =
            CreateFrom(array->GetElements(i), nullptr, package, globals, depth + 1,
                       path + "[" + std::to_string(i) + "]");
        sequence->Add(element);
      }
      // The first element alone decides the element type: [1, "a"] becomes a sequence typed by the
      // class of 1. A null first element, or an empty array, leaves the general Sequence class.
      if (count > 0) {
        TRef<IRTTIClassInstance> first = sequence->GetElements(0);
        TRef<IRTTIClass> elementType = first ? first->GetInstanceType() : nullptr;
        if (elementType) sequence->SetInstanceType(SequenceClassOf(elementType, package));
      }
      return TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(sequence.get()));
    }
    case jt_object:
      break;
  }
  TRef<IJSONObject> object = value->GetasObject();
  std::string typeName = MemberText(object, "#type");
  std::string text = MemberText(object, "#value");
  // Reads back what the writer makes of numbers JSON cannot hold, and below of the unknown
  // Boolean. These must be caught before the type name is looked up as a class, or they would
  // become tuples or filled instances.
  if (typeName == "Real" && !text.empty())
    return TRef<IRTTIClassInstance>(
        static_cast<IOCLReal*>(MakeRef<TOCLReal>(StringToReal(text), -1).get()));
  if (typeName == "Boolean" && !text.empty())
    return TRef<IRTTIClassInstance>(TOCLBoolean::BooleanValue(StringToExtendedBoolean(text)).get());
  TRef<IRTTIClass> type;
  // With globals a type name must be known there, and the instance is filled by its declared
  // properties. Without them an unknown name is no error: it becomes a class below Tuple, shared
  // through the package if there is one.
  if (globals) {
    if (!typeName.empty() && typeName != "Tuple") {
      type = globals->FindClass(typeName);
      if (!type) throw EOCLException(kClassNotFound, {typeName});
      TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(type);
      FillFromJSON(Receiver(made), value, depth, path);
      return made;
    }
    type = NewTupleClass(nullptr);
  } else if (package && !typeName.empty() && typeName != "Tuple") {
    type = PackageClass(package, typeName, OCLSystemClass(&TOCLSystemClasses::Tuple));
  } else if (typeName.empty() || typeName == "Tuple") {
    type = NewTupleClass(nullptr);
  } else {
    type = NewNamedClass(typeName, OCLSystemClass(&TOCLSystemClasses::Tuple));
  }
  TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(type);
  int count = object->GetCount();
  for (int i = 0; i < count; ++i) {
    std::string name = object->GetNames(i);
    // Skips a name with '#' anywhere in it, while FillFromJSON skips just those that begin with
    // it.
    if (name.find('#') != std::string::npos) continue;
    CheckNewPropertyName(name, type);
    TRef<IJSONValue> member = object->GetMembers(i);
    const TJSONType kind = member ? member->GetJSONType() : jt_null;
    auto* number = dynamic_cast<TJSONNumber*>(member.get());
    // The kind test comes first because member may be null, and then kind is jt_null. Integers are
    // passed on as neither number nor text, so they go to CreateFrom and become an Integer value.
    if ((kind == jt_number || kind == jt_string) &&
        KeptInNewTuple(made, name, kind == jt_number && !(number && number->isInteger()),
                       kind == jt_string, member->GetasString()))
      continue;
    made->SetPropertyByName(name, CreateFrom(member, nullptr, package, globals, depth + 1,
                                             path + "." + name));
  }
  return made;
}

// The cursor counterpart of CreateFrom, with the same stages and checks. It takes no package, so a
// "#type" name read without globals gets a new class for every object.
TRef<IRTTIClassInstance> CreateFromCursor(TRef<IJSONCursor> value, const TRef<IRTTIClass>& aClass,
                                          const TRef<IRTTIGlobals>& globals, int depth,
                                          const std::string& path) {
  CheckDepth(depth, path);
  std::string wrapper;
  if (ReadImpliedTypeCursor(value, wrapper)) {
    TRef<IRTTIClass> type;
    if (globals) {
      type = globals->FindClass(wrapper);
      if (!type) throw EOCLException(kMissingClass, {wrapper});
      if (aClass && !type->IsClass(aClass))
        throw EOCLException(kIncompatibleClass, {aClass->GetName(), wrapper});
    } else {
      if (!aClass) throw EOCLException(kNoGlobalsCursor);
      type = DescendantOrSelf(aClass, wrapper);
      if (!type) throw EOCLException(kNotDescendant, {aClass->GetName(), wrapper});
    }
    return CreateFromCursor(value, type, globals, depth + 1, path);
  }
  if (aClass || !value) {
    TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(aClass);
    FillFromCursor(Receiver(made), value, depth, path);
    return made;
  }
  if (value->isNull()) return nullptr;
  if (value->isBoolean())
    return TRef<IRTTIClassInstance>(
        TOCLBoolean::BooleanValue(StringToExtendedBoolean(value->GetasString())).get());
  if (value->isNumber()) {
    std::string text = value->GetasString();
    if (value->isInteger())
      return TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLInteger>(static_cast<std::int64_t>(value->GetasNumber())).get()));
    return TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLReal>(text).get()));
  }
  if (value->isString())
    return TRef<IRTTIClassInstance>(
        static_cast<IOCLString*>(TOCLString::CreateValued(value->GetasString()).get()));
  if (value->isArray()) {
    auto sequence = MakeRef<TOCLSequence>(OCLSystemClass(&TOCLSystemClasses::Sequence));
    int count = value->GetCount();
    for (int i = 0; i < count; ++i)
      sequence->Add(CreateFromCursor(value->GetV(i), nullptr, globals, depth + 1,
                                     path + "[" + std::to_string(i) + "]"));
    // As in CreateFrom, the first element gives the element type; with no package to share it, the
    // sequence class is made anew each time.
    if (count > 0) {
      TRef<IRTTIClassInstance> first = sequence->GetElements(0);
      TRef<IRTTIClass> elementType = first ? first->GetInstanceType() : nullptr;
      if (elementType) sequence->SetInstanceType(SequenceClassOf(elementType, nullptr));
    }
    return TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(sequence.get()));
  }
  // Stops a cursor that is none of the JSON kinds tested above, before its members are asked for.
  if (!value->isObject()) return nullptr;
  std::string typeName = CursorText(value, "#type");
  std::string text = CursorText(value, "#value");
  if (typeName == "Real" && !text.empty())
    return TRef<IRTTIClassInstance>(
        static_cast<IOCLReal*>(MakeRef<TOCLReal>(StringToReal(text), -1).get()));
  if (typeName == "Boolean" && !text.empty())
    return TRef<IRTTIClassInstance>(TOCLBoolean::BooleanValue(StringToExtendedBoolean(text)).get());
  TRef<IRTTIClass> type;
  if (globals && !typeName.empty() && typeName != "Tuple") {
    type = globals->FindClass(typeName);
    if (!type) throw EOCLException(kClassNotFound, {typeName});
    TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(type);
    FillFromCursor(Receiver(made), value, depth, path);
    return made;
  }
  if (globals || typeName.empty() || typeName == "Tuple")
    type = NewTupleClass(nullptr);
  else
    type = NewNamedClass(typeName, OCLSystemClass(&TOCLSystemClasses::Tuple));
  TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(type);
  int count = value->GetCount();
  for (int i = 0; i < count; ++i) {
    std::string name = value->GetName(i);
    if (name.find('#') != std::string::npos) continue;
    CheckNewPropertyName(name, type);
    TRef<IJSONCursor> member = value->GetV(i);
    // The tests on member guard the calls made on it in the arguments. An integer passes neither
    // as number nor as text and is made as a value below.
    if (member && (member->isNumber() || member->isString()) &&
        KeptInNewTuple(made, name, member->isNumber() && !member->isInteger(), member->isString(),
                       member->GetasString()))
      continue;
    made->SetPropertyByName(name, CreateFromCursor(member, nullptr, globals, depth + 1,
                                                   path + "." + name));
  }
  return made;
}

// Makes the receiver's empty tuple class its own, so that unknown members become properties.
bool AcceptUnknownMembers(TOCLAny& receiver) {
  // Applies to a class named Tuple without properties. The new class has the old one as its
  // ancestor, so the receiver still conforms to it, and the old class, which others may use, gets
  // no new properties.
  TRef<IRTTIClass> type = receiver.GetInstanceType();
  if (!type || type->GetName() != "Tuple" || type->GetPropertyCount() != 0) return false;
  receiver.SetInstanceType(NewTupleClass(type));
  return true;
}

void FillCollection(TOCLCollection& receiver, const TRef<IJSONArray>& array, int depth,
                    const std::string& path) {
  // Filling replaces the content: an empty array leaves an empty collection.
  receiver.Clear();
  TRef<IRTTIClass> type = receiver.GetInstanceType();
  TRef<IRTTIClass> elementType = type ? type->GetElementType() : nullptr;
  if (!elementType) elementType = OCLSystemClass(&TOCLSystemClasses::Any);
  int count = array->GetCount();
  for (int i = 0; i < count; ++i) {
    TRef<IJSONValue> element = array->GetElements(i);
    std::string at = path + "[" + std::to_string(i) + "]";
    // A plain null becomes a null element. A wrapped null gets past this test and becomes an
    // undefined instance of the element type.
    if (!element || element->GetJSONType() == jt_null) {
      receiver.Add(TRef<IRTTIClassInstance>());
      continue;
    }
    // Also takes a type wrapper off element, so the fill below sees the content and not the
    // wrapper.
    TRef<IRTTIClass> elementClass = OCLGetJSONType(elementType, element);
    TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(elementClass);
    FillFromJSON(Receiver(made), element, depth + 1, at);
    receiver.Add(made);
  }
}

// Follows FillCollection step by step; here too the class lookup moves element on to the wrapped
// content.
void FillCollectionCursor(TOCLCollection& receiver, const TRef<IJSONCursor>& array, int depth,
                          const std::string& path) {
  receiver.Clear();
  TRef<IRTTIClass> type = receiver.GetInstanceType();
  TRef<IRTTIClass> elementType = type ? type->GetElementType() : nullptr;
  if (!elementType) elementType = OCLSystemClass(&TOCLSystemClasses::Any);
  int count = array->GetCount();
  for (int i = 0; i < count; ++i) {
    TRef<IJSONCursor> element = array->GetV(i);
    std::string at = path + "[" + std::to_string(i) + "]";
    if (!element || element->isNull()) {
      receiver.Add(TRef<IRTTIClassInstance>());
      continue;
    }
    TRef<IRTTIClass> elementClass = OCLGetJSONTypeCursor(elementType, element);
    TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(elementClass);
    FillFromCursor(Receiver(made), element, depth + 1, at);
    receiver.Add(made);
  }
}

// Fills an existing value in place. JSON of a kind that does not fit the receiver is passed over
// without an error: a text for a number, say, leaves the number as it was. Null or an undefined
// marker ends the filling at once.
void FillFromJSON(TOCLAny& receiver, const TRef<IJSONValue>& value, int depth,
                  const std::string& path) {
  CheckDepth(depth, path);
  if (ReadUndefinedMarker(receiver, value)) return;
  TJSONType jt = value->GetJSONType();
  switch (KindOf(&receiver)) {
    case TValueKind::Boolean:
      if (jt == jt_boolean) static_cast<TOCLBoolean&>(receiver).SetasBoolean(value->GetasBoolean());
      return;
    case TValueKind::Number:
      if (jt == jt_number) receiver.SetasString(value->GetasString());
      return;
    case TValueKind::String:
      if (jt == jt_string) receiver.SetasString(value->GetasString());
      return;
    case TValueKind::Collection:
      if (jt == jt_array)
        FillCollection(static_cast<TOCLCollection&>(receiver), value->GetasArray(), depth, path);
      return;
    default:
      break;
  }
  if (jt != jt_object) return;
  // Must be asked once, before the loop: after the first member has become a property, the class
  // is no longer empty and the test would fail for the second.
  bool acceptUnknown = AcceptUnknownMembers(receiver);
  TRef<IJSONObject> object = value->GetasObject();
  int count = object->GetCount();
  for (int i = 0; i < count; ++i) {
    std::string name = object->GetNames(i);
    TRef<IJSONValue> member = object->GetMembers(i);
    // Names beginning with '#' are not properties. A "#message" still sets the receiver's
    // exception here, although no true "#undefined" came with it.
    if (!name.empty() && name[0] == '#') {
      if (name == "#message") receiver.SetException(member ? member->GetasString() : std::string());
      continue;
    }
    std::string at = path + "." + name;
    // Read anew for each member, since storing an unknown member may change the receiver's class.
    TRef<IRTTIClass> type = receiver.GetInstanceType();
    TRef<IRTTIProperty> prop = type ? type->GetPropertyByName(name) : nullptr;
    if (prop) {
      if (!member || member->GetJSONType() == jt_null) {
        receiver.SetPropertyByName(name, nullptr);
        continue;
      }
      // A value already there is filled in place, so it keeps its class and whatever the JSON does
      // not mention. A class is chosen just where the property is empty.
      TRef<IRTTIClassInstance> current = receiver.GetPropertyByName(name);
      TRef<IJSONValue> content = member;
      if (!current) {
        TRef<IRTTIClass> formal = prop->GetPropertyType();
        if (!formal) formal = OCLSystemClass(&TOCLSystemClasses::Any);
        // content is unwrapped here along with the choice of class, and is what gets filled in
        // below; member keeps the wrapper.
        TRef<IRTTIClass> memberClass = OCLGetJSONType(formal, content);
        const TJSONType kind = content ? content->GetJSONType() : jt_null;
        if (KeptInTuple(receiver, prop, memberClass, kind == jt_number, kind == jt_string,
                        kind == jt_number || kind == jt_string ? content->GetasString() : std::string()))
          continue;
        current = TOCLAny::CreateFromClass(memberClass);
        // Stored while still empty, then filled below through the same reference.
        receiver.SetPropertyByName(name, current);
      }
      FillFromJSON(Receiver(current), content, depth + 1, at);
    } else if (acceptUnknown) {
      CheckNewPropertyName(name, type);
      // No class, package or globals go along: an object's "#type" makes a new class below Tuple,
      // and a type wrapper at this place throws.
      receiver.SetPropertyByName(name, CreateFrom(member, nullptr, nullptr, nullptr, depth + 1, at));
    } else {
      throw EOCLException(kNotAProperty, {name, type ? type->GetName() : std::string()});
    }
  }
}

// Same walk over the members as FillFromJSON, but scalars are treated differently: see the string
// assignment below.
void FillFromCursor(TOCLAny& receiver, const TRef<IJSONCursor>& value, int depth,
                    const std::string& path) {
  CheckDepth(depth, path);
  if (ReadUndefinedMarkerCursor(receiver, value)) return;
  if (KindOf(&receiver) == TValueKind::Collection) {
    if (value->isArray())
      FillCollectionCursor(static_cast<TOCLCollection&>(receiver), value, depth, path);
    return;
  }
  if (!value->isObject()) {
    if (value->isArray()) return;
    // Any scalar is handed over as text whatever the receiver's kind, so the text "3" reaches a
    // number here, where FillFromJSON would pass it over. An array for a receiver that is no
    // collection is ignored.
    receiver.SetasString(value->GetasString());
    return;
  }
  bool acceptUnknown = AcceptUnknownMembers(receiver);
  int count = value->GetCount();
  for (int i = 0; i < count; ++i) {
    std::string name = value->GetName(i);
    TRef<IJSONCursor> member = value->GetV(i);
    if (!name.empty() && name[0] == '#') {
      if (name == "#message")
        receiver.SetException(member && !member->isNull() ? member->GetasString() : std::string());
      continue;
    }
    std::string at = path + "." + name;
    TRef<IRTTIClass> type = receiver.GetInstanceType();
    TRef<IRTTIProperty> prop = type ? type->GetPropertyByName(name) : nullptr;
    if (prop) {
      if (!member || member->isNull()) {
        receiver.SetPropertyByName(name, nullptr);
        continue;
      }
      TRef<IRTTIClassInstance> current = receiver.GetPropertyByName(name);
      TRef<IJSONCursor> content = member;
      if (!current) {
        TRef<IRTTIClass> formal = prop->GetPropertyType();
        if (!formal) formal = OCLSystemClass(&TOCLSystemClasses::Any);
        TRef<IRTTIClass> memberClass = OCLGetJSONTypeCursor(formal, content);
        // Content may have been unwrapped to nothing by the line above, so it is tested before
        // each call on it.
        const bool number = content && content->isNumber(), text = content && content->isString();
        if (KeptInTuple(receiver, prop, memberClass, number, text,
                        number || text ? content->GetasString() : std::string()))
          continue;
        current = TOCLAny::CreateFromClass(memberClass);
        receiver.SetPropertyByName(name, current);
      }
      FillFromCursor(Receiver(current), content, depth + 1, at);
    } else if (acceptUnknown) {
      CheckNewPropertyName(name, type);
      receiver.SetPropertyByName(name, CreateFromCursor(member, nullptr, nullptr, depth + 1, at));
    } else {
      throw EOCLException(kNotAProperty, {name, type ? type->GetName() : std::string()});
    }
  }
}

}  // namespace

// Besides choosing the class, this takes a wrapper off value, so callers must go on with the
// changed reference.
TRef<IRTTIClass> OCLGetJSONType(const TRef<IRTTIClass>& formalType, TRef<IJSONValue>& value) {
  std::string wrapper;
  bool wrapped = ReadImpliedType(value, wrapper);
  TJSONType kind = value ? value->GetJSONType() : jt_null;
  std::string typeName;
  // An object's own "#type" is read just when no wrapper was found; the wrapper's name comes
  // first.
  if (!wrapped && kind == jt_object) typeName = MemberText(value->GetasObject(), "#type");
  return JSONTypeFor(formalType, kind, wrapped, wrapper, typeName);
}

TRef<IRTTIClass> OCLGetJSONTypeCursor(const TRef<IRTTIClass>& formalType, TRef<IJSONCursor>& value) {
  std::string wrapper;
  bool wrapped = ReadImpliedTypeCursor(value, wrapper);
  TJSONType kind = value ? value->GetJSONType() : jt_null;
  std::string typeName;
  if (!wrapped && kind == jt_object) typeName = CursorText(value, "#type");
  return JSONTypeFor(formalType, kind, wrapped, wrapper, typeName);
}

TRef<IRTTIClassInstance> OCLCreateFromJSON(const TRef<IJSONValue>& value,
                                           const TRef<IRTTIClass>& aClass,
                                           const TRef<IRTTIPackage>& package,
                                           const TRef<IRTTIGlobals>& globals) {
  // Paths grow from "$", so an element two levels down is named like "$.visits[2]" in the nesting
  // error.
  return CreateFrom(value, aClass, package, globals, 0, "$");
}

TRef<IRTTIClassInstance> OCLCreateFromJSONCursor(const TRef<IJSONCursor>& value,
                                                 const TRef<IRTTIClass>& aClass,
                                                 const TRef<IRTTIGlobals>& globals) {
  return CreateFromCursor(value, aClass, globals, 0, "$");
}

// The forms on every value.
TRef<IJSONValue> TOCLAny::GetasCompactJSON() {
  TJSONWalk walk;
  TRef<IJSONValue> answer = walk.Compact(this);
  // Needed for collections and instances: answer holds containers that this call fills. Without it
  // they would come back without their parts.
  walk.Finish();
  return answer;
}

TRef<IJSONObject> TOCLAny::GetasJSON() {
  TJSONWalk walk;
  TRef<IJSONObject> answer = walk.Full(this);
  walk.Finish();
  return answer;
}

TRef<IJSONValue> TOCLAny::impliedJSON(bool explicitType) {
  TJSONWalk walk;
  // Each public call has a walk, and with it a guard, of its own, so nothing is remembered from
  // one call to the next.
  TRef<IJSONValue> answer = walk.Implied(this, explicitType);
  walk.Finish();
  return answer;
}

void TOCLAny::SetasCompactJSON(const TRef<IJSONValue>& value) { FillFromJSON(*this, value, 0, "$"); }

void TOCLAny::SetasJSONCursor(const TRef<IJSONCursor>& value) { FillFromCursor(*this, value, 0, "$"); }

// Refuses any argument; the full form that GetasJSON writes is not read back through this setter.
void TOCLAny::SetasJSON(const TRef<IJSONObject>&) {
  throw EOCLException(kOCLSetasJSONNotImplemented);
}

void TOCLAny::SetException(const std::string& message) {
  // Replaces whatever exceptions were there with this single one. An empty message still leaves an
  // exception object behind.
  FExceptions = std::make_unique<TInternalOCLException>(message);
}

}  // namespace halyard

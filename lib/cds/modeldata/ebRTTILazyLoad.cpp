/*
 * Bridges JSON cursors and typed instances in both directions, reading a source only as far as it
 * is asked for. CreateLoader strips a type annotation, settles the class, and then either makes a
 * scalar at once or gives a structured instance a loader that holds the cursor. That loader later
 * fills the instance through Load, LoadProperty or LoadElement, which return to CreateLoader for
 * nested values. TJSONLazyCursor goes the other way and shows an instance as a JSON cursor for the
 * writers. Where a nested value still stands on a JSON source and needs no type envelope, it hands
 * out that source cursor instead of walking the value.
 */
#include "cds/modeldata/ebRTTILazyLoad.h"

#include <typeinfo>

#include "core/Exception.h"
#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/BJSONFormat.h"
#include "json/BJSONWriter.h"
#include "json/JSONText.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"

namespace halyard {
namespace {

// Instances of these kinds get a loader and are filled later; CreateLoader sets any other kind
// from the cursor's text straight away.
bool IsStructuredKind(TRTTIClassKind kind) {
  return kind == rtti_class || kind == rtti_bag || kind == rtti_sequence || kind == rtti_set;
}

// The class name after "#type:", or "" when `text` is not "#type:" followed by more.
std::string EnvelopeClassName(const std::string& text) {
  // The length test uses <= so that a bare "#type:" counts as no annotation, while "#type:Act"
  // yields "Act".
  if (text.size() <= kTypeEnvelopePrefix.size() || text.compare(0, kTypeEnvelopePrefix.size(), kTypeEnvelopePrefix) != 0)
    return std::string();
  return text.substr(kTypeEnvelopePrefix.size());
}

std::string ClassNameOrEmpty(const TRef<IRTTIClass>& type) { return type ? type->GetName() : std::string(); }

// The class an annotation names: through the globals when there are any, else among the
// descendants of `instanceType`; a tuple class stands for the anonymous tuple class.
TRef<IRTTIClass> ResolveAnnotatedClass(const std::string& name, const TRef<IRTTIClass>& instanceType,
                                       const TRef<IRTTIGlobals>& globals) {
  TRef<IRTTIClass> found;
  // When globals are given their answer is final: a name they do not know is not looked for among
  // the descendants. With neither globals nor a class the result is null.
  if (globals)
    found = globals->FindClass(name);
  else if (instanceType)
    found = instanceType->FindDescendant(name);
  if (found && found->GetIsTuple()) found = TOCLTuple::AnonymousTupleClass();
  return found;
}

TRef<IRTTIClass> RegistrySystemClass(TRef<IRTTIClass> TOCLSystemClasses::*member) {
  return OCLSystemClass(member);
}

TRef<IRTTIClassInstance> AsInstance(IOCLAny* value) { return TRef<IRTTIClassInstance>(value); }

// The typed sequence of an array whose first element names class `elementClass`.
TRef<IRTTIClassInstance> TypedSequence(const TRef<IRTTIClass>& elementClass,
                                       const TRef<IRTTIGlobals>& globals) {
  // For element class "Act" the name is "Sequence(Act)". Only the globals are searched for it, as
  // no instance type is passed; without a match a new class is made for this one sequence and not
  // added to the globals here.
  const std::string name = "Sequence(" + elementClass->GetName() + ")";
  if (TRef<IRTTIClass> existing = ResolveAnnotatedClass(name, nullptr, globals))
    return existing->CreateInstance();
  auto made = MakeRef<TRTTIClass>(name, RegistrySystemClass(&TOCLSystemClasses::Sequence), elementClass);
  TRef<IRTTIClass> sequenceClass(static_cast<IRTTIClass*>(made.get()));
  // Later steps depend on these settings: the kind makes TJSONLazyCursor show the sequence as an
  // array, and Load hands the element type to CreateLoader for the elements.
  sequenceClass->SetClassKind(rtti_sequence);
  sequenceClass->SetElementType(elementClass);
  sequenceClass->SetResolved(true);
  auto sequence = MakeRef<TOCLSequence>(sequenceClass);
  return AsInstance(static_cast<IOCLSequence*>(sequence.get()));
}

TRef<IRTTIClassInstance> Attach(const TRef<IRTTIClassInstance>& instance, const TRef<IJSONCursor>& cursor) {
  if (instance) instance->SetLazyLoader(TRef<IRTTILazyLoader>(MakeRef<TJSONLazyLoader>(cursor).get()));
  return instance;
}

// A number or text member of a plain tuple, stored as the tuple keeps a record's values: without
// its Real or String where the tuple keeps it (TOCLTuple::SetPropertyFromText). `prop` is the
// tuple class's property of the member, null where the member makes one. False, storing
// nothing, where the member is to be made as a value (as loading it without a class makes an
// integer number an Integer).
bool KeptInTuple(IRTTIClassInstance& instance, const TRef<IRTTIProperty>& prop,
                 const std::string& name, const TRef<IJSONCursor>& member) {
  auto* tuple = dynamic_cast<TOCLTuple*>(&instance);
  // The typeid test demands exactly TOCLTuple; an instance of a derived class is refused and takes
  // the ordinary path through CreateLoader.
  if (!tuple || typeid(*tuple) != typeid(TOCLTuple) || !member) return false;
  const TJSONType kind = member->GetJSONType();
  if (kind != jt_number && kind != jt_string) return false;
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (!registry) return false;
  const TRef<IRTTIClass>& type =
      kind == jt_number ? registry->SystemClasses.Real : registry->SystemClasses.String;
  // A declared property takes the text only if its type is the very Real or String class of the
  // registry. A number for a property declared Integer returns false here and is made as a value
  // by the caller.
  if (prop) {
    return prop->GetPropertyType().get() == type.get() &&
           tuple->SetPropertyFromText(prop, type, member->GetasString());
  }
  // With no property yet, 5 is refused here and becomes an Integer through LoadWithoutClass, while
  // 5.25 goes on and may be kept as Real text.
  if (kind == jt_number && member->isInteger()) return false;
  const std::string text = member->GetasString();
  // Only a number the tuple keeps gets a property made for it here.
  if (kind == jt_number && !TOCLTuple::KeepsNumberText(text)) return false;
  return tuple->SetPropertyFromText(tuple->PropertyNamed(name, type), type, text);
}

// Lets the JSON type alone choose the class. Scalars are made complete at once; objects and arrays
// with content are normally given a loader and read later. A JSON null gives a null reference.
TRef<IRTTIClassInstance> LoadWithoutClass(const TRef<IJSONCursor>& cursor, TRef<IRTTIGlobals> globals) {
  switch (cursor->GetJSONType()) {
    case jt_null:
      return nullptr;
    case jt_boolean:
      return AsInstance(TOCLBoolean::BooleanValue(cursor->GetasBoolean()).get());
    case jt_number: {
      if (cursor->isInteger()) {
        auto integer = MakeRef<TOCLInteger>();
        // The integer is set from its text, not through a double, which would turn
        // 9007199254740993 into 9007199254740992.
        integer->SetasString(cursor->GetasString());
        return AsInstance(static_cast<IOCLReal*>(integer.get()));
      }
      return AsInstance(static_cast<IOCLReal*>(MakeRef<TOCLReal>(cursor->GetasNumber(), -1).get()));
    }
    case jt_string:
      return AsInstance(static_cast<IOCLString*>(TOCLString::CreateValued(cursor->GetasString()).get()));
    case jt_array: {
      // An empty array, or one whose first element names no class we know, is an empty untyped
      // sequence that loads its elements as they come.
      TRef<IRTTIClassInstance> untyped = AsInstance(static_cast<IOCLSequence*>(MakeRef<TSequence_Any_>().get()));
      // There is nothing to load from an empty array, so it gets no loader.
      if (cursor->GetCount() == 0) return untyped;
      TRef<IJSONCursor> first = cursor->GetV(0);
      std::string name;
      // Only the first element decides the sequence's class. Reading its annotation may move the
      // local cursor "first", but "cursor" stays on the whole array, which is what the loader
      // needs.
      if (!first || !ReadTypeAnnotation(first, name)) return Attach(untyped, cursor);
      // Loaders made inside this class pass no globals. The registry's are taken instead, because
      // without them and without an instance type ResolveAnnotatedClass would find no class at
      // all.
      if (!globals) {
        TOCLClassRegistry* registry = OCLRegistryOrNull();
        if (registry) globals = registry->Globals();
      }
      TRef<IRTTIClass> elementClass = ResolveAnnotatedClass(name, nullptr, globals);
      if (!elementClass) return untyped;
      return Attach(TypedSequence(elementClass, globals), cursor);
    }
    case jt_object:
      // The tuple starts without members; Load makes its properties as it meets the names in the
      // object.
      return Attach(AsInstance(TOCLTuple::AnonymousTuple().get()), cursor);
  }
  return nullptr;
}

}  // namespace

// Accepts four shapes: {"#type:Act": value}, {"#type": "Act", "#value": value}, {"#type": "Act",
// further members} and ["#type:Act", value]. On true, className holds the name and the cursor
// stands on the value; in the third shape that is the object itself. On false both arguments are
// unchanged, so a caller can go on with the cursor it passed in.
bool ReadTypeAnnotation(TRef<IJSONCursor>& cursor, std::string& className) {
  if (!cursor) return false;
  const TJSONType type = cursor->GetJSONType();
  if (type == jt_object) {
    const int count = cursor->GetCount();
    if (count < 1) return false;
    const std::string first = cursor->GetName(0);
    if (count == 1) {
      std::string name = EnvelopeClassName(first);
      if (!name.empty()) {
        TRef<IJSONCursor> value = cursor->GetV(0);
        if (!value) return false;
        className = name;
        cursor = value;
        return true;
      }
    }
    // Only the first member is tested, so a "#type" that comes later in the object is not taken as
    // an annotation.
    if (first != "#type") return false;
    TRef<IJSONCursor> typeValue = cursor->GetV(0);
    if (!typeValue) return false;
    className = typeValue->GetasString();
    // Without "#value" in second place the cursor stays on the object. Load then passes over
    // "#type" because of its "#" and reads the other members as properties.
    if (count > 1 && cursor->GetName(1) == "#value") {
      if (TRef<IJSONCursor> value = cursor->GetV(1)) cursor = value;
    }
    return true;
  }
  // An array of two counts as an envelope only if its first element is a string such as
  // "#type:Act"; ["#type:", 1] has an empty name and stays an ordinary array.
  if (type == jt_array && cursor->GetCount() == 2) {
    TRef<IJSONCursor> first = cursor->GetV(0);
    if (!first || first->GetJSONType() != jt_string) return false;
    std::string name = EnvelopeClassName(first->GetasString());
    if (name.empty()) return false;
    TRef<IJSONCursor> value = cursor->GetV(1);
    if (!value) return false;
    className = name;
    cursor = value;
    return true;
  }
  return false;
}

// ----------------------------------------------------------------------------------------------
// TJSONLazyLoader

TJSONLazyLoader::TJSONLazyLoader(const TRef<IJSONCursor>& cursor) : Fcursor(cursor) {}

// The other overloads and the loading methods end here. An annotation in the source takes
// precedence over instanceType, which then serves only to look the name up when there are no
// globals. The result is null for a null source, for a JSON null, and when the class makes no
// instance.
TRef<IRTTIClassInstance> TJSONLazyLoader::CreateLoader(const TRef<IJSONCursor>& source,
                                                       const TRef<IRTTIClass>& instanceType,
                                                       const TRef<IRTTIGlobals>& globals) {
  if (!source) return nullptr;
  TRef<IJSONCursor> cursor = source;
  TRef<IRTTIClass> type = instanceType;
  std::string name;
  if (ReadTypeAnnotation(cursor, name)) {
    TRef<IRTTIClass> found = ResolveAnnotatedClass(name, instanceType, globals);
    // An unknown name raises only if there was something to search. With neither globals nor a
    // class, the type stays null and the value loads by its JSON type, its annotation already
    // stripped.
    if (!found) {
      if (globals) throw EebRTTIException(kLazyNotAMemberClass, {name, globals->GetName()});
      if (instanceType) throw EebRTTIException(kLazyNotADescendant, {name, instanceType->GetName()});
    }
    type = found;
  } else if (type && type.get() == RegistrySystemClass(&TOCLSystemClasses::Any).get()) {
    // Any says nothing about the value, so it is treated as no class: a 5 asked for as Any becomes
    // an Integer.
    type = nullptr;
  }
  if (!type) return LoadWithoutClass(cursor, globals);
  // A JSON null is no value, whatever class is asked for: an empty instance in its place would
  // stand for data the source does not hold.
  if (cursor->GetJSONType() == jt_null) return nullptr;
  TRef<IRTTIClassInstance> result = type->CreateInstance();
  if (!result) return nullptr;
  // A structured instance only receives the cursor here, so none of its members are read yet. A
  // scalar is read now and keeps no loader.
  if (IsStructuredKind(type->GetClassKind())) return Attach(result, cursor);
  result->SetasString(cursor->GetasString());
  return result;
}

// Works only for a JSON value that also implements the cursor interface. Like the overloads below
// it passes no globals, so an annotation is resolved among the descendants of instanceType, or
// ignored if there is no instanceType.
TRef<IRTTIClassInstance> TJSONLazyLoader::CreateLoader(const TRef<IJSONValue>& value,
                                                       const TRef<IRTTIClass>& instanceType) {
  auto* cursor = InterfaceCast<IJSONCursor>(value.get());
  if (!cursor) throw EebRTTIException(kLazyNoCursor);
  return CreateLoader(TRef<IJSONCursor>(cursor), instanceType, nullptr);
}

TRef<IRTTIClassInstance> TJSONLazyLoader::CreateLoader(TStream& binary, const TRef<IRTTIClass>& instanceType) {
  return CreateLoader(TRef<IJSONCursor>(MakeRef<TBJSONCursor>(binary, 0).get()), instanceType, nullptr);
}

TRef<IRTTIClassInstance> TJSONLazyLoader::CreateLoader(const TRef<TJSONBinaryContext>& context,
                                                       const TRef<IRTTIClass>& instanceType) {
  return CreateLoader(TRef<IJSONCursor>(MakeRef<TBJSONCursor>(context, 0).get()), instanceType, nullptr);
}

// The loader of a structured result holds a reference to this cursor, so the instance goes on
// reading from the mapping after the call has returned.
TRef<IRTTIClassInstance> TJSONLazyLoader::CreateLoaderMappedFile(const std::string& fileName,
                                                                 const TRef<IRTTIClass>& instanceType) {
  return CreateLoader(TRef<IJSONCursor>(TBJSONCursor::CreateFileMapping(fileName, 0).get()), instanceType,
                      nullptr);
}

// Answers from JSON types and class kinds alone, without making an instance. An annotated source
// is judged only by whether its class name resolves; the value under the annotation is not
// compared with that class.
bool TJSONLazyLoader::SupportsClass(const TRef<IJSONCursor>& source, const TRef<IRTTIClass>& instanceType,
                                    const TRef<IRTTIGlobals>& globals) {
  if (!source) return true;
  TRef<IJSONCursor> cursor = source;
  std::string name;
  if (ReadTypeAnnotation(cursor, name)) return ResolveAnnotatedClass(name, instanceType, globals) != nullptr;
  if (!instanceType) return true;
  const TRTTIClassKind kind = instanceType->GetClassKind();
  switch (cursor->GetJSONType()) {
    case jt_boolean:
      return kind == rtti_boolean;
    case jt_number:
      // The digits are not examined: 2 and 2.5 both pass for either kind of number.
      return kind == rtti_integer || kind == rtti_real;
    case jt_string:
      return kind == rtti_string;
    case jt_object:
      return kind == rtti_class;
    case jt_array:
      if (kind != rtti_bag && kind != rtti_sequence && kind != rtti_set) return false;
      if (cursor->GetCount() == 0) return true;
      // The first element stands for the whole array. For [[1]] against a sequence of sequences of
      // integers, the recursion goes down to the number 1 and compares it with the integer class.
      return SupportsClass(cursor->GetV(0), instanceType->GetElementType(), globals);
    case jt_null:
      // A null fits every class, since CreateLoader answers it with a null reference and needs no
      // instance.
      return true;
  }
  return true;
}

// Joins the names with dots, so "a" and "b" give "a.b" and an empty path gives "". Dots inside a
// name are not escaped, so the text cannot be split back reliably.
std::string TJSONLazyLoader::PathToString(const std::vector<std::string>& path) {
  std::string text;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) text += ".";
    text += path[i];
  }
  return text;
}

// LazySource recognises a JSON-backed instance by casting this context back to a cursor, so it has
// to be the cursor itself.
TRef<IInterface> TJSONLazyLoader::GetContext() {
  return TRef<IInterface>(static_cast<IInterface*>(Fcursor.get()));
}

void TJSONLazyLoader::EmptyElementCache() {
  if (!Felement_cache.empty()) Felement_cache.clear();
}

TRef<IRTTIIterator> TJSONLazyLoader::LoadIterator(const TRef<IRTTIClass>& elementType) {
  return TRef<IRTTIIterator>(MakeRef<TJSONLazyIterator>(Fcursor, elementType).get());
}

// Counted on the cursor, so no element is made; a source that is no array counts as 0.
int TJSONLazyLoader::GetElementCount() {
  return Fcursor && Fcursor->GetJSONType() == jt_array ? Fcursor->GetCount() : 0;
}

// Fills one level of the instance. Nested objects and arrays come out of CreateLoader with loaders
// of their own and are not read until they are used themselves.
void TJSONLazyLoader::Load(const TRef<IRTTIClassInstance>& instance) {
  if (!Fcursor || !instance) return;
  EmptyElementCache();
  switch (Fcursor->GetJSONType()) {
    case jt_boolean:
    case jt_number:
    case jt_string:
      instance->SetasString(Fcursor->GetasString());
      return;
    case jt_array: {
      auto* collection = InterfaceCast<IRTTICollectionInstance>(instance.get());
      TRef<IRTTIClass> type = instance->GetInstanceType();
      if (!collection)
        throw EebRTTIException(kLazyNotACollection, {ClassNameOrEmpty(type)});
      TRef<IRTTIClass> elementType = type ? type->GetElementType() : nullptr;
      const int count = Fcursor->GetCount();
      // A JSON null is passed to Add as a null reference, not skipped. Without an element type
      // each element gets its class from its own annotation or JSON type.
      for (int i = 0; i < count; ++i) collection->Add(CreateLoader(Fcursor->GetV(i), elementType, nullptr));
      return;
    }
    case jt_object: {
      TRef<IRTTIClass> type = instance->GetInstanceType();
      const bool tuple = type && type->GetIsTuple();
      const int count = Fcursor->GetCount();
      for (int i = 0; i < count; ++i) {
        const std::string name = Fcursor->GetName(i);
        // Names starting with "#" belong to annotations, such as a "#type" beside the members. A
        // nameless member cannot be matched to a property and is passed over too.
        if (name.empty() || name[0] == '#') continue;
        TRef<IRTTIProperty> prop = type ? type->GetPropertyByName(name) : nullptr;
        // This has to come before the general path, which would make a value object for each
        // number and text. A false answer has stored nothing, so the member can still be loaded
        // below.
        if ((prop || tuple) && KeptInTuple(*instance, prop, name, Fcursor->GetV(i))) continue;
        if (!prop && tuple) {
          // A tuple takes every member: it makes the property as the member comes.
          instance->SetPropertyByName(name, CreateLoader(Fcursor->GetV(i), nullptr, nullptr));
          continue;
        }
        // A class that is no tuple has a fixed set of properties, so an unknown member raises.
        // Properties set from earlier members keep their values.
        if (!prop) throw EebRTTIException(kLazyNotAProperty, {name, ClassNameOrEmpty(type)});
        TRef<IRTTIClassInstance> value = CreateLoader(Fcursor->GetV(i), prop->GetPropertyType(), nullptr);
        instance->SetProperty(prop, TRef<IInterface>(static_cast<IInterface*>(value.get())));
      }
      return;
    }
    case jt_null:
      return;
  }
}

// Reads a single member and returns it; the instance is neither used nor changed here, so storing
// the value is up to the caller. A source that is no object gives null.
TRef<IRTTIClassInstance> TJSONLazyLoader::LoadProperty(const TRef<IRTTIClassInstance>&,
                                                       const TRef<IRTTIProperty>& prop) {
  if (!Fcursor || !prop) return nullptr;
  EmptyElementCache();
  if (Fcursor->GetJSONType() != jt_object) return nullptr;
  return CreateLoader(Fcursor->GetbyName(prop->GetName()), prop->GetPropertyType(), nullptr);
}

TRef<IRTTIClassInstance> TJSONLazyLoader::LoadElement(int index, const TRef<IRTTIClass>& elementType) {
  // Valid indexes run from 0 to the count less one; any other gives null instead of raising.
  if (!Fcursor || Fcursor->GetJSONType() != jt_array || index < 0 || index >= Fcursor->GetCount())
    return nullptr;
  EmptyElementCache();
  return CreateLoader(Fcursor->GetV(index), elementType, nullptr);
}

// The query runs on the JSON source, so the objects along the path are not made as instances; only
// the answer is. A null answer from the query comes back as null.
TRef<IRTTIClassInstance> TJSONLazyLoader::LoadPath(const std::vector<std::string>& path,
                                                   const TRef<IRTTIClass>& instanceType) {
  if (path.empty() || !Fcursor) return nullptr;
  return CreateLoader(Fcursor->Query(path, false), instanceType, nullptr);
}

TRef<IRTTIClassInstance> TJSONLazyLoader::LoadPathIndexed(const std::vector<std::string>& path,
                                                          const TRef<IRTTIClass>& instanceType, int index) {
  if (path.empty() || !Fcursor) return nullptr;
  TRef<IJSONCursor> answers = Fcursor->Query(path, false);
  // Here the answer itself must be an array and index picks from it: with three answers 0 to 2 are
  // valid, and anything else gives null.
  if (!answers || answers->GetJSONType() != jt_array || index < 0 || index >= answers->GetCount())
    return nullptr;
  return CreateLoader(answers->GetV(index), instanceType, nullptr);
}

TRef<IRTTIClassInstance> TJSONLazyLoader::LoadPathText(const std::vector<std::string>& path,
                                                       const std::string& text,
                                                       const TRef<IRTTIClass>& instanceType) {
  if (path.empty() || !Fcursor) return nullptr;
  return CreateLoader(Fcursor->QueryWhere({}, path, text), instanceType, nullptr);
}

void TJSONLazyLoader::FlushCache() {
  std::vector<TRef<IRTTIClassInstance>> held;
  // The list is swapped out first, so the member is already empty if flushing an instance leads
  // back to this loader, and the loop never walks a vector that is being changed.
  held.swap(Felement_cache);
  for (const TRef<IRTTIClassInstance>& instance : held)
    if (instance) instance->LazyLoadFlushCache();
}

// ----------------------------------------------------------------------------------------------
// TJSONLazyIterator

TJSONLazyIterator::TJSONLazyIterator(const TRef<IJSONCursor>& cursor, const TRef<IRTTIClass>& elementType)
    : ElementType(elementType), FIterator(MakeRef<TJSONCursorIterator>(cursor)) {}

// Builds the value from the cursor at each call and keeps nothing, so a caller that needs the same
// instance again has to hold on to it.
TRef<IRTTIClassInstance> TJSONLazyIterator::GetValue() {
  return TJSONLazyLoader::CreateLoader(FIterator->Getval(), ElementType, nullptr);
}

// ----------------------------------------------------------------------------------------------
// TJSONLazyCursor

namespace {

// The cursor a value still backed by a JSON source stands on, or null.
TRef<IJSONCursor> LazySource(const TRef<IRTTIClassInstance>& value) {
  // The value must not be null; ValueCursor tests that first. The result is null without a loader,
  // or if the loader's context is no JSON cursor.
  TRef<IRTTILazyLoader> loader = value->GetLazyLoader();
  if (!loader) return nullptr;
  TRef<IInterface> context = loader->GetContext();
  auto* cursor = InterfaceCast<IJSONCursor>(context.get());
  return TRef<IJSONCursor>(cursor);
}

// Classes are the same only by identity. Two classes of equal name made separately, as
// TypedSequence can make them, count as different and lead to an envelope.
bool SameClass(const TRef<IRTTIClass>& a, const TRef<IRTTIClass>& b) { return a.get() == b.get(); }

// A number's text as JSON takes it: a leading "+" dropped; text that is no JSON number ("NAN",
// "INF") as a string.
std::string JSONNumberText(std::string text) {
  // JSON allows no leading plus sign, so "+5" is written as 5.
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  // A number must start with a minus sign or a digit and hold only number characters. "1.5e3"
  // stays a number; ".5" fails on its first character and "-INF" on its letters, so both are
  // quoted.
  bool number = !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) number = false;
  if (number && text == "-") number = false;
  return number ? text : QuoteJSONString(text);
}

// The compact JSON text of a cursor's value; members and elements without a value are left out,
// as the BJSON writer leaves them out.
void AppendCursorText(IJSONCursor& cursor, std::string& out, int depth) {
  // The limit ends the recursion for instances that contain themselves, which would otherwise
  // exhaust the stack. The top value has depth 0, and a type envelope uses up a level of its own.
  if (depth > kBJSONMaxDepth) throw EebRTTIException(kLazyCursorTooDeep, {depth});
  switch (cursor.GetJSONType()) {
    case jt_null:
      out += "null";
      return;
    case jt_boolean:
      out += cursor.GetasBoolean() ? "true" : "false";
      return;
    case jt_number:
      out += JSONNumberText(cursor.GetasString());
      return;
    case jt_string:
      out += QuoteJSONString(cursor.GetasString());
      return;
    case jt_array: {
      out += "[";
      bool first = true;
      const int count = cursor.GetCount();
      for (int i = 0; i < count; ++i) {
        TRef<IJSONCursor> element = cursor.GetV(i);
        if (!element) continue;
        // The comma depends on what has been written, not on the index: if the first of two
        // elements has no value, testing i > 0 would give "[,3]" instead of "[3]".
        if (!first) out += ",";
        first = false;
        AppendCursorText(*element, out, depth + 1);
      }
      out += "]";
      return;
    }
    case jt_object: {
      out += "{";
      bool first = true;
      const int count = cursor.GetCount();
      for (int i = 0; i < count; ++i) {
        TRef<IJSONCursor> member = cursor.GetV(i);
        if (!member) continue;
        if (!first) out += ",";
        first = false;
        // GetName and GetV are asked with the same index and have to number the members alike,
        // skipped ones included.
        out += QuoteJSONString(cursor.GetName(i));
        out += ":";
        AppendCursorText(*member, out, depth + 1);
      }
      out += "}";
      return;
    }
  }
}

}  // namespace

// With explicitType the cursor shows a one-member object that names the class, and the value under
// it is a second cursor on the same instance without the envelope. The instance is asserted here,
// so the methods below use it without testing for null.
TJSONLazyCursor::TJSONLazyCursor(const TRef<IRTTIClassInstance>& instance, bool explicitType)
    : FhasTypeEnvelope(explicitType), Finstance(instance) {
  HALYARD_ASSERT(Finstance != nullptr, kLazyCursorNeedsInstance);
}

// The writer pulls the data out of the cursor. The top instance is always walked as an instance,
// even if it still has a loader; only values below it can be replaced by their source cursors in
// ValueCursor.
void TJSONLazyCursor::SaveToBJSONFile(const TRef<IRTTIClassInstance>& instance, const std::string& fileName,
                                      bool explicitType) {
  std::unique_ptr<TJSONBinaryDictionary> writer =
      TJSONBinary::Create<TJSONBinaryDictionary>(fileName, false, 0);
  writer->LoadFromJSONCursor(TRef<IJSONCursor>(MakeRef<TJSONLazyCursor>(instance, explicitType).get()));
}

void TJSONLazyCursor::SaveToStream(const TRef<IRTTIClassInstance>& instance, TStream& stream,
                                   bool explicitType) {
  TJSONBinaryDictionary writer(stream, false, 0);
  writer.LoadFromJSONCursor(TRef<IJSONCursor>(MakeRef<TJSONLazyCursor>(instance, explicitType).get()));
}

bool TJSONLazyCursor::IsCollection() {
  TRef<IRTTIClass> type = Finstance->GetInstanceType();
  return type && type->IsCollection();
}

TJSONType TJSONLazyCursor::GetJSONType() {
  // The envelope comes first: a wrapped string or number is still an object to the writer, and its
  // own type shows one level down.
  if (FhasTypeEnvelope) return jt_object;
  TRef<IRTTIClass> type = Finstance->GetInstanceType();
  if (!type) return jt_null;
  switch (type->GetClassKind()) {
    case rtti_class:
      return jt_object;
    case rtti_bag:
    case rtti_sequence:
    case rtti_set:
      return jt_array;
    case rtti_string:
      return jt_string;
    case rtti_integer:
    case rtti_real: {
      const std::string text = Finstance->GetasString();
      // Text such as "NAN" or "INF" is no JSON number, so a value like that is presented as a
      // string.
      if (!text.empty() && (text[0] == '+' || text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return jt_number;
      return jt_string;
    }
    case rtti_boolean: {
      auto* boolean = InterfaceCast<IOCLBoolean>(Finstance.get());
      // JSON has only true and false, so an unknown boolean is presented as a string and keeps its
      // third state.
      if (!boolean || boolean->asOCLBoolean() == rtti_unknown) return jt_string;
      return jt_boolean;
    }
    default:
      return jt_null;
  }
}

int TJSONLazyCursor::GetCount() {
  if (FhasTypeEnvelope) return 1;
  if (IsCollection()) {
    auto* collection = InterfaceCast<IRTTICollectionInstance>(Finstance.get());
    return collection ? collection->GetCount() : 0;
  }
  // Nil properties are counted as well. GetV answers null for them, so a caller that loops over
  // the count must skip nulls.
  return Finstance->GetPropertyCount();
}

std::string TJSONLazyCursor::GetName(int index) {
  // Gives a name such as "#type:Act", the form ReadTypeAnnotation takes apart when the data is
  // read back.
  if (FhasTypeEnvelope) return std::string(kTypeEnvelopePrefix) + ClassNameOrEmpty(Finstance->GetInstanceType());
  if (IsCollection()) return std::string();
  return Finstance->GetPropertyName(index);
}

TRef<IJSONCursor> TJSONLazyCursor::ValueCursor(const TRef<IRTTIClassInstance>& value, bool explicitType) {
  if (!value) return nullptr;
  // A value still backed by JSON is passed on as its source, without being loaded. That is
  // possible only without an envelope, because the bare source cursor would not carry the class
  // name the reader needs.
  if (!explicitType)
    if (TRef<IJSONCursor> source = LazySource(value)) return source;
  return TRef<IJSONCursor>(MakeRef<TJSONLazyCursor>(value, explicitType).get());
}

TRef<IJSONCursor> TJSONLazyCursor::GetV(int index) {
  if (FhasTypeEnvelope) {
    if (index != 0) return nullptr;
    // The inner cursor must be made without the envelope; otherwise each level would wrap the same
    // instance again without end.
    return TRef<IJSONCursor>(MakeRef<TJSONLazyCursor>(Finstance, false).get());
  }
  TRef<IRTTIClass> type = Finstance->GetInstanceType();
  if (IsCollection()) {
    auto* collection = InterfaceCast<IRTTICollectionInstance>(Finstance.get());
    if (!collection || index < 0 || index >= collection->GetCount()) return nullptr;
    TRef<IRTTIClassInstance> element = collection->GetElements(index);
    if (!element) return nullptr;
    // An element of exactly the declared class is written bare, as the reader takes that class
    // from the sequence. A descendant "Observation" in a Sequence(Act) is wrapped as
    // {"#type:Observation": ...}, or it would be read back as an Act. The type is not null here,
    // since IsCollection has tested it.
    return ValueCursor(element, !SameClass(element->GetInstanceType(), type->GetElementType()));
  }
  if (index < 0 || index >= Finstance->GetPropertyCount()) return nullptr;
  TRef<IRTTIClassInstance> value = Finstance->GetPropertyValue(index);
  if (!value) return nullptr;
  const bool tuple = type && type->GetIsTuple();
  TRef<IRTTIClass> valueType = value->GetInstanceType();
  // Members of a tuple are always wrapped. For other classes a value whose class has no
  // properties, such as a string, stays bare, and the property's declared type tells the reader
  // what to make. A value with properties is wrapped if its class is not the declared one.
  bool explicitType = tuple;
  if (valueType && valueType->GetPropertyCount() > 0) {
    TRef<IRTTIProperty> prop = type ? type->GetProperties(index) : nullptr;
    explicitType = tuple || !prop || !SameClass(valueType, prop->GetPropertyType());
  }
  return ValueCursor(value, explicitType);
}

TRef<IJSONCursor> TJSONLazyCursor::GetbyName(const std::string& name) {
  TRef<IRTTIClass> type = Finstance->GetInstanceType();
  if (FhasTypeEnvelope) {
    if (name != std::string(kTypeEnvelopePrefix.substr(1)) + ClassNameOrEmpty(type)) return nullptr;
    return TRef<IJSONCursor>(MakeRef<TJSONLazyCursor>(Finstance, false).get());
  }
  // Elements of a collection have no names, so there is nothing to find.
  if (IsCollection()) return nullptr;
  TRef<IRTTIClassInstance> value = Finstance->GetPropertyByName(name);
  if (!value) return nullptr;
  TRef<IRTTIProperty> prop = type ? type->GetPropertyByName(name) : nullptr;
  const bool explicitType =
      (type && type->GetIsTuple()) || !prop || !SameClass(value->GetInstanceType(), prop->GetPropertyType());
  return ValueCursor(value, explicitType);
}

bool TJSONLazyCursor::GetasBoolean() {
  auto* boolean = InterfaceCast<IOCLBoolean>(Finstance.get());
  if (!boolean) throw EebRTTIException(kLazyCursorNotBoolean, {ClassNameOrEmpty(Finstance->GetInstanceType())});
  return boolean->GetasBoolean();
}

double TJSONLazyCursor::GetasNumber() {
  // Integers pass this cast too, since TOCLInteger also implements IOCLReal.
  auto* number = InterfaceCast<IOCLReal>(Finstance.get());
  if (!number) throw EebRTTIException(kLazyCursorNotNumber, {ClassNameOrEmpty(Finstance->GetInstanceType())});
  return number->GetasExtended();
}

// Like the boolean and number getters, this ignores the envelope and answers for the instance
// itself.
std::string TJSONLazyCursor::GetasString() { return Finstance->GetasString(); }

TRef<IJSONValue> TJSONLazyCursor::GetasJSON() {
  // Makes a counted reference to this object, as Iterator does, so the cursor must already be held
  // by a TRef when either is called.
  TRef<IJSONText> text = TJSONText::CreateFromCursor(TRef<IJSONCursor>(this));
  return text ? text->GetRoot() : nullptr;
}

// GetB, GetN and GetS answer false, 0 and "" for a member that is absent or nil. A member that is
// present is converted by its own cursor, which may raise if the kind does not fit.
bool TJSONLazyCursor::GetB(const std::string& name) {
  TRef<IJSONCursor> member = GetbyName(name);
  return member ? member->GetasBoolean() : false;
}

double TJSONLazyCursor::GetN(const std::string& name) {
  TRef<IJSONCursor> member = GetbyName(name);
  return member ? member->GetasNumber() : 0;
}

std::string TJSONLazyCursor::GetS(const std::string& name) {
  TRef<IJSONCursor> member = GetbyName(name);
  return member ? member->GetasString() : std::string();
}

TRef<IJSONCursorIterator> TJSONLazyCursor::Iterator() {
  return TRef<IJSONCursorIterator>(MakeRef<TJSONCursorIterator>(TRef<IJSONCursor>(this)).get());
}

void TJSONLazyCursor::WriteToText(TStream& stream) {
  std::string text;
  // The text is complete before the stream is touched, so a raise for too deep nesting writes
  // nothing.
  AppendCursorText(*this, text, 0);
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// Path queries are not answered over instances. A TJSONLazyLoader placed on such a cursor
// therefore gets null from LoadPath, LoadPathIndexed and LoadPathText.
TRef<IJSONCursor> TJSONLazyCursor::Query(const std::vector<std::string>&, bool) { return nullptr; }

TRef<IJSONCursor> TJSONLazyCursor::QueryWhere(const std::vector<std::string>&, const std::vector<std::string>&,
                                              const std::string&) {
  return nullptr;
}

}  // namespace halyard

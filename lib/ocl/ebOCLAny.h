// TOCLAny: the base of every value of the rule language. Its class, creation by class through the
// registry, property access by property, name, index and path, the errors an undefined value
// carries, the text and literal forms, and lazy loading.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <concepts>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ocl/IOCLAnyGen.h"
#include "ocl/OCLIntf.h"
#include "rtti/forms/RttiAdapters.h"
#include "rtti/native/NativeInterface.h"
#include "rtti/values/RTTIInstanceBase.h"

namespace halyard {

class TOCLAny;

// The implementing class of a value class: makes its instances for a GELLO class. Only factories
// of this kind count as implementations of the registry's classes.
class TOCLFactory final : public TRTTIInstanceFactory {
 public:
  using TMake = TRef<TOCLAny> (*)();
  using TMakeNull = TRef<IRTTIClassInstance> (*)(const TRef<IRTTIClass>& aClass);
  TOCLFactory(std::string name, TMake make, const TNativeInterfaceDesc* description,
              TMakeNull makeNull = nullptr)
      : FName(std::move(name)), FMake(make), FMakeNull(makeNull), FDescription(description) {}
  std::string_view Name() const override { return FName; }
  // Algorithms of creation by class: the new object must answer the class's interface.
  TRef<IRTTIClassInstance> CreateFromClass(const TRef<IRTTIClass>& aClass) const override;
  TRef<IRTTIClassInstance> CreateFromClassNull(const TRef<IRTTIClass>& aClass) const override;
  const TNativeInterfaceDesc* Description() const override { return FDescription; }
  // A plain new instance, without a class check.
  TRef<TOCLAny> Make() const { return FMake(); }

 private:
  std::string FName;
  TMake FMake;
  TMakeNull FMakeNull;
  const TNativeInterfaceDesc* FDescription;
};

// The factory of value class T (which has a default constructor), named `name`.
template <class T>
const TOCLFactory& OCLFactoryOf(const char* name, const TNativeInterfaceDesc* description) {
  static const TOCLFactory factory(
      name, []() -> TRef<TOCLAny> { return TRef<TOCLAny>(MakeRef<T>()); }, description);
  return factory;
}

class TOCLAny : public TRTTIClassInstanceBase,
                public virtual IOCLAny,
                public virtual IGetterThunk,
                public virtual IXMLAdapter {
 public:
  TOCLAny() = default;
  ~TOCLAny() override;

  // Values a run makes nest without bound (a collection of collections an iterate wraps at
  // every element, a tuple of tuples): each is freed in turn, never inside its holder's
  // destructor.
  std::int32_t _Release() override { return ReleaseFreeingInTurn(); }

  // The implementing class of "System::Any".
  static const TOCLFactory& Factory();
  // A new instance of `aClass`: the registry's implementing class, else the class's own, else
  // the one registered for its class kind. Raises EOCLException for no class, an undefined kind
  // and a class kind without implementation.
  static TRef<IRTTIClassInstance> CreateFromClass(const TRef<IRTTIClass>& aClass);
  // A new, empty instance of the value's class (an assertion failure for a value without class
  // or implementation).
  static TRef<IOCLAny> Clone(const TRef<IOCLAny>& instance);
  // `value`, or a new null value when it is empty.
  static TRef<IRTTIClassInstance> NullCheck(const TRef<IRTTIClassInstance>& value);
  // A new undefined TOCLAny carrying `message`.
  static TRef<TOCLAny> CreateNull(const std::string& message);

  // Attaches `message` as the newest error: the value is undefined from now on.
  void AddException(const std::string& message);
  // The same for a failure of the run (TInternalOCLException): an operation could not compute
  // the value, and what depends on it has no answer either (OCLValueFailed).
  void AddFailure(const std::string& message);
  // Replaces the carried errors with one carrying `message`.
  void SetException(const std::string& message);
  // Lazily loaded values: loads the value once, under its monitor, and detaches the loader.
  void EnsureLoaded();
  // False while a loader still has to fill the value; generated accessors call EnsureLoaded
  // first when it is false.
  bool Loaded() const { return !FLazyPending.load(std::memory_order_acquire); }

  // Property access.
  TRef<IInterface> GetProperty(const TRef<IRTTIProperty>& prop) override;
  void SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) override;
  int GetPropertyCount() override;
  std::string GetPropertyName(int index) override;
  TRef<IRTTIClassInstance> GetPropertyValue(int index) override;
  TRef<IRTTIClassInstance> GetPropertyByName(const std::string& name) override;
  void SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) override;
  void SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) override;
  TRef<IOCLAny> GetProperties(int index);
  void SetProperties(int index, const TRef<IOCLAny>& value);
  TRef<IInterface> GetValue(int index) override;
  TRef<IRTTIClassInstance> CreateProperty(const std::string& name) override;
  TRef<IRTTIClassInstance> ClassFactory(const std::string& className) override;

  // Paths: "patient.observations[2].value".
  TRef<IRTTIClassInstance> Lookup(const std::string& path) override;
  void LookupStore(const std::string& path, const TRef<IRTTIClassInstance>& newInstance) override;
  TRef<IRTTIClassInstance> GetLookupNilCheck(const std::string& path) override;
  void SetLookupNilCheck(const std::string& path, const TRef<IRTTIClassInstance>& value) override;

  // Text forms.
  std::string GetasString() override;
  std::string GetasLiteral() override;
  std::string impliedLiteral(const TRef<IRTTIClass>& explicitType) override;
  void DebugOutput(TStringList& sl) override;
  void SetasString(const std::string& value) override;
  void SetasLiteral(const std::string& value) override;
  std::string Display() override { return GetasString(); }

  // JSON forms (ebOCLJSON.cpp): compact, full and implied; filling from JSON or a cursor.
  TRef<IJSONValue> GetasCompactJSON() override;
  TRef<IJSONObject> GetasJSON() override;
  TRef<IJSONValue> impliedJSON(bool explicitType) override;
  void SetasCompactJSON(const TRef<IJSONValue>& value) override;
  void SetasJSON(const TRef<IJSONObject>& value) override;
  void SetasJSONCursor(const TRef<IJSONCursor>& value) override;

  // XML forms (ebRTTIXML_IO.cpp): the instance as one element; the writer is closed afterwards.
  void WriteToXML(const TRef<IXMLTextWriter>& writer, bool rootAsProperty,
                  const std::string& elementName, bool canonical) override;
  std::string asXML(const std::string& elementName) override;
  // The instance as one of the class of the same name in `candidatePackage` (ebOCLXMLAdapter.cpp);
  // what does not convert is reported to `errorMessages` and the log.
  TRef<IRTTIClassInstance> ConvertClass(const TRef<IRTTIPackage>& candidatePackage,
                                        TStringList* errorMessages) override;
  // The light XML node form (ebOCLXMLAdapter.cpp): simple values of exactly their property's
  // type as attributes, everything else as child elements named after the property, with
  // "xsi:type" where the value's class differs from the declared one. A value without
  // properties holds its text form as the element's text. A back reference is written as an
  // empty element with "xsi:nil" "true".
  void ReadXML(TXMLNode* node, const TRef<IRTTIGlobals>& globals) override;
  void WriteXML(TXMLNode* node) override;
  // The class that `node` holds for a property of `formalType`: the descendant its "xsi:type"
  // names, else `formalType`. Raises EOCLException for a name that is no descendant.
  static TRef<IRTTIClass> GetXMLType(const TRef<IRTTIClass>& formalType, TXMLNode* node);

  // Type and state.
  TObject* GetasObject() override { return this; }
  void SetInstanceType(const TRef<IRTTIClass>& value) override;
  void Accept(const TRef<IRTTIVisitor>& visitor) override;
  void AddOrdering(const TRef<IRTTIClassInstance>& aInstance,
                   const TRef<IRTTIProperty>& aProperty) override;
  std::vector<TRef<IInterface>> GetOrdering() override;
  std::vector<TRef<IInterface>> GetOrderingProps() override;
  std::string GetXML_id() override { return std::string(); }
  TRef<IRTTILazyLoader> GetLazyLoader() override;
  void SetLazyLoader(const TRef<IRTTILazyLoader>& value) override;
  void LazyLoadFlushCache() override;

  TRef<IRTTIClassInstance> allInstances() override;
  std::string GetExceptionMessage() override;
  const TInternalOCLException* GetExceptions() override { return FExceptions.get(); }
  TRef<IOCLString> oclTypeName() override;
  bool isEqual(const TRef<IOCLAny>& other) override;
  bool unDefined() override { return FExceptions != nullptr; }
  // unDefined as this class answers it, without the virtual call, for a caller that knows the
  // value's class does not answer it another way.
  bool OwnUndefined() const { return FExceptions != nullptr; }
  virtual bool IsDefined() { return !unDefined(); }
  bool _LessThan(const TRef<IOCLAny>& other) override;
  TRef<IOCLT> oclAsType(const TRef<IOCLT>& t) override;
  TRef<IOCLT> oclIfUndefined(const TRef<IOCLAny>& value) override;
  TRef<IOCLBoolean> oclIsDefined() override;
  TRef<IOCLBoolean> oclIsInState(const TRef<IOCLString>& statename) override;
  TRef<IOCLBoolean> oclIsKindOf(const TRef<IOCLT>& baseType) override;
  TRef<IOCLT> oclType() override;
  std::string oclClassName() override;
  bool WasModified() override { return false; }
  TRef<IOCLBoolean> _EQ_(const TRef<IOCLAny>& o) override;
  TRef<IOCLBoolean> _NE_(const TRef<IOCLAny>& o) override;
  // The class a type value holds; raises for every other value.
  virtual TRef<IRTTIClass> GetOCLClassType();

  // A getter of a generated class that only returns the field it reads, as a function of the
  // object: the value it returns, lent (the object holds it while the field keeps it).
  using TFieldLender = IOCLAny* (*)(TOCLAny& object);
  // The lender of `prop` for this object's class, where GetProperty(prop) reads it through such
  // a getter: a native property of a class whose instances are exactly this class and none
  // below it, not extended, not read through another slot table. Null otherwise. The answer
  // holds for every object of the same class that is not extended, has no other slot table and
  // has no load pending (LendsAsItsClass).
  TFieldLender FieldLenderFor(IRTTIProperty& prop);
  // Whether a lender FieldLenderFor gave for an object of this class reads this one as it
  // would read it through GetProperty.
  bool LendsAsItsClass() const { return Loaded() && !Extended() && !NativeSlotTable(); }
  // Whether every object of this class exactly that is not extended has one GELLO class, its
  // class's own (a generated class): a check of that class made for one holds for the others.
  virtual bool ClassFixedWhileUnextended() const { return false; }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
  // The lender of getter `getter` of the native interface `desc`, for a generated class that
  // reads that getter's field without more (OCLFieldLender): null unless it is this class's own
  // interface and the object is of that class exactly.
  virtual TFieldLender FieldLender(const TNativeInterfaceDesc& desc, int getter);
  // The lender of slot `getter` of a class's table for an object of class Leaf below this one,
  // where a generated class between lends it: none here (a generated class answers for its
  // own fields and asks its parent for the rest).
  template <class Leaf>
  static TFieldLender LenderOf(int /*getter*/) {
    return nullptr;
  }
  // The GELLO class's name, "" without class.
  std::string ClassName();
  // This object as a class-model instance reference.
  TRef<IRTTIClassInstance> Self() { return TRef<IRTTIClassInstance>(this); }
  // Attaches or detaches the loader; with `exchangeTable` calls through the model interface go
  // through the class's lazy table while it is attached.
  void AttachLoader(const TRef<IRTTILazyLoader>& value, bool exchangeTable);

 private:
  // What few values ever use, kept apart so that every value is smaller: a patient's history
  // holds hundreds of thousands of them, and a loop over it reads more of them per cache line.
  struct TSeldomState {
    TRef<IRTTILazyLoader> LazyLoader;
    std::recursive_mutex Monitor;
    std::vector<TRef<IInterface>> Ordering;
    std::vector<TRef<IInterface>> OrderingProps;
  };
  // The state, made on first use (by any thread: one of two made at once is kept).
  TSeldomState& Seldom();
  // The state when it was made, else null.
  TSeldomState* SeldomIfMade() const { return FSeldom.load(std::memory_order_acquire); }

  // Owned; set once.
  std::atomic<TSeldomState*> FSeldom{nullptr};
  // True while a loader is attached; the state is made before it is set.
  std::atomic<bool> FLazyPending{false};
  // Last, beside the value a derived class keeps (a String's text, a Real's number): a loop
  // that tests a value's definedness and then reads it touches one part of the object, not two.
  std::unique_ptr<TInternalOCLException> FExceptions;
};

// Class kinds without a registered implementing class are created by the class registered for
// their kind here (tuples, collections and the null value register theirs; strings, numbers and
// Booleans are registered by the registry).
void RegisterOCLKindFactory(TRTTIClassKind kind, const TRTTIInstanceFactory* factory);
const TRTTIInstanceFactory* OCLKindFactory(TRTTIClassKind kind);

// The instances whose text forms are being written on this thread: a back reference prints
// "null" instead of looping.
class TOCLVisitGuard {
 public:
  explicit TOCLVisitGuard(const void* instance) : FInstance(instance) {
    FEntered = Visiting().insert(instance).second;
  }
  ~TOCLVisitGuard() {
    if (FEntered) Visiting().erase(FInstance);
  }
  TOCLVisitGuard(const TOCLVisitGuard&) = delete;
  TOCLVisitGuard& operator=(const TOCLVisitGuard&) = delete;
  bool Cycle() const { return !FEntered; }

 private:
  static std::unordered_set<const void*>& Visiting();
  const void* FInstance;
  bool FEntered;
};

// The object behind a value reference when it is a TOCLAny, else null.
TOCLAny* AsOCLAny(IInterface* value);

}  // namespace halyard

namespace halyard {

class IOCLInteger;
class IOCLReal;
class IOCLString;

// New values for results.
TRef<IOCLString> OCLNewString(std::string text);
TRef<IOCLInteger> OCLNewInteger(std::int64_t value);
TRef<IOCLReal> OCLNewReal(double value, int decimals = -1);

// `value` as an object of exactly class T (no class below it), else null: the complete object
// behind the value, found without a virtual call.
template <class T>
T* OCLExactly(IOCLAny* value) {
  if (!value || !SameClass(typeid(*value), typeid(T))) return nullptr;
  return static_cast<T*>(dynamic_cast<void*>(value));
}

// The lender of field `Member` of class Self (TOCLAny::FieldLender) where the field holds a
// GELLO value; null for a field of anything else.
template <class Self, auto Member>
TOCLAny::TFieldLender OCLFieldLender() {
  using TField = std::remove_cvref_t<decltype(std::declval<Self&>().*Member)>;
  if constexpr (requires(TField& field) { { field.get() } -> std::convertible_to<IOCLAny*>; }) {
    return [](TOCLAny& object) -> IOCLAny* { return (static_cast<Self&>(object).*Member).get(); };
  } else {
    return nullptr;
  }
}

inline constexpr const char* kOCLIncompatibleSort = "Data types are incompatible for sorting.";

}  // namespace halyard

// The instance base: its type through the extension record, the operations with a body, and
// the abstract ones, which raise.
#include "rtti/values/RTTIInstanceBase.h"

#include <array>
#include <atomic>
#include <mutex>

#include "core/Exception.h"
#include "rtti/RttiExceptions.h"

namespace halyard {

namespace {

// The classes whose instances were ever given an extension record. Few classes are (the native
// classes that model classes extend, and those that take lazy loaders), so a short list read
// without a lock answers; past its length every class counts as extended.
class TExtendedClasses {
 public:
  // Lock-free test that may run beside Add. Reading FCount with acquire pairs with the release
  // store in Add, so each slot below the count already holds its pointer and can be read relaxed.
  bool Contains(const std::type_info& type) const {
    if (FOverflow.load(std::memory_order_acquire)) return true;
    const int count = FCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
      // Compares the type_info objects, not their addresses, since one type may have more than one
      // such object when shared libraries are in play.
      if (*FClasses[static_cast<std::size_t>(i)].load(std::memory_order_relaxed) == type) return true;
    }
    return false;
  }

  // Adds a class once. The first test avoids the lock for known classes; the second, under the
  // lock, catches a class that another thread added in between.
  void Add(const std::type_info& type) {
    if (Contains(type)) return;
    std::lock_guard<std::mutex> lock(FMutex);
    if (Contains(type)) return;
    const int count = FCount.load(std::memory_order_relaxed);
    // With 32 slots, the 33rd distinct class finds the list full and sets the overflow flag. From
    // then on Contains answers true for every type, and Add returns at its first test.
    if (count == static_cast<int>(FClasses.size())) {
      FOverflow.store(true, std::memory_order_release);
    } else {
      // The slot is written before the count that makes it visible; in the other order a reader
      // could dereference a null pointer.
      FClasses[static_cast<std::size_t>(count)].store(&type, std::memory_order_relaxed);
      FCount.store(count + 1, std::memory_order_release);
    }
    // Raised after the list has changed, so a reader that sees the new number also sees the change
    // behind it. Adding a known class leaves the number alone.
    FGeneration.fetch_add(1, std::memory_order_release);
  }

  int Generation() const { return FGeneration.load(std::memory_order_acquire); }

 private:
  // Holds plain pointers: type_info objects live until the program ends, so nothing here is owned
  // or freed.
  std::array<std::atomic<const std::type_info*>, 32> FClasses{};
  std::atomic<int> FCount{0};
  std::atomic<bool> FOverflow{false};
  std::atomic<int> FGeneration{0};
  std::mutex FMutex;
};

TExtendedClasses& ExtendedClasses() {
  // Built on first call, which C++ makes thread-safe, so it is ready even for calls made during
  // static initialization.
  static TExtendedClasses classes;
  return classes;
}

// The classes extended or marked (InstancesOfClassMarked).
TExtendedClasses& MarkedClasses() {
  // A separate list with its own generation: marking a class does not make it count as extended,
  // while Extension() enters a class in both.
  static TExtendedClasses classes;
  return classes;
}

}  // namespace

bool InstancesOfClassExtended(const std::type_info& type) { return ExtendedClasses().Contains(type); }

// Lets a caller keep an answer of InstancesOfClassExtended and ask again when the number changes.
// Only a false answer can go stale, since classes are not removed from the list.
int ExtendedClassesGeneration() { return ExtendedClasses().Generation(); }

bool InstancesOfClassMarked(const std::type_info& type) { return MarkedClasses().Contains(type); }

void MarkInstanceOfClass(const std::type_info& type) { MarkedClasses().Add(type); }

int MarkedClassesGeneration() { return MarkedClasses().Generation(); }

TRef<IRTTIClassInstance> TRTTIFunctionFactory::CreateFromClass(const TRef<IRTTIClass>& aClass) const {
  // Without a creation function the result is null, so the caller must test it.
  return FCreate ? FCreate(aClass) : nullptr;
}

TRef<IRTTIClassInstance> TRTTIFunctionFactory::CreateFromClassNull(
    const TRef<IRTTIClass>& aClass) const {
  return FCreateNull ? FCreateNull(aClass) : nullptr;
}

TRTTIClassInstanceBase::~TRTTIClassInstanceBase() {
  if (!FExtension) return;
  // The instance may hold its class's last reference, and the class owns what extended the
  // native object: the fields go first, the class last.
  TRef<IRTTIClass> modelClass = std::move(FExtension->ModelClass);
  // modelClass, declared before this line, still holds the class while the fields are released;
  // its own count goes at the end of the destructor.
  FExtension.reset();
}

TRef<IRTTIClass> TRTTIClassInstanceBase::GetInstanceType() {
  // Both tests are needed: a record made just for a slot table has no model class, and such an
  // instance still reports its native type.
  if (FExtension && FExtension->ModelClass) return FExtension->ModelClass;
  return DoGetInstanceType();
}

// The default for a class that names no native type; callers of GetInstanceType can therefore get
// null.
TRef<IRTTIClass> TRTTIClassInstanceBase::DoGetInstanceType() { return nullptr; }

TRTTIThunk_Getter TRTTIClassInstanceBase::GetInstanceGetter() {
  TRTTIThunk_Getter getter;
  // A bare pointer that adds no count, so the getter must not be used after the instance is gone.
  // It is stored as a TRTTIClassInstanceBase pointer because the lambda casts the untyped pointer
  // back to exactly that type.
  getter.Data = this;
  getter.Code = [](void* data) -> TRef<IRTTIClassInstance> {
    return TRef<IRTTIClassInstance>(static_cast<TRTTIClassInstanceBase*>(data));
  };
  return getter;
}

void TRTTIClassInstanceBase::ReadSerializer(const TRef<IRTTISerializer>& serializer) {
  serializer->SerializeReference(TRef<IInterface>(static_cast<IRTTIClassInstance*>(this)));
}

void TRTTIClassInstanceBase::WriteSerializer(const TRef<IRTTISerializer>& serializer) {
  serializer->SerializeInstance(TRef<IRTTIClassInstance>(this));
}

// Gives the record, making it on first use. Extend and SetNativeSlotTable come through here, which
// enters the class in both lists before any extension data exists.
TRTTIClassInstanceBase::TExtension& TRTTIClassInstanceBase::Extension() {
  if (!FExtension) {
    // Recorded before the record exists, so a reader that finds the class unrecorded finds no
    // record either. Every record is made on a constructed instance, so this is its own class.
    ExtendedClasses().Add(typeid(*this));
    MarkedClasses().Add(typeid(*this));
    FExtension = std::make_unique<TExtension>();
  }
  return *FExtension;
}

void TRTTIClassInstanceBase::Extend(const TRef<IRTTIClass>& modelClass, int fieldCount) {
  // Such a class takes the model class through SetInstanceType and gets no record or extension
  // fields from this call.
  if (KeepsItsProperties()) {
    SetInstanceType(modelClass);
    return;
  }
  TExtension& extension = Extension();
  extension.ModelClass = modelClass;
  // Fields are added but not taken away, and existing values stay. With 3 fields, a request for 5
  // adds two null ones, and a request for 2 leaves all 3.
  if (fieldCount > static_cast<int>(extension.Fields.size())) {
    extension.Fields.resize(static_cast<std::size_t>(fieldCount));
  }
}

int TRTTIClassInstanceBase::ExtensionFieldCount() const {
  return FExtension ? static_cast<int>(FExtension->Fields.size()) : 0;
}

TRef<IInterface>* TRTTIClassInstanceBase::ExtensionField(int number) {
  // Numbers count from 1: with 3 fields, 1 gives index 0 and 3 gives index 2, while 0 and 4 give
  // null. Without a record the count is 0, so FExtension is not touched below.
  if (number < 1 || number > ExtensionFieldCount()) return nullptr;
  // Points into the vector, so a later Extend that adds fields can make the pointer invalid; do
  // not keep it.
  return &FExtension->Fields[static_cast<std::size_t>(number - 1)];
}

void TRTTIClassInstanceBase::ClearExtensionFields() {
  if (!FExtension) return;
  // Releases the values but keeps the number of fields, the model class and the slot table, so
  // field numbers stay valid.
  for (TRef<IInterface>& field : FExtension->Fields) field = nullptr;
}

void TRTTIClassInstanceBase::SetNativeSlotTable(const TNativeSlotTable* table) {
  // Clearing the table on an instance without a record does nothing; making a record for it would
  // enter the class in the lists for no gain.
  if (table || FExtension) Extension().SlotTable = table;
}

const TNativeSlotTable* TRTTIClassInstanceBase::NativeSlotTable() const {
  return FExtension ? FExtension->SlotTable : nullptr;
}

void TRTTIClassInstanceBase::Abstract(std::string_view operation) {
  // typeid on the object gives its run-time class, so the message names the derived class that
  // lacks the operation. The throw is also why the value-returning operations below need no return
  // statement.
  throw EebRTTIException("abstract operation %s of %s", {operation, ClassNameOf(typeid(*this))});
}

// clang-format off
void TRTTIClassInstanceBase::Accept(const TRef<IRTTIVisitor>&) { Abstract("Accept"); }
// These bodies let a derived class override just the operations it supports; a call to another one
// compiles and raises when it runs.
void TRTTIClassInstanceBase::AddOrdering(const TRef<IRTTIClassInstance>&, const TRef<IRTTIProperty>&) { Abstract("AddOrdering"); }
TRef<IRTTIClassInstance> TRTTIClassInstanceBase::CreateProperty(const std::string&) { Abstract("CreateProperty"); }
TRef<IRTTIClassInstance> TRTTIClassInstanceBase::ClassFactory(const std::string&) { Abstract("ClassFactory"); }
TRef<IJSONValue> TRTTIClassInstanceBase::GetasCompactJSON() { Abstract("GetasCompactJSON"); }
TRef<IJSONObject> TRTTIClassInstanceBase::GetasJSON() { Abstract("GetasJSON"); }
TObject* TRTTIClassInstanceBase::GetasObject() { Abstract("GetasObject"); }
std::string TRTTIClassInstanceBase::GetasString() { Abstract("GetasString"); }
std::string TRTTIClassInstanceBase::GetasLiteral() { Abstract("GetasLiteral"); }
std::string TRTTIClassInstanceBase::asXML(const std::string&) { Abstract("asXML"); }
TRef<IRTTIClassInstance> TRTTIClassInstanceBase::ConvertClass(const TRef<IRTTIPackage>&, TStringList*) { Abstract("ConvertClass"); }
void TRTTIClassInstanceBase::DebugOutput(TStringList&) { Abstract("DebugOutput"); }
TRef<IRTTILazyLoader> TRTTIClassInstanceBase::GetLazyLoader() { Abstract("GetLazyLoader"); }
TRef<IRTTIClassInstance> TRTTIClassInstanceBase::Lookup(const std::string&) { Abstract("Lookup"); }
TRef<IRTTIClassInstance> TRTTIClassInstanceBase::GetPropertyByName(const std::string&) { Abstract("GetPropertyByName"); }
int TRTTIClassInstanceBase::GetPropertyCount() { Abstract("GetPropertyCount"); }
std::string TRTTIClassInstanceBase::GetPropertyName(int) { Abstract("GetPropertyName"); }
TRef<IRTTIClassInstance> TRTTIClassInstanceBase::GetPropertyValue(int) { Abstract("GetPropertyValue"); }
TRef<IRTTIClassInstance> TRTTIClassInstanceBase::GetLookupNilCheck(const std::string&) { Abstract("GetLookupNilCheck"); }
std::vector<TRef<IInterface>> TRTTIClassInstanceBase::GetOrdering() { Abstract("GetOrdering"); }
std::vector<TRef<IInterface>> TRTTIClassInstanceBase::GetOrderingProps() { Abstract("GetOrderingProps"); }
TRef<IInterface> TRTTIClassInstanceBase::GetProperty(const TRef<IRTTIProperty>&) { Abstract("GetProperty"); }
std::string TRTTIClassInstanceBase::GetXML_id() { Abstract("GetXML_id"); }
TRef<IJSONValue> TRTTIClassInstanceBase::impliedJSON(bool) { Abstract("impliedJSON"); }
std::string TRTTIClassInstanceBase::impliedLiteral(const TRef<IRTTIClass>&) { Abstract("impliedLiteral"); }
void TRTTIClassInstanceBase::LazyLoadFlushCache() { Abstract("LazyLoadFlushCache"); }
void TRTTIClassInstanceBase::LookupStore(const std::string&, const TRef<IRTTIClassInstance>&) { Abstract("LookupStore"); }
void TRTTIClassInstanceBase::SetasCompactJSON(const TRef<IJSONValue>&) { Abstract("SetasCompactJSON"); }
void TRTTIClassInstanceBase::SetasJSON(const TRef<IJSONObject>&) { Abstract("SetasJSON"); }
void TRTTIClassInstanceBase::SetasString(const std::string&) { Abstract("SetasString"); }
void TRTTIClassInstanceBase::SetasLiteral(const std::string&) { Abstract("SetasLiteral"); }
// Extend calls this when KeepsItsProperties() is true, so a class that answers true must override
// it or Extend raises.
void TRTTIClassInstanceBase::SetInstanceType(const TRef<IRTTIClass>&) { Abstract("SetInstanceType"); }
void TRTTIClassInstanceBase::SetLookupNilCheck(const std::string&, const TRef<IRTTIClassInstance>&) { Abstract("SetLookupNilCheck"); }
void TRTTIClassInstanceBase::SetProperty(const TRef<IRTTIProperty>&, const TRef<IInterface>&) { Abstract("SetProperty"); }
void TRTTIClassInstanceBase::SetPropertyByName(const std::string&, const TRef<IRTTIClassInstance>&) { Abstract("SetPropertyByName"); }
void TRTTIClassInstanceBase::SetPropertyValue(int, const TRef<IRTTIClassInstance>&) { Abstract("SetPropertyValue"); }
void TRTTIClassInstanceBase::SetasJSONCursor(const TRef<IJSONCursor>&) { Abstract("SetasJSONCursor"); }
void TRTTIClassInstanceBase::SetLazyLoader(const TRef<IRTTILazyLoader>&) { Abstract("SetLazyLoader"); }
void TRTTIClassInstanceBase::WriteToXML(const TRef<IXMLTextWriter>&, bool, const std::string&, bool) { Abstract("WriteToXML"); }
// clang-format on

void* InterfaceToObject(IInterface* reference) {
  // A dynamic_cast to void* gives the address of the complete object. Two different interface
  // pointers to one object therefore give the same result, which makes it usable as an identity.
  return reference ? dynamic_cast<void*>(reference) : nullptr;
}

int InstanceSlotCount(IInterface* instance) {
  auto* base = dynamic_cast<TRTTIClassInstanceBase*>(instance);
  // An interface not built on TRTTIClassInstanceBase, or a null one, fails the cast and counts as
  // having no slots.
  return base ? base->ExtensionFieldCount() : 0;
}

TRef<IInterface>* InstanceSlot(IInterface* instance, int number) {
  auto* base = dynamic_cast<TRTTIClassInstanceBase*>(instance);
  // Takes the same numbers, from 1 up to InstanceSlotCount; outside them, or for a foreign object,
  // the result is null. The slot belongs to the instance, so the caller must keep the instance
  // alive while using it.
  return base ? base->ExtensionField(number) : nullptr;
}

}  // namespace halyard

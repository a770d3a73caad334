// The base of every model instance, the factories that make instances of a model class, and
// access to the fields a model class adds to a native one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

class TNativeInterfaceDesc;
class TNativeSlotTable;

// What a model class makes its instances with: a native class's factory, or a
// TNativeClassCloner that extends one.
class TRTTIInstanceFactory {
 public:
  virtual ~TRTTIInstanceFactory() = default;
  virtual std::string_view Name() const = 0;
  // An instance of `aClass` (which may be a model class extending the native one).
  virtual TRef<IRTTIClassInstance> CreateFromClass(const TRef<IRTTIClass>& aClass) const = 0;
  // The instance that stands for an undefined value of `aClass`.
  virtual TRef<IRTTIClassInstance> CreateFromClassNull(const TRef<IRTTIClass>& aClass) const = 0;
  // The native interface the instances implement; null when none is described.
  virtual const TNativeInterfaceDesc* Description() const = 0;
};

// Whether an instance of exactly the class `type` has been given an extension record in this
// process (a model class's fields or model class, or a lazy loader's slot table); once true it
// stays true. A reader that would look at a value's record only to learn that it has none can
// ask this instead: the answer lies in memory every reader shares, where the record's pointer
// lies in each value.
bool InstancesOfClassExtended(const std::type_info& type);
// Changes whenever a class is first recorded by InstancesOfClassExtended, so an answer may be
// kept while this stays the same.
int ExtendedClassesGeneration();
// Whether an instance of exactly the class `type` has been extended (InstancesOfClassExtended)
// or marked by MarkInstanceOfClass in this process; once true it stays true. While false, every
// instance of the class reads as the class reads: a reader need not look at the instance's own
// state to learn so.
bool InstancesOfClassMarked(const std::type_info& type);
// Records that an instance of exactly the class `type` has state of its own a reader must look
// at (a lazy loader attached, a failure recorded), before that state is set.
void MarkInstanceOfClass(const std::type_info& type);
// Changes whenever a class is first recorded by InstancesOfClassMarked.
int MarkedClassesGeneration();

// A native class's factory from two functions.
class TRTTIFunctionFactory final : public TRTTIInstanceFactory {
 public:
  using TCreate = TRef<IRTTIClassInstance> (*)(const TRef<IRTTIClass>& aClass);
  TRTTIFunctionFactory(std::string name, TCreate create, TCreate createNull,
                       const TNativeInterfaceDesc* description)
      : FName(std::move(name)), FCreate(create), FCreateNull(createNull),
        FDescription(description) {}
  std::string_view Name() const override { return FName; }
  TRef<IRTTIClassInstance> CreateFromClass(const TRef<IRTTIClass>& aClass) const override;
  TRef<IRTTIClassInstance> CreateFromClassNull(const TRef<IRTTIClass>& aClass) const override;
  const TNativeInterfaceDesc* Description() const override { return FDescription; }

 private:
  std::string FName;
  TCreate FCreate;
  TCreate FCreateNull;
  const TNativeInterfaceDesc* FDescription;
};

// The base of every model instance. Operations a descendant does not override raise
// EebRTTIException "abstract operation <operation> of <class>".
//
// An instance of a model class that extends a native class is the native object with an
// extension record: the model class (counted) and the fields the model class adds. The record's
// class answers GetInstanceType; without one the descendant's DoGetInstanceType does.
class TRTTIClassInstanceBase : public TebInterfacedObject, public virtual IRTTIClassInstance {
 public:
  TRTTIClassInstanceBase() = default;
  ~TRTTIClassInstanceBase() override;

  TRef<IRTTIClass> GetInstanceType() final;
  TRTTIThunk_Getter GetInstanceGetter() override;
  void ReadSerializer(const TRef<IRTTISerializer>& serializer) override;
  void WriteSerializer(const TRef<IRTTISerializer>& serializer) override;

  // Records `modelClass` as the instance's type and grows its added fields to `fieldCount`; an
  // instance that keeps its properties itself is given the class as its own type instead.
  void Extend(const TRef<IRTTIClass>& modelClass, int fieldCount);
  bool Extended() const { return FExtension != nullptr; }
  int ExtensionFieldCount() const;
  // Added field `number` (from 1), or null outside 1 .. ExtensionFieldCount().
  TRef<IInterface>* ExtensionField(int number);
  // Releases and empties every added field.
  void ClearExtensionFields();
  // A slot table the instance is called through instead of its interface's (a lazy-loader
  // table); BindNative takes it when it is the bound interface's. Not owned.
  void SetNativeSlotTable(const TNativeSlotTable* table);
  const TNativeSlotTable* NativeSlotTable() const;

  void Accept(const TRef<IRTTIVisitor>& visitor) override;
  void AddOrdering(const TRef<IRTTIClassInstance>& aInstance,
                   const TRef<IRTTIProperty>& aProperty) override;
  TRef<IRTTIClassInstance> CreateProperty(const std::string& name) override;
  TRef<IRTTIClassInstance> ClassFactory(const std::string& className) override;
  TRef<IJSONValue> GetasCompactJSON() override;
  TRef<IJSONObject> GetasJSON() override;
  TObject* GetasObject() override;
  std::string GetasString() override;
  std::string GetasLiteral() override;
  std::string asXML(const std::string& elementName) override;
  TRef<IRTTIClassInstance> ConvertClass(const TRef<IRTTIPackage>& candidatePackage,
                                        TStringList* errorMessages) override;
  void DebugOutput(TStringList& sl) override;
  TRef<IRTTILazyLoader> GetLazyLoader() override;
  TRef<IRTTIClassInstance> Lookup(const std::string& path) override;
  TRef<IRTTIClassInstance> GetPropertyByName(const std::string& name) override;
  int GetPropertyCount() override;
  std::string GetPropertyName(int index) override;
  TRef<IRTTIClassInstance> GetPropertyValue(int index) override;
  TRef<IRTTIClassInstance> GetLookupNilCheck(const std::string& path) override;
  std::vector<TRef<IInterface>> GetOrdering() override;
  std::vector<TRef<IInterface>> GetOrderingProps() override;
  TRef<IInterface> GetProperty(const TRef<IRTTIProperty>& prop) override;
  std::string GetXML_id() override;
  TRef<IJSONValue> impliedJSON(bool explicitType) override;
  std::string impliedLiteral(const TRef<IRTTIClass>& explicitType) override;
  void LazyLoadFlushCache() override;
  void LookupStore(const std::string& path, const TRef<IRTTIClassInstance>& newInstance) override;
  void SetasCompactJSON(const TRef<IJSONValue>& value) override;
  void SetasJSON(const TRef<IJSONObject>& value) override;
  void SetasString(const std::string& value) override;
  void SetasLiteral(const std::string& value) override;
  void SetInstanceType(const TRef<IRTTIClass>& value) override;
  void SetLookupNilCheck(const std::string& path, const TRef<IRTTIClassInstance>& value) override;
  void SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) override;
  void SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) override;
  void SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) override;
  void SetasJSONCursor(const TRef<IJSONCursor>& value) override;
  void SetLazyLoader(const TRef<IRTTILazyLoader>& value) override;
  void WriteToXML(const TRef<IXMLTextWriter>& writer, bool rootAsProperty,
                  const std::string& elementName, bool canonical) override;

 protected:
  // The type of an instance without extension record; null in the base.
  virtual TRef<IRTTIClass> DoGetInstanceType();
  // True for an instance that keeps its class and every property of it itself (a tuple: its
  // class in a field, the properties as items): a model class gives it no extension record.
  virtual bool KeepsItsProperties() const { return false; }
  [[noreturn]] void Abstract(std::string_view operation);

 private:
  struct TExtension {
    TRef<IRTTIClass> ModelClass;
    std::vector<TRef<IInterface>> Fields;
    const TNativeSlotTable* SlotTable = nullptr;
  };
  TExtension& Extension();

  std::unique_ptr<TExtension> FExtension;
};

// The complete object behind an interface reference, or null for null.
void* InterfaceToObject(IInterface* reference);
// The number of fields a model class added to the instance (0 for a plain native one).
int InstanceSlotCount(IInterface* instance);
// Added field `number` of the instance (from 1, as PropertyAddress numbers them), or null.
TRef<IInterface>* InstanceSlot(IInterface* instance, int number);

}  // namespace halyard

// The interface of model classes: ancestry, element types, the flattened property list,
// conformance, and the native implementation that makes instances.
#pragma once

#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

class TNativeInterfaceDesc;
class TNativeSlotTable;
class TRTTIInstanceFactory;

// A type of the rule language: built-in, loaded from a model, or made for a tuple or collection.
class IRTTIClass : public virtual IRTTIScope {
 public:
  static constexpr TGUID kIID = GUIDLiteral("F067FA63-3340-4037-8E0E-311CA1CD6FD8");
  static constexpr std::string_view kInterfaceName = "IRTTIClass";

  virtual void AddDescendant(const TRef<IRTTIClass>& aClass) = 0;
  // Appends the class's properties, ancestors' first; a redefined property keeps the inherited
  // one's position.
  virtual void BuildPropertyList(const TRef<IRTTIElementList>& propList) = 0;
  virtual void RebuildPropertyList() = 0;
  // Null when the class has no implementation.
  virtual TRef<IRTTIClassInstance> CreateInstance() = 0;
  virtual TRef<IRTTIClassInstance> CreateInstanceFromString(const std::string& value) = 0;
  virtual TRef<IRTTIClassInstance> CreateNullInstance() = 0;
  virtual std::string DerivedNamespaceURI() = 0;
  // Releases the fields a cloned implementation added to `instance`.
  virtual void ClearInstanceFields(const TRef<IRTTIClassInstance>& instance) = 0;
  virtual TRef<IRTTIClass> FindDescendant(const std::string& className) = 0;
  virtual TRef<IRTTIClass> GetAncestor() = 0;
  virtual std::string GetXMLRTTIName() = 0;
  virtual const TNativeInterfaceDesc* GetNativeType() = 0;
  // The own element type, else the ancestor's.
  virtual TRef<IRTTIClass> GetElementType() = 0;
  virtual TRef<IRTTIElementList> GetEnums() = 0;
  // The own instance interface, else the ancestor's; null when neither has one.
  virtual const TInterfaceID* GetInstanceIntf() = 0;
  virtual TRef<IRTTIClass> GetImmediateElementType() = 0;
  virtual TRTTIClassKind GetClassKind() = 0;
  virtual TRef<IRTTIElementList> GetDescendants() = 0;
  // The own implementation, else (made on first need) one that extends the nearest implemented
  // ancestor's by composition.
  virtual const TRTTIInstanceFactory* GetInstanceImpl() = 0;
  virtual bool IsGeneric() = 0;
  // Null at or past the property count.
  virtual TRef<IRTTIProperty> GetProperties(int index) = 0;
  virtual int GetPropertyCount() = 0;
  // Whether a value of this class may stand where `candidate` is expected.
  virtual bool IsClass(const TRef<IRTTIClass>& candidate) = 0;
  virtual bool IsCollection() = 0;
  virtual bool GetIsTuple() = 0;
  virtual TRef<IRTTIMethod> GetLambdaDef() = 0;
  // The slot table of lazily loaded instances: getter slots of the properties answer
  // IGetterThunk::GetValue(property index). Null when none can be made.
  virtual const TNativeSlotTable* GetLazyLoaderVTable() = 0;
  virtual TRef<IRTTIProperty> GetPropertyByName(const std::string& name) = 0;
  // Where a value of this class keeps the part `prop` names, `index` being prop's own index:
  // that index when prop is this class's property there, else the index of this class's
  // property of prop's name (a tuple made with the same names in other places), -1 when it has
  // none. A tuple is read by the names it was made with, whatever class the read was built for.
  virtual int PlaceOfPart(IRTTIProperty& prop, int index) {
    TRef<IRTTIProperty> there = GetProperties(index);
    if (there.get() == &prop) return index;
    TRef<IRTTIProperty> named = GetPropertyByName(prop.GetName());
    return named ? named->GetPropertyIndex() : -1;
  }
  // This class or, up the chain, one of its ancestors.
  virtual bool HasAncestor(const TRef<IRTTIClass>& anAncestor) = 0;
  virtual bool IsConstraint() = 0;
  virtual bool IsLambda() = 0;
  virtual void RemoveDescendant(const TRef<IRTTIClass>& aClass) = 0;
  // The class itself is refused with a trace and no ancestor; a chain that reaches the class
  // raises EebRTTIException "Class ancestor cycle: A -> B -> A".
  virtual void SetAncestor(const TRef<IRTTIClass>& value) = 0;
  virtual void SetXMLRTTIName(const std::string& value) = 0;
  virtual void SetNativeType(const TNativeInterfaceDesc* value) = 0;
  virtual void SetElementType(const TRef<IRTTIClass>& value) = 0;
  virtual void SetEnums(const TRef<IRTTIElementList>& value) = 0;
  virtual void SetInstanceIntf(const TInterfaceID* value) = 0;
  virtual void SetClassKind(TRTTIClassKind value) = 0;
  virtual void SetInstanceImpl(const TRTTIInstanceFactory* value) = 0;
  virtual void SetIsTuple(bool value) = 0;
  virtual void SetLambdaDef(const TRef<IRTTIMethod>& value) = 0;
  virtual void WalkRefs(const TRef<IRTTIElementList>& closure) = 0;
};

// A generic type parameter (the globals' "System::T"): it conforms to anything.
class IRTTIGeneric : public virtual IRTTIClass {
 public:
  static constexpr TGUID kIID = GUIDLiteral("9289214C-FFFD-4F1D-8177-3F7CD5B39797");
  static constexpr std::string_view kInterfaceName = "IRTTIGeneric";
};

}  // namespace halyard

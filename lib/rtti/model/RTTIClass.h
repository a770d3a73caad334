// TRTTIClass: the class of the reflection model (ancestry, element types, the flattened property
// list, conformance, look-up up the chain, the implementation that makes instances), and
// TRTTIGeneric, the class of a generic type parameter.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIScope.h"
#include "rtti/native/NativeClassCloner.h"
#include "rtti/native/NativeInterface.h"

namespace halyard {

class TRTTIClass : public TRTTIScope, public virtual IRTTIClass {
 public:
  // A class that owns its members; its instance interface is IRTTIClassInstance's.
  explicit TRTTIClass(const std::string& name = std::string(),
                      const TRef<IRTTIClass>& ancestor = nullptr,
                      const TRef<IRTTIClass>& elementType = nullptr);
  ~TRTTIClass() override;

  void AddDescendant(const TRef<IRTTIClass>& aClass) override;
  void BuildPropertyList(const TRef<IRTTIElementList>& propList) override;
  void RebuildPropertyList() override;
  TRef<IRTTIClassInstance> CreateInstance() override;
  TRef<IRTTIClassInstance> CreateInstanceFromString(const std::string& value) override;
  TRef<IRTTIClassInstance> CreateNullInstance() override;
  std::string DerivedNamespaceURI() override;
  void ClearInstanceFields(const TRef<IRTTIClassInstance>& instance) override;
  TRef<IRTTIClass> FindDescendant(const std::string& className) override;
  TRef<IRTTIClass> GetAncestor() override { return FAncestor; }
  std::string GetXMLRTTIName() override { return FNativeClassName; }
  const TNativeInterfaceDesc* GetNativeType() override { return FNativeType; }
  TRef<IRTTIClass> GetElementType() override;
  TRef<IRTTIElementList> GetEnums() override { return FEnums; }
  const TInterfaceID* GetInstanceIntf() override;
  TRef<IRTTIClass> GetImmediateElementType() override { return FElementType; }
  TRTTIClassKind GetClassKind() override { return FClassKind; }
  TRef<IRTTIElementList> GetDescendants() override;
  const TRTTIInstanceFactory* GetInstanceImpl() override;
  bool IsGeneric() override { return false; }
  TRef<IRTTIProperty> GetProperties(int index) override;
  int GetPropertyCount() override;
  bool IsClass(const TRef<IRTTIClass>& candidate) override;
  bool IsCollection() override;
  bool GetIsTuple() override { return FIsTuple; }
  TRef<IRTTIMethod> GetLambdaDef() override { return FLambdaDef; }
  const TNativeSlotTable* GetLazyLoaderVTable() override;
  TRef<IRTTIProperty> GetPropertyByName(const std::string& name) override;
  int PlaceOfPart(IRTTIProperty& prop, int index) override;
  bool HasAncestor(const TRef<IRTTIClass>& anAncestor) override;
  bool IsConstraint() override;
  bool IsLambda() override { return FClassKind == rtti_lambda; }
  void RemoveDescendant(const TRef<IRTTIClass>& aClass) override;
  void SetAncestor(const TRef<IRTTIClass>& value) override;
  void SetXMLRTTIName(const std::string& value) override { FNativeClassName = value; }
  void SetNativeType(const TNativeInterfaceDesc* value) override { FNativeType = value; }
  void SetElementType(const TRef<IRTTIClass>& value) override { FElementType = value; }
  void SetEnums(const TRef<IRTTIElementList>& value) override { FEnums = value; }
  void SetInstanceIntf(const TInterfaceID* value) override { FInstanceIntf = value; }
  void SetClassKind(TRTTIClassKind value) override { FClassKind = value; }
  void SetInstanceImpl(const TRTTIInstanceFactory* value) override { FInstanceImpl = value; }
  void SetIsTuple(bool value) override { FIsTuple = value; }
  void SetLambdaDef(const TRef<IRTTIMethod>& value) override;
  void WalkRefs(const TRef<IRTTIElementList>& closure) override;

  bool AddMember(const TRef<IRTTIElement>& member) override;
  TRef<IRTTIElement> Lookup(const std::string& name, const TInterfaceID& intf) override;
  TRef<IRTTIElementList> LookupAll(const std::string& name, const TInterfaceID& intf) override;
  TRef<IRTTIScope> FindContainer(const TRef<IRTTIElement>& element) override;
  void PrepareForMultiThreading() override;
  void Clear() override;
  bool Compatible(const TRef<IRTTIClass>& aClass) override { return IsClass(aClass); }
  bool Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  void WalkClasses(const TRef<IRTTIElementList>& closure) override;
  void SerializeParts(const TRef<IRTTISerializer>& serializer) override;
  // GELLO model text, or an interface or implementation unit's declaration (RttiPrint.cpp).
  std::string Print(TOutputStyle style, bool full, int indent) override;

  // "Integer" of "Sequence(Integer)"; empty without "(" or a ")" after it.
  std::string ExtractElementName();
  // "Sequence" of "Sequence(Integer)"; the whole name without "(".
  std::string ExtractBaseName();
  // The implementation made for a model class that has none of its own.
  const TNativeClassCloner* ClonedImplementation() const { return FCloneClass.get(); }

 private:
  TRef<IRTTIElementList> PropertyList();
  void CloneClassInstanceImpl();

  TRef<IRTTIClass> FAncestor;
  std::string FNativeClassName;
  const TNativeInterfaceDesc* FNativeType = nullptr;
  TRef<IRTTIClass> FElementType;
  TRef<IRTTIElementList> FEnums;
  const TRTTIInstanceFactory* FInstanceImpl = nullptr;
  const TInterfaceID* FInstanceIntf = nullptr;
  TRTTIClassKind FClassKind = rtti_undefined;
  std::unique_ptr<TNativeClassCloner> FCloneClass;
  TRef<IRTTIElementList> FDescendants;
  bool FIsTuple = false;
  TRef<IRTTIMethod> FLambdaDef;
  std::unique_ptr<TNativeSlotTable> FLazyLoadVTable;
  TRef<TRTTIElementList> FPropertyList;
};

// `type` is `target` or a descendant, the null literal's class, a tuple class with parts of
// the same names as the tuple class `target`'s, in any places, each part of a class that
// conforms to the class of `target`'s part of its name, or a collection of the same kind as
// `target`, a collection of tuples, whose element class conforms to its element class: a tuple is read by the names it was made
// with (PlaceOfPart), whatever tuple class a read through it was built for. IsClass asks the same
// of tuples; it also lets a built-in class without members accept its ancestor's values (Real
// where Integer is asked), which the operators and collection literals must not.
bool ConformsTo(const TRef<IRTTIClass>& type, const TRef<IRTTIClass>& target);

// Whether a value whose class is `type` is read where a value of `target` is asked, when the
// rule runs: the class itself or a descendant; a tuple class, or a collection of tuples, that
// conforms to `target` as ConformsTo has it (the compiler admitted it so). Other classes, such
// as the Integer a Real is cast to, conform only as classes do.
bool InstanceConformsTo(const TRef<IRTTIClass>& type, const TRef<IRTTIClass>& target);

// How many levels of tuples within tuples ConformsTo compares part by part; tuples nested deeper
// (deeper than any the GELLO code builder builds) conform only as classes do.
inline constexpr int kTupleConformanceDepth = 256;

// Both are tuple classes with parts of the same names, in any places, and `each` holds for every
// part of `one` (in its places) with `other`'s part of its name (asked in order, until one fails).
bool TuplePartsByName(const TRef<IRTTIClass>& one, const TRef<IRTTIClass>& other,
                      const std::function<bool(const TRef<IRTTIProperty>&, const TRef<IRTTIProperty>&)>& each);

// Whether `type` is the element class of an empty collection literal (`Set{}`), which conforms
// to every element class a collection of its kind may be asked to hold.
bool IsUntypedClass(const TRef<IRTTIClass>& type);
inline constexpr const char* kUntypedClassName = "_Untyped_";

// The class's name, with the parts of a tuple type and of the tuples a collection type holds
// written out ("Sequence(Tuple(a : Integer, b : String))"), for messages that must tell two
// tuple types apart.
std::string ClassNameInFull(const TRef<IRTTIClass>& type);

// The element class of a collection whose elements so far are of `soFar` once one of `value`
// joins them: `soFar` itself when the value conforms to it; else the nearest of its ancestors
// the value conforms to, but never `any`: the last class below `any` on that chain when the
// value conforms to none of them. A collection literal warns wherever the value does not
// conform to `soFar`.
TRef<IRTTIClass> WidenedElementClass(const TRef<IRTTIClass>& soFar, const TRef<IRTTIClass>& value,
                                     const TRef<IRTTIClass>& any);

// A generic type parameter: every value conforms to it, and it to every candidate.
class TRTTIGeneric : public TRTTIClass, public virtual IRTTIGeneric {
 public:
  using TRTTIClass::TRTTIClass;
  bool IsGeneric() override { return true; }
};

}  // namespace halyard

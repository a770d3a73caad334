// TRTTIClassAlias: a second name for a class in a scope. The alias is a scope of its own (name,
// qualifier, members, XML settings) and answers every class question for the class it stands
// for; the writers of class facts are ignored, so an alias never changes that class.
#pragma once

#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIScope.h"

namespace halyard {

class IRTTIClassAlias : public virtual IRTTIClass {
 public:
  static constexpr TGUID kIID = GUIDLiteral("D36A0F8E-71B4-4C2D-A95E-4F8B1C0D2E79");
  static constexpr std::string_view kInterfaceName = "IRTTIClassAlias";
  virtual TRef<IRTTIClass> GetActualClass() = 0;
  // Raises EAssertionFailed "Assertion failure" for an empty class.
  virtual void SetActualClass(const TRef<IRTTIClass>& value) = 0;
};

// Until an actual class is set, the forwarded questions answer nothing (null, false, 0).
class TRTTIClassAlias : public TRTTIScope, public virtual IRTTIClassAlias {
 public:
  explicit TRTTIClassAlias(const std::string& name = std::string(),
                           const TRef<IRTTIClass>& actualClass = nullptr);
  ~TRTTIClassAlias() override;

  TRef<IRTTIClass> GetActualClass() override { return FActualClass; }
  void SetActualClass(const TRef<IRTTIClass>& value) override;

  // Forwarded to the actual class.
  void AddDescendant(const TRef<IRTTIClass>& aClass) override;
  void BuildPropertyList(const TRef<IRTTIElementList>& propList) override;
  void RebuildPropertyList() override;
  TRef<IRTTIClassInstance> CreateInstance() override;
  TRef<IRTTIClassInstance> CreateInstanceFromString(const std::string& value) override;
  TRef<IRTTIClassInstance> CreateNullInstance() override;
  std::string DerivedNamespaceURI() override;
  void ClearInstanceFields(const TRef<IRTTIClassInstance>& instance) override;
  TRef<IRTTIClass> FindDescendant(const std::string& className) override;
  TRef<IRTTIClass> GetElementType() override;
  TRef<IRTTIClass> GetImmediateElementType() override;
  TRef<IRTTIProperty> GetProperties(int index) override;
  TRef<IRTTIProperty> GetPropertyByName(const std::string& name) override;
  const TNativeSlotTable* GetLazyLoaderVTable() override;
  bool HasAncestor(const TRef<IRTTIClass>& anAncestor) override;
  bool IsClass(const TRef<IRTTIClass>& candidate) override;
  bool IsCollection() override;
  bool IsConstraint() override;
  bool IsGeneric() override;
  bool IsLambda() override;
  void RemoveDescendant(const TRef<IRTTIClass>& aClass) override;
  void WalkRefs(const TRef<IRTTIElementList>& closure) override;
  TRef<IRTTIMethod> FindMethod(const std::string& name, const TRef<IRTTIElementList>& params) override;
  TRef<IRTTIScope> FindContainer(const TRef<IRTTIElement>& element) override;

  // The actual class's facts.
  TRef<IRTTIClass> GetAncestor() override;
  std::string GetXMLRTTIName() override;
  const TNativeInterfaceDesc* GetNativeType() override;
  TRef<IRTTIElementList> GetEnums() override;
  const TInterfaceID* GetInstanceIntf() override;
  TRTTIClassKind GetClassKind() override;
  TRef<IRTTIElementList> GetDescendants() override;
  const TRTTIInstanceFactory* GetInstanceImpl() override;
  int GetPropertyCount() override;
  bool GetIsTuple() override;
  TRef<IRTTIMethod> GetLambdaDef() override;
  TRef<IRTTIDebugInfo> GetDebugInfo() override;
  bool GetResolved() override;

  // Ignored.
  void SetAncestor(const TRef<IRTTIClass>&) override {}
  void SetXMLRTTIName(const std::string&) override {}
  void SetNativeType(const TNativeInterfaceDesc*) override {}
  void SetElementType(const TRef<IRTTIClass>&) override {}
  void SetEnums(const TRef<IRTTIElementList>&) override {}
  void SetInstanceIntf(const TInterfaceID*) override {}
  void SetClassKind(TRTTIClassKind) override {}
  void SetInstanceImpl(const TRTTIInstanceFactory*) override {}
  void SetIsTuple(bool) override {}
  void SetLambdaDef(const TRef<IRTTIMethod>&) override {}
  void SetResolved(bool) override {}

  void Clear() override;
  // The scope, then the actual class in `scope`; raises EAssertionFailed "Assertion failure"
  // when the class is empty or not found there.
  void Resolve(const TRef<IRTTIScope>& scope) override;

 private:
  TRef<IRTTIClass> FActualClass;
};

}  // namespace halyard

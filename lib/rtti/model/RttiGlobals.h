// TRTTIGlobals: the root of a class model, a package of packages that builds the rule
// language's built-in classes in the package "System" and turns type names into classes for the
// loaders; views share the packages of another globals.
#pragma once

#include "rtti/model/RttiPackage.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

class IRTTIGlobals : public virtual IRTTIPackage {
 public:
  static constexpr TGUID kIID = GUIDLiteral("7F12EE9A-3A1F-440D-A8CB-5A7D90AC756F");
  static constexpr std::string_view kInterfaceName = "IRTTIGlobals";

  // Empty for an empty name; else the class a package declares, else a new unresolved
  // placeholder that is added nowhere.
  virtual TRef<IRTTIClass> BuildClass(const std::string& typeName) = 0;
  // The class "Base(Element)" with its ancestor and element type set, also when it existed.
  virtual TRef<IRTTIClass> BuildCollection(const std::string& baseClassName,
                                           const std::string& elementClassName) = 0;
  virtual TRef<IRTTIPackage> FindPackage(const std::string& name) = 0;
  // The package users designate as the current one; the globals never consult it.
  virtual TRef<IRTTIPackage> GetPackageScope() = 0;
  virtual TRef<IRTTIClass> Get_Any() = 0;
  virtual TRef<IRTTIClass> Get_Bag() = 0;
  virtual TRef<IRTTIClass> Get_Base64() = 0;
  virtual TRef<IRTTIClass> Get_Boolean() = 0;
  virtual TRef<IRTTIClass> Get_Collection() = 0;
  virtual TRef<IRTTIClass> Get_Integer() = 0;
  // Made and added after the other members on first request.
  virtual TRef<IRTTIPackage> Get_Main() = 0;
  virtual TRef<IRTTIClass> Get_Real() = 0;
  virtual TRef<IRTTIClass> Get_Sequence() = 0;
  virtual TRef<IRTTIClass> Get_Set() = 0;
  virtual TRef<IRTTIClass> Get_String() = 0;
  virtual TRef<IRTTIPackage> Get_System() = 0;
  virtual TRef<IRTTIClass> Get_T() = 0;
  virtual TRef<IRTTIClass> Get_Tuple() = 0;
  // _Undefined_ and _Untyped_ are in no package: only these accessors reach them.
  virtual TRef<IRTTIClass> Get_Undefined() = 0;
  virtual TRef<IRTTIClass> Get_Untyped() = 0;
  virtual void SetPackageScope(const TRef<IRTTIPackage>& value) = 0;
};

class TRTTIGlobals : public TRTTIPackage, public virtual IRTTIGlobals, public virtual IRTTIPackageList {
 public:
  // Globals holding "System" with the built-in classes, resolved against themselves.
  static TRef<TRTTIGlobals> Create(const std::string& name);
  // A view of `implementation`: its packages (all, or only "System") shared, not owned, and its
  // built-in classes; neither "Main" nor the package scope.
  static TRef<TRTTIGlobals> CreateFromImplementation(const std::string& name,
                                                     const TRef<IRTTIGlobals>& implementation,
                                                     bool includeAllPackages);
  // An empty globals without System, for the element readers, which fill it.
  explicit TRTTIGlobals(const std::string& name = std::string(), bool ownsMembers = true);

  TRef<IRTTIClass> BuildClass(const std::string& typeName) override;
  TRef<IRTTIClass> BuildCollection(const std::string& baseClassName,
                                   const std::string& elementClassName) override;
  TRef<IRTTIPackage> FindPackage(const std::string& name) override;
  TRef<IRTTIPackage> GetPackageScope() override { return FPackageScope; }
  TRef<IRTTIClass> Get_Any() override { return F_Any; }
  TRef<IRTTIClass> Get_Bag() override { return F_Bag; }
  TRef<IRTTIClass> Get_Base64() override { return F_Base64; }
  TRef<IRTTIClass> Get_Boolean() override { return F_Boolean; }
  TRef<IRTTIClass> Get_Collection() override { return F_Collection; }
  TRef<IRTTIClass> Get_Integer() override { return F_Integer; }
  TRef<IRTTIPackage> Get_Main() override;
  TRef<IRTTIClass> Get_Real() override { return F_Real; }
  TRef<IRTTIClass> Get_Sequence() override { return F_Sequence; }
  TRef<IRTTIClass> Get_Set() override { return F_Set; }
  TRef<IRTTIClass> Get_String() override { return F_String; }
  TRef<IRTTIPackage> Get_System() override { return F_System; }
  TRef<IRTTIClass> Get_T() override { return F_T; }
  TRef<IRTTIClass> Get_Tuple() override { return F_Tuple; }
  TRef<IRTTIClass> Get_Undefined() override { return F_Undefined; }
  TRef<IRTTIClass> Get_Untyped() override { return F_Untyped; }
  void SetPackageScope(const TRef<IRTTIPackage>& value) override { FPackageScope = value; }

  int GetPackageCount() override;
  TRef<IRTTIPackage> GetPackages(int index) override;
  void Remove(const TRef<IRTTIPackage>& package) override;
  void Replace(const TRef<IRTTIPackage>& package) override;

  TRef<IRTTIElement> Lookup(const std::string& name, const TInterfaceID& intf) override;
  TRef<IRTTIMethod> FindMethod(const std::string& name, const TRef<IRTTIElementList>& params) override;
  // "sha1:" over the GELLO text of every package member, in member order; not settable.
  std::string GetSourceHash() override;
  void SetSourceHash(const std::string&) override {}
  void Resolve(const TRef<IRTTIScope>& scope) override;
  void Clear() override;

 protected:
  // Makes these globals a view of `implementation` (CreateFromImplementation); for globals
  // classes that add packages of their own to such a view.
  void ShareImplementation(const TRef<IRTTIGlobals>& implementation, bool includeAllPackages);

 private:
  void BuildSystem();
  // The first answer of the member scopes other than the globals themselves, in member order.
  template <class Ask>
  auto FirstOfOtherScopes(Ask ask) -> decltype(ask(TRef<IRTTIScope>()));

  TRef<IRTTIPackage> FPackageScope;
  TRef<IRTTIClass> F_Any, F_Bag, F_Base64, F_Boolean, F_Collection, F_Integer, F_Real, F_Sequence,
      F_Set, F_String, F_T, F_Tuple, F_Undefined, F_Untyped;
  TRef<IRTTIPackage> F_Main;
  TRef<IRTTIPackage> F_System;
};

}  // namespace halyard

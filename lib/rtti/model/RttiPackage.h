// TRTTIPackage: the named unit of classes, its class look-up by type name, its two-pass
// resolution, its user count and its source hash.
#pragma once

#include <atomic>
#include <cstdint>

#include "rtti/model/RTTIScope.h"

namespace halyard {

class IRTTIGlobals;

class TRTTIPackage : public TRTTIScope, public virtual IRTTIPackage {
 public:
  // An empty package whose members merge by name, so that reading a form into it updates them.
  explicit TRTTIPackage(const std::string& name = std::string(), bool ownsMembers = true);

  // The loading constructors name the package after the file's base name made an identifier
  // (CreateFromXMI and CreateFromImporter leave naming to the source) and do not merge.
  static TRef<TRTTIPackage> CreateFromXML(const std::string& fileName, const TRef<IRTTIGlobals>& globals);
  static TRef<TRTTIPackage> CreateFromMIF(const std::string& fileName, const TRef<IRTTIGlobals>& globals);
  static TRef<TRTTIPackage> CreateFromXSD(const std::string& fileName, const TRef<IRTTIGlobals>& globals,
                                          bool asSinglePackage, bool dottedAnonymousClasses,
                                          TStringList* messages, bool includesAsPackages);
  static TRef<TRTTIPackage> CreateFromXMI(const std::string& fileName, const TRef<IRTTIGlobals>& globals);
  static TRef<TRTTIPackage> CreateFromImporter(const TRef<IRTTIPackageImporter>& importer,
                                               const TRef<IRTTIGlobals>& globals);
  // "my-model 2.model" gives "my_model_2".
  static std::string PackageNameOfFile(const std::string& fileName);

  std::string asNativeImpl() override;
  std::string asNativeIntf() override;
  std::string asGello() override;
  std::string asGelloFactory() override;
  void CalculateHash(const std::string& source) override;
  TRef<IRTTIClass> FindOrCreateClass(const std::string& typeName, const TRef<IRTTIGlobals>& globals) override;
  TRef<IRTTIClass> LookupClass(const std::string& typeName, const TRef<IRTTIGlobals>& globals) override;
  TRef<IRTTIElementList> GetImports() override { return FImports; }
  TRef<IRTTIValue> GetMainBlock() override { return FMainBlock; }
  std::string GetSourceHash() override { return FSourceHash; }
  std::int32_t GetUseCount() override { return FUseCount.load(); }
  std::string GetVersion() override { return FVersion; }
  void LoadFromFile(const std::string& fileName, const TRef<IRTTIGlobals>& globals) override;
  void LoadFromImporter(const TRef<IRTTIPackageImporter>& importer, const TRef<IRTTIGlobals>& globals) override;
  void LoadFromMIF(const std::string& fileName, const TRef<IRTTIGlobals>& globals) override;
  void LoadFromXSD(const std::string& fileName, const TRef<IRTTIGlobals>& globals, bool asSinglePackage,
                   bool dottedAnonymousClasses, TStringList* messages, bool includesAsPackages) override;
  void LoadFromXMI(const std::string& fileName, const TRef<IRTTIGlobals>& globals) override;
  void SaveToFile(const std::string& fileName) override;
  void SaveToXMI(const std::string& fileName) override;
  void SaveToXSD(const std::string& fileName) override;
  void SetImports(const TRef<IRTTIElementList>& value) override { FImports = value; }
  void SetMainBlock(const TRef<IRTTIValue>& value) override { FMainBlock = value; }
  void SetSourceHash(const std::string& value) override { FSourceHash = value; }
  void SetVersion(const std::string& value) override { FVersion = value; }
  void Unuse() override;
  void Use() override;

  // The class a factory text is printed from: "Factory" with one method per plain class.
  TRef<IRTTIClass> BuildFactoryClass();

  // GELLO model text, or an interface or implementation unit (RttiPrint.cpp).
  std::string Print(TOutputStyle style, bool full, int indent) override;
  void Clear() override;
  // Direct members first, then each nested package in member order.
  TRef<IRTTIClass> FindClass(const std::string& name) override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  // Classes without a namespace of their own take the package's.
  void SetXMLNamespaceURI(const std::string& value) override;

 private:
  TRef<IRTTIClass> SearchClass(const std::string& typeName, const TRef<IRTTIGlobals>& globals, bool create);

  TRef<IRTTIElementList> FImports;
  TRef<IRTTIValue> FMainBlock;
  std::string FSourceHash;
  std::atomic<std::int32_t> FUseCount{0};
  std::string FVersion;
};

}  // namespace halyard

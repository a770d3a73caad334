// Package managers (finding, loading, listing and saving model packages by name), the
// process-wide aggregate manager, and the namespace maps and stacks of the XML instance forms.
#pragma once

#include <mutex>
#include <vector>

#include "core/StringList.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

class IRTTIPackageManagerList;

// Absence is answered by false, empty text or no package, never by an exception.
class IRTTIPackageManager : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("D4E81B36-5A9C-4F27-8E10-3B6C9F2A7D58");
  static constexpr std::string_view kInterfaceName = "IRTTIPackageManager";
  virtual void AttachManager(const TRef<IRTTIPackageManager>& manager) = 0;
  virtual void DetachManager(const TRef<IRTTIPackageManager>& manager) = 0;
  // `extensions` is one suffix for the file manager; managers that search folders may split it.
  virtual bool FindFile(const std::string& name, const std::string& extensions, std::string& fileName) = 0;
  virtual void ListPackages(TStringList& names) = 0;
  virtual void DetachAll() = 0;
  virtual TRef<IRTTIPackage> FindPackage(const std::string& name) = 0;
  // `fromStorage` false asks for the newest text, unsaved copies included.
  virtual std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) = 0;
  virtual bool IsPackageModified(const std::string& name) = 0;
  virtual TRef<IRTTIPackageList> GetPackageRegistry() = 0;
  virtual bool CanSavePackages() = 0;
  virtual void ResetRegistry() = 0;
  virtual std::string FindPackageFile(const std::string& name) = 0;
  virtual std::string LoadSource(const std::string& fileName) = 0;
  virtual void SavePackage(const TRef<IRTTIPackage>& package, const std::string& fileName) = 0;
  // Adds the managers that do the work: a leaf adds itself, an aggregate its attached ones.
  virtual void CollectManagers(const TRef<IRTTIPackageManagerList>& list) = 0;
};

class IRTTIPackageManagerList : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("0B7F2C94-E63A-4D15-A8C1-5E9D3F6B2A70");
  static constexpr std::string_view kInterfaceName = "IRTTIPackageManagerList";
  virtual int Add(const TRef<IRTTIPackageManager>& manager) = 0;
  virtual int GetCount() = 0;
  virtual TRef<IRTTIPackageManager> GetItems(int index) = 0;
};

class TRTTPackageManagerList : public TebInterfacedObject, public virtual IRTTIPackageManagerList {
 public:
  int Add(const TRef<IRTTIPackageManager>& manager) override;
  int GetCount() override { return static_cast<int>(FItems.size()); }
  TRef<IRTTIPackageManager> GetItems(int index) override;

 private:
  std::vector<TRef<IRTTIPackageManager>> FItems;
};

// Finds nothing by itself; keeps the registry of loaded packages.
class TBasePackageManager : public TebInterfacedObject, public virtual IRTTIPackageManager {
 public:
  void AttachManager(const TRef<IRTTIPackageManager>&) override {}
  void DetachManager(const TRef<IRTTIPackageManager>&) override {}
  // "_nonexistent_" and false.
  bool FindFile(const std::string& name, const std::string& extensions, std::string& fileName) override;
  void ListPackages(TStringList&) override {}
  void DetachAll() override {}
  TRef<IRTTIPackage> FindPackage(const std::string& name) override;
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  bool IsPackageModified(const std::string&) override { return false; }
  // Made empty on first read.
  TRef<IRTTIPackageList> GetPackageRegistry() override;
  bool CanSavePackages() override { return false; }
  void ResetRegistry() override { FPackageRegistry = nullptr; }
  std::string FindPackageFile(const std::string&) override { return std::string(); }
  std::string LoadSource(const std::string&) override { return std::string(); }
  void SavePackage(const TRef<IRTTIPackage>&, const std::string&) override {}
  void CollectManagers(const TRef<IRTTIPackageManagerList>& list) override;

 private:
  TRef<IRTTIPackageList> FPackageRegistry;
};

// Model packages as files named as given, relative to the current folder or absolute.
class TFilePackageManager : public TBasePackageManager {
 public:
  // The name itself when such a file exists, else the name with the suffix appended.
  bool FindFile(const std::string& name, const std::string& extensions, std::string& fileName) override;
  // The ".gello_model" file's text, and its absolute name.
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  bool CanSavePackages() override { return true; }
  std::string FindPackageFile(const std::string& name) override;
  // UTF-8 unless a byte-order mark says otherwise; empty for no such file.
  std::string LoadSource(const std::string& fileName) override;
  void SavePackage(const TRef<IRTTIPackage>& package, const std::string& fileName) override;
};

// Holds a re-entrant lock while its interface lives.
class TRTTIAutoLock : public TebInterfacedObject {
 public:
  explicit TRTTIAutoLock(std::recursive_mutex& cs) : _CS(cs) { _CS.lock(); }
  ~TRTTIAutoLock() override { _CS.unlock(); }

 private:
  std::recursive_mutex& _CS;
};

// Chains attached managers behind one re-entrant lock, held by every operation for its whole
// length; the first answer that counts wins, in attach order.
class TAggregatePackageManager : public TBasePackageManager {
 public:
  // Several calls without another thread in between: hold the returned interface.
  TRef<IInterface> AutoLock();
  int AttachedCount();
  TRef<IRTTIPackageManager> GetAttachedManager(int index);

  void AttachManager(const TRef<IRTTIPackageManager>& manager) override;
  void DetachManager(const TRef<IRTTIPackageManager>& manager) override;
  bool FindFile(const std::string& name, const std::string& extensions, std::string& fileName) override;
  void ListPackages(TStringList& names) override;
  void DetachAll() override;
  TRef<IRTTIPackage> FindPackage(const std::string& name) override;
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  bool IsPackageModified(const std::string& name) override;
  bool CanSavePackages() override { return false; }
  void ResetRegistry() override;
  std::string FindPackageFile(const std::string& name) override;
  std::string LoadSource(const std::string& fileName) override;
  // To the first attached manager that saves and knows the package's file; else nowhere.
  void SavePackage(const TRef<IRTTIPackage>& package, const std::string& fileName) override;
  void CollectManagers(const TRef<IRTTIPackageManagerList>& list) override;

 private:
  // The first non-empty text of the attached managers.
  template <class Ask>
  std::string FirstText(Ask ask);

  std::recursive_mutex CS;
  std::vector<TRef<IRTTIPackageManager>> FAttachedManagers;
};

// The process-wide aggregate; nothing is attached until the GELLO start-up attaches its managers.
TRef<TAggregatePackageManager> GlobalPackageManager();

class TXMLNamespaces : public TebInterfacedObject, public virtual IXMLNamespaces {
 public:
  TXMLNamespaces();
  void Add(const std::string& prefix, const std::string& namespaceURI) override;
  std::string FindPrefix(const std::string& namespaceURI) override;
  int GetCount() override { return FPrefixMap.Count(); }
  TNamespacePrefixPair GetNamespacePrefixPair(int index) override;

 private:
  TStringList FNamespaceToPrefixMap;
  TStringList FPrefixMap;
};

class INamespaceStack : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("6A2D8F41-C5B3-4E97-9D06-F18B3E7C2A59");
  static constexpr std::string_view kInterfaceName = "INamespaceStack";
  // This entry's prefix of the URI, else the outer entries'.
  virtual std::string FindPrefix(const std::string& namespaceURI) = 0;
  virtual TRef<IXMLNamespaces> GetNamespaces() = 0;
  virtual TRef<INamespaceStack> GetLink() = 0;
};

class TNamespaceStack : public TebInterfacedObject, public virtual INamespaceStack {
 public:
  TNamespaceStack(const TRef<IXMLNamespaces>& namespaces, const TRef<INamespaceStack>& next)
      : Fnamespaces(namespaces), Flink(next) {}
  std::string FindPrefix(const std::string& namespaceURI) override;
  TRef<IXMLNamespaces> GetNamespaces() override { return Fnamespaces; }
  TRef<INamespaceStack> GetLink() override { return Flink; }
  void SetLink(const TRef<INamespaceStack>& value) { Flink = value; }

 private:
  TRef<IXMLNamespaces> Fnamespaces;
  TRef<INamespaceStack> Flink;
};

}  // namespace halyard

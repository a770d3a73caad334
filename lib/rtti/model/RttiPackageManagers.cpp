// Package managers, the process-wide aggregate, namespace maps and stacks.
#include "rtti/model/RttiPackageManagers.h"

#include <filesystem>
#include <system_error>

#include "core/Encoding.h"
#include "core/Streams.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kModelExtension = ".gello_model";

// The error-code overload reports a bad path or refused access as false instead of throwing. Only
// regular files pass, so a folder of the same name counts as no file.
bool IsFile(const std::string& name) {
  std::error_code error;
  return !name.empty() && std::filesystem::is_regular_file(name, error);
}

}  // namespace

int TRTTPackageManagerList::Add(const TRef<IRTTIPackageManager>& manager) {
  FItems.push_back(manager);
  return GetCount() - 1;
}

// An index outside the list gives null instead of reading past the vector. Null can also be a
// stored entry, because Add takes whatever it is given.
TRef<IRTTIPackageManager> TRTTPackageManagerList::GetItems(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return FItems[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------

bool TBasePackageManager::FindFile(const std::string&, const std::string&, std::string& fileName) {
  // The name is overwritten even though nothing was found, so callers must go by the return value
  // and not by whether fileName has text.
  fileName = "_nonexistent_";
  return false;
}

// Looks only among the packages already registered and loads nothing. The getter is used because
// the field is null before the first use and again after ResetRegistry.
TRef<IRTTIPackage> TBasePackageManager::FindPackage(const std::string& name) {
  return GetPackageRegistry()->FindPackage(name);
}

std::string TBasePackageManager::GetPackageSource(const std::string&, std::string& fileName, bool) {
  fileName.clear();
  return std::string();
}

TRef<IRTTIPackageList> TBasePackageManager::GetPackageRegistry() {
  if (!FPackageRegistry) FPackageRegistry = MakeRef<TRTTIPackageList>();
  return FPackageRegistry;
}

// A leaf hands out a new counted reference to itself, so the list keeps the manager alive for as
// long as it holds the entry.
void TBasePackageManager::CollectManagers(const TRef<IRTTIPackageManagerList>& list) {
  list->Add(TRef<IRTTIPackageManager>(this));
}

// ---------------------------------------------------------------------------------------------

bool TFilePackageManager::FindFile(const std::string& name, const std::string& extensions, std::string& fileName) {
  // For name "demo" and extensions ".gello_model", "demo" is tried first, then "demo.gello_model".
  // The suffix is appended whole, with no splitting. On failure fileName still holds the last name
  // tried.
  fileName = name;
  if (IsFile(fileName)) return true;
  fileName = name + extensions;
  return IsFile(fileName);
}

// The search writes to a local, so fileName stays empty when nothing is found and the failed
// candidate never reaches the caller. The fromStorage flag makes no difference here, since the
// text comes from the file either way.
std::string TFilePackageManager::GetPackageSource(const std::string& name, std::string& fileName, bool) {
  fileName.clear();
  std::string found;
  if (!FindFile(name, kModelExtension, found)) return std::string();
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(found, error);
  // If the absolute path cannot be worked out, the name as found is used, so the load is still
  // attempted. Normalising is purely textual and folds "." and ".." parts.
  fileName = error ? found : absolute.lexically_normal().string();
  return LoadSource(fileName);
}

// Gives the name in the form it was found, possibly relative to the current folder, whereas
// GetPackageSource reports an absolute one.
std::string TFilePackageManager::FindPackageFile(const std::string& name) {
  std::string found;
  return FindFile(name, kModelExtension, found) ? found : std::string();
}

std::string TFilePackageManager::LoadSource(const std::string& fileName) {
  if (!IsFile(fileName)) return std::string();
  // One open, read to its end into memory whatever size the file had when it was opened, so a
  // file rewritten meanwhile gives what was read, never a short-read failure; the text is then
  // decoded from memory (a byte-order mark first).
  std::vector<std::uint8_t> bytes;
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    char buffer[65536];
    // Reads until a call returns no bytes and appends just the count received, so a short last
    // block is not padded. A file of 70000 bytes read in full blocks arrives as 65536, then 4464.
    for (std::int64_t count; (count = file.Read(buffer, sizeof buffer)) > 0;) {
      bytes.insert(bytes.end(), buffer, buffer + count);
    }
  } catch (const EFOpenError&) {
    // Gone since it was found: as when it was never there.
    return std::string();
  }
  TBytesStream memory(bytes);
  return StreamToString(memory, teUTF8);
}

void TFilePackageManager::SavePackage(const TRef<IRTTIPackage>& package, const std::string& fileName) {
  if (package) package->SaveToFile(fileName);
}

// ---------------------------------------------------------------------------------------------

TRef<IInterface> TAggregatePackageManager::AutoLock() { return MakeRef<TRTTIAutoLock>(CS); }

// The count may be out of date once the lock is released. To walk the managers by index, hold
// AutoLock around this call and the GetAttachedManager calls.
int TAggregatePackageManager::AttachedCount() {
  TRef<IInterface> lock = AutoLock();
  return static_cast<int>(FAttachedManagers.size());
}

TRef<IRTTIPackageManager> TAggregatePackageManager::GetAttachedManager(int index) {
  TRef<IInterface> lock = AutoLock();
  if (index < 0 || index >= static_cast<int>(FAttachedManagers.size())) return nullptr;
  // The returned reference is copied before the local lock is destroyed, so a detach on another
  // thread cannot release the manager in between.
  return FAttachedManagers[static_cast<std::size_t>(index)];
}

// Null is dropped here, which is why the loops below call each manager without checking it. The
// same manager attached twice is kept twice and asked twice.
void TAggregatePackageManager::AttachManager(const TRef<IRTTIPackageManager>& manager) {
  TRef<IInterface> lock = AutoLock();
  if (manager) FAttachedManagers.push_back(manager);
}

// Removes every entry for this manager, so one call undoes repeated attachments. A manager that
// was not attached changes nothing.
void TAggregatePackageManager::DetachManager(const TRef<IRTTIPackageManager>& manager) {
  TRef<IInterface> lock = AutoLock();
  std::erase(FAttachedManagers, manager);
}

void TAggregatePackageManager::DetachAll() {
  TRef<IInterface> lock = AutoLock();
  FAttachedManagers.clear();
}

bool TAggregatePackageManager::FindFile(const std::string& name, const std::string& extensions,
                                        std::string& fileName) {
  TRef<IInterface> lock = AutoLock();
  if (TBasePackageManager::FindFile(name, extensions, fileName)) return true;
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) {
    // Cleared before each attempt so that a name left by an earlier failed search is not taken for
    // this manager's. With no managers attached, the base's placeholder name remains.
    fileName.clear();
    if (manager->FindFile(name, extensions, fileName)) return true;
  }
  return false;
}

void TAggregatePackageManager::ListPackages(TStringList& names) {
  TRef<IInterface> lock = AutoLock();
  TBasePackageManager::ListPackages(names);
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) manager->ListPackages(names);
}

// The aggregate's own registry is asked before the attached managers, so a package registered here
// hides one of the same name further down the chain.
TRef<IRTTIPackage> TAggregatePackageManager::FindPackage(const std::string& name) {
  TRef<IInterface> lock = AutoLock();
  if (TRef<IRTTIPackage> found = TBasePackageManager::FindPackage(name)) return found;
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) {
    if (TRef<IRTTIPackage> found = manager->FindPackage(name)) return found;
  }
  return nullptr;
}

std::string TAggregatePackageManager::GetPackageSource(const std::string& name, std::string& fileName,
                                                       bool fromStorage) {
  TRef<IInterface> lock = AutoLock();
  std::string text = TBasePackageManager::GetPackageSource(name, fileName, fromStorage);
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) {
    // Empty text means "not found", so a manager whose file exists but is empty does not end the
    // search. Testing before the clear keeps fileName paired with the text that was accepted.
    if (!text.empty()) break;
    fileName.clear();
    text = manager->GetPackageSource(name, fileName, fromStorage);
  }
  return text;
}

bool TAggregatePackageManager::IsPackageModified(const std::string& name) {
  TRef<IInterface> lock = AutoLock();
  if (TBasePackageManager::IsPackageModified(name)) return true;
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) {
    if (manager->IsPackageModified(name)) return true;
  }
  return false;
}

// Resets this registry and those of the attached managers under one lock, so no other thread can
// look up a package through the aggregate while only some have been reset.
void TAggregatePackageManager::ResetRegistry() {
  TRef<IInterface> lock = AutoLock();
  TBasePackageManager::ResetRegistry();
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) manager->ResetRegistry();
}

// Calls the given function for each manager in attach order and stops at the first non-empty text.
// Its callers already hold the lock; taking it again works because the mutex is recursive, and a
// plain one would deadlock.
template <class Ask>
std::string TAggregatePackageManager::FirstText(Ask ask) {
  TRef<IInterface> lock = AutoLock();
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) {
    std::string text = ask(manager);
    if (!text.empty()) return text;
  }
  return std::string();
}

std::string TAggregatePackageManager::FindPackageFile(const std::string& name) {
  TRef<IInterface> lock = AutoLock();
  std::string own = TBasePackageManager::FindPackageFile(name);
  if (!own.empty()) return own;
  return FirstText([&](const TRef<IRTTIPackageManager>& manager) { return manager->FindPackageFile(name); });
}

std::string TAggregatePackageManager::LoadSource(const std::string& fileName) {
  TRef<IInterface> lock = AutoLock();
  std::string own = TBasePackageManager::LoadSource(fileName);
  if (!own.empty()) return own;
  return FirstText([&](const TRef<IRTTIPackageManager>& manager) { return manager->LoadSource(fileName); });
}

void TAggregatePackageManager::SavePackage(const TRef<IRTTIPackage>& package, const std::string& fileName) {
  TRef<IInterface> lock = AutoLock();
  if (!package) return;
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) {
    // FindPackageFile only decides which manager is responsible; the text goes to the fileName
    // passed in, which may be another path. If no manager qualifies, the call returns without
    // writing or reporting anything.
    if (manager->CanSavePackages() && !manager->FindPackageFile(package->GetName()).empty()) {
      manager->SavePackage(package, fileName);
      return;
    }
  }
}

// Does not add the aggregate itself. An attached aggregate passes the call on in turn, so nested
// chains flatten into a list of leaf managers.
void TAggregatePackageManager::CollectManagers(const TRef<IRTTIPackageManagerList>& list) {
  TRef<IInterface> lock = AutoLock();
  for (const TRef<IRTTIPackageManager>& manager : FAttachedManagers) manager->CollectManagers(list);
}

TRef<TAggregatePackageManager> GlobalPackageManager() {
  // Built on the first call; the language guarantees that concurrent first calls construct it
  // once. The static reference keeps it alive until the process ends.
  static const TRef<TAggregatePackageManager> manager = MakeRef<TAggregatePackageManager>();
  return manager;
}

// ---------------------------------------------------------------------------------------------

TXMLNamespaces::TXMLNamespaces() {
  for (TStringList* map : {&FNamespaceToPrefixMap, &FPrefixMap}) {
    map->SetSorted(true);
    map->SetDuplicates(dupIgnore);
  }
}

// Each pair is stored in both directions: prefix "d" with URI "urn:demo" becomes "urn:demo=d" in
// one map and "d=urn:demo" in the other. Both must be updated together, since the count is read
// from one and the pairs from the other.
void TXMLNamespaces::Add(const std::string& prefix, const std::string& namespaceURI) {
  FNamespaceToPrefixMap.Add(namespaceURI + "=" + prefix);
  FPrefixMap.Add(prefix + "=" + namespaceURI);
}

std::string TXMLNamespaces::FindPrefix(const std::string& namespaceURI) {
  int index = FNamespaceToPrefixMap.IndexOfName(namespaceURI);
  return index < 0 ? std::string() : FNamespaceToPrefixMap.ValueFromIndex(index);
}

TNamespacePrefixPair TXMLNamespaces::GetNamespacePrefixPair(int index) {
  // In this map the name part is the URI and the value part is the prefix, so the pair is filled
  // prefix first.
  return {FNamespaceToPrefixMap.ValueFromIndex(index), FNamespaceToPrefixMap.Names(index)};
}

// The innermost entry wins, and the search moves outward through the links only while the answer
// is empty. Either reference may be null: no namespaces means nothing at this level, and no link
// ends the chain.
std::string TNamespaceStack::FindPrefix(const std::string& namespaceURI) {
  std::string prefix = Fnamespaces ? Fnamespaces->FindPrefix(namespaceURI) : std::string();
  if (prefix.empty() && Flink) prefix = Flink->FindPrefix(namespaceURI);
  return prefix;
}

}  // namespace halyard

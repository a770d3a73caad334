// The repo_lib, repo_db and internal package managers and the data-repository editor context.
#include "cds/packages/GelloPackageManagers.h"

#include <cstring>

#include "cds/database/SQLPackage.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebException.h"
#include "core/ebLogIntf.h"
#include "ocl/ebOCLImpl.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"
#include "rtti/model/RttiSupport.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// The text before the first ":" and the rest; false without a colon.
bool SplitPackageURI(const std::string& uri, std::string& scheme, std::string& rest) {
  // Only the first colon splits: "repo_lib:a:b" gives the scheme "repo_lib" and the rest "a:b".
  // Without a colon the whole text lands in rest and scheme is cleared, so nothing from an earlier
  // use stays behind.
  const std::size_t colon = uri.find(':');
  if (colon == std::string::npos) {
    scheme.clear();
    rest = uri;
    return false;
  }
  scheme = uri.substr(0, colon);
  rest = uri.substr(colon + 1);
  return true;
}

// The part of a listed URI after its colon, without extension: the name ListPackages shows.
std::string ListedPackageName(const std::string& uri) {
  return ChangeFileExt(TextAfterChar(':', uri), "");
}

bool IsDataFileExtension(const std::string& fileName) {
  const std::string extension = LowerCase(ExtractFileExt(fileName));
  return extension == ".db3" || extension == ".csv" || extension == ".sql";
}

// The function-local static is made on the first call, so the order of static initialisation does
// not matter. Callers must hold DataPackageBuilderLock while they use the reference.
TGelloDataPackageBuilder& DataPackageBuilder() {
  static TGelloDataPackageBuilder builder;
  return builder;
}

std::mutex& DataPackageBuilderLock() {
  static std::mutex lock;
  return lock;
}

// The context ID is itself the URI, and the text comes from the manager's own LoadSource. An ID
// that finds nothing and one whose text is empty both give a null context.
template <class Manager>
TRef<IGelloEditorContext> DataRepoContextOf(Manager& manager, const std::string& contextID) {
  const std::string text = manager.LoadSource(contextID);
  if (text.empty()) return nullptr;
  return MakeRef<TDataRepoEditorContext>(contextID, text);
}

void LogPackageManagerFailure(const std::exception& failure, const std::string& locationFmt,
                              const TArgs& args) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  // An Exception is logged as it is; another kind is wrapped in a new one that carries just its
  // what() text.
  if (const auto* known = dynamic_cast<const Exception*>(&failure)) {
    log->SendException(*known, locationFmt, args, true);
  } else {
    log->SendException(Exception(failure.what()), locationFmt, args, true);
  }
}

}  // namespace

// Cuts after whichever of "/" or ":" comes last, then drops the extension:
// "internal:lib/Core.package" gives "Core". With neither, the whole text is the name; a URI ending
// in ":" gives an empty one.
std::string PackageNameOfURI(const std::string& uri) {
  const std::size_t cut = uri.find_last_of("/:");
  const std::string name = cut == std::string::npos ? uri : uri.substr(cut + 1);
  return ChangeFileExt(name, "");
}

// ---------------------------------------------------------------------------------------------
// The editor context

TDataRepoEditorContext::TDataRepoEditorContext(std::string contextID, const std::string& gelloCode)
    : TGelloEditorContext(std::move(contextID), nullptr, true),
      FOwnSource(std::make_unique<TStringList>()) {
  // FGelloSource receives the bare pointer, so FOwnSource has to keep the list for as long as the
  // context lives.
  FOwnSource->SetText(gelloCode);
  FGelloSource = FOwnSource.get();
}

std::string TDataRepoEditorContext::GetShortContext() { return TextAfterChar(':', FContextID); }

// ---------------------------------------------------------------------------------------------
// repo_lib

TDataRepositoryPackageManagerLib::~TDataRepositoryPackageManagerLib() = default;

// Other methods call this with CS already held, which works because the mutex is recursive. If
// loading throws, FDataRepoLibraries stays null and the next call tries again.
TRef<IDataRepositoryGELLOLibraryList> TDataRepositoryPackageManagerLib::DataRepoLibraries() {
  std::lock_guard<std::recursive_mutex> guard(CS);
  if (!FDataRepoLibraries) FDataRepoLibraries = LoadGELLOLibraryList();
  return FDataRepoLibraries;
}

void TDataRepositoryPackageManagerLib::ListPackages(TStringList& names) {
  std::lock_guard<std::recursive_mutex> guard(CS);
  TRef<IDataRepositoryGELLOLibraryList> libraries = DataRepoLibraries();
  for (std::int32_t i = 0; i < libraries->GetCount(); ++i) names.Add(libraries->GetName(i));
}

TRef<IRTTIPackage> TDataRepositoryPackageManagerLib::FindPackage(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(CS);
  return TBasePackageManager::FindPackage(name);
}

std::string TDataRepositoryPackageManagerLib::FindPackageFile(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(CS);
  TRef<IDataRepositoryGELLOLibraryList> libraries = DataRepoLibraries();
  for (std::int32_t i = 0; i < libraries->GetCount(); ++i)
    if (SameText(libraries->GetName(i), name)) return std::string(kRepoLibScheme) + ":" + name;
  return std::string();
}

std::string TDataRepositoryPackageManagerLib::LoadSource(const std::string& fileName) {
  std::string scheme;
  std::string libraryName;
  // Scheme and name are checked before the lock is taken, so a URI of another manager does not
  // cause the table to be read.
  if (!SplitPackageURI(fileName, scheme, libraryName) || scheme != kRepoLibScheme ||
      libraryName.empty())
    return std::string();
  std::lock_guard<std::recursive_mutex> guard(CS);
  TRef<IDataRepositoryGELLOLibraryList> libraries = DataRepoLibraries();
  for (std::int32_t i = 0; i < libraries->GetCount(); ++i)
    if (SameText(libraries->GetName(i), libraryName)) return libraries->GetContent(i);
  return std::string();
}

std::string TDataRepositoryPackageManagerLib::GetPackageSource(const std::string& name,
                                                               std::string& fileName, bool) {
  // Goes through LoadSource, so a library whose text is empty looks the same as a missing one:
  // fileName is cleared and the result is empty.
  const std::string uri = std::string(kRepoLibScheme) + ":" + name;
  std::string text = LoadSource(uri);
  fileName = text.empty() ? std::string() : uri;
  return text;
}

void TDataRepositoryPackageManagerLib::ResetRegistry() {
  std::lock_guard<std::recursive_mutex> guard(CS);
  FDataRepoLibraries = nullptr;
  TBasePackageManager::ResetRegistry();
}

TRef<IGelloEditorContext> TDataRepositoryPackageManagerLib::CreateEditorContext(
    const std::string& contextID) {
  return DataRepoContextOf(*this, contextID);
}

// ---------------------------------------------------------------------------------------------
// Data packages

void SetGelloDataPackageBuilder(TGelloDataPackageBuilder builder) {
  std::lock_guard<std::mutex> guard(DataPackageBuilderLock());
  DataPackageBuilder() = std::move(builder);
}

TRef<IRTTIPackage> BuildGelloDataPackage(const std::string& fileName) {
  // The builder is copied under the lock and called after its release. The mutex is not recursive,
  // so a builder that came back here or to SetGelloDataPackageBuilder would otherwise deadlock,
  // and a slow build would hold up other callers.
  TGelloDataPackageBuilder builder;
  {
    std::lock_guard<std::mutex> guard(DataPackageBuilderLock());
    builder = DataPackageBuilder();
  }
  if (builder) return builder(fileName);
  return BuildSQLDataPackage(fileName);
}

TRef<IRTTIPackage> BuildSQLDataPackage(const std::string& fileName) {
  return TRef<IRTTIPackage>(TSQLPackage::Create(fileName).get());
}

// ---------------------------------------------------------------------------------------------
// repo_db

TDataRepositoryPackageManagerDB::~TDataRepositoryPackageManagerDB() {
  // A destructor that lets an exception out ends the program, so a failing reset is swallowed.
  try {
    ResetRegistry();
  } catch (...) {
  }
}

std::string TDataRepositoryPackageManagerDB::VirtualFileDir() {
  std::lock_guard<std::recursive_mutex> guard(CS);
  if (FVirtualFileDir.empty()) {
    const std::string folder =
        IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(GetJunkDirectory(true)) + kGelloFilesFolder);
    ForceDirectories(folder);
    // Set once the folder exists, so a failed attempt is repeated next time. ResetRegistry leaves
    // this path alone, while the check below runs on each call, not just the first.
    FVirtualFileDir = folder;
  }
  // What is written there is read back and built into packages that rules use: only from a
  // folder no one else may change.
  CheckTrustedFolder(FVirtualFileDir);
  return FVirtualFileDir;
}

// Returns a reference into FURIList, so the caller must hold CS while using it. The empty list is
// stored before the work starts: BuildPackage, called in the loop, comes back here and must get
// the list made so far instead of starting another. A failure midway leaves the entries added up
// to then in place until ResetRegistry.
TStringList& TDataRepositoryPackageManagerDB::URIListLocked() {
  if (FURIList) return *FURIList;
  FURIList = std::make_unique<TStringList>();
  try {
    if (GelloFilesTableExists()) {
      ExportGelloFiles(VirtualFileDir());
      TStringList names;
      ListGelloFiles(&names);
      for (int i = 0; i < names.Count(); ++i) {
        if (!IsDataFileExtension(names[i])) continue;
        const std::string uri = std::string(kRepoDBScheme) + ":" + kDataPackagePrefix + names[i];
        // Listed before it is built, since BuildPackage finds nothing for a URI that is not in the
        // list. The files were exported above because it reads them from disk. A file that fails
        // to build stays listed.
        FURIList->Add(uri);
        BuildPackage(uri);
      }
    }
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    LogPackageManagerFailure(e, kRepoDBGetURIListLocation, {});
  }
  return *FURIList;
}

TStringList TDataRepositoryPackageManagerDB::URIList() {
  std::lock_guard<std::recursive_mutex> guard(CS);
  return URIListLocked();
}

TRef<IRTTIPackage> TDataRepositoryPackageManagerDB::BuildPackage(const std::string& uri) {
  std::string scheme;
  std::string rest;
  if (!SplitPackageURI(uri, scheme, rest) || !SameText(scheme, kRepoDBScheme)) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(CS);
  // Copied: building may run while the list is being made, which appends to it.
  const TStringList listed = URIListLocked();
  for (int i = 0; i < listed.Count(); ++i) {
    if (!SameText(listed[i], uri)) continue;
    const std::string afterColon = TextAfterChar(':', listed[i]);
    std::string fileName = afterColon;
    // The prefix belongs to the URI, not to the stored file: "DB.results.csv" becomes
    // "results.csv".
    if (fileName.compare(0, std::strlen(kDataPackagePrefix), kDataPackagePrefix) == 0)
      fileName.erase(0, std::strlen(kDataPackagePrefix));
    // The try covers one entry: after a logged failure the loop goes on, and null comes back when
    // no match can be built. The throw for an empty plain name ends in the same handler.
    try {
      // Exported under the file-name part only (ExportGelloFiles): read it from there.
      const std::string plainName = GelloFilePlainName(fileName);
      if (plainName.empty()) throw EQDException(kGelloFileNameSkipped);
      TRef<IRTTIPackage> package = BuildGelloDataPackage(VirtualFileDir() + plainName);
      if (!package) continue;
      GetPackageRegistry()->Replace(package);
      // The key is the name ListPackages shows, in upper case: "repo_db:DB.my file.csv" is kept
      // under "DB.MY FILE", and FindPackage must fold its name the same way. Two files that differ
      // only in extension share a key, and the one built later takes it.
      FBuiltByListedName[UpperCase(ListedPackageName(listed[i]))] = package;
      return package;
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      LogPackageManagerFailure(e, kRepoDBBuildPackageLocation, {uri, afterColon});
    }
  }
  return nullptr;
}

void TDataRepositoryPackageManagerDB::ListPackages(TStringList& names) {
  std::lock_guard<std::recursive_mutex> guard(CS);
  const TStringList& listed = URIListLocked();
  for (int i = 0; i < listed.Count(); ++i) names.Add(ListedPackageName(listed[i]));
}

TRef<IRTTIPackage> TDataRepositoryPackageManagerDB::FindPackage(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(CS);
  // A null from the last step is not remembered, so a file that could not be built is tried again
  // at the next lookup of its name.
  if (TRef<IRTTIPackage> package = TBasePackageManager::FindPackage(name)) return package;
  auto built = FBuiltByListedName.find(UpperCase(name));
  if (built != FBuiltByListedName.end()) return built->second;
  const std::string uri = FindPackageFile(name);
  return uri.empty() ? nullptr : BuildPackage(uri);
}

std::string TDataRepositoryPackageManagerDB::FindPackageFile(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(CS);
  const TStringList& listed = URIListLocked();
  // With "results.csv" and "results.db3" both listed, "DB.results" matches twice and the first one
  // listed is returned.
  for (int i = 0; i < listed.Count(); ++i)
    if (SameText(ListedPackageName(listed[i]), name)) return listed[i];
  return std::string();
}

std::string TDataRepositoryPackageManagerDB::LoadSource(const std::string& fileName) {
  std::string scheme;
  std::string rest;
  if (!SplitPackageURI(fileName, scheme, rest) || scheme != kRepoDBScheme) return std::string();
  TRef<IRTTIPackage> package = FindPackage(PackageNameOfURI(rest));
  return package ? package->asGello() : std::string();
}

std::string TDataRepositoryPackageManagerDB::GetPackageSource(const std::string&, std::string& fileName,
                                                              bool) {
  fileName.clear();
  return std::string();
}

void TDataRepositoryPackageManagerDB::ResetRegistry() {
  std::lock_guard<std::recursive_mutex> guard(CS);
  // List and map must go together: with the map kept, FindPackage would go on returning packages
  // built from the old list.
  FURIList.reset();
  FBuiltByListedName.clear();
  TBasePackageManager::ResetRegistry();
}

TRef<IGelloEditorContext> TDataRepositoryPackageManagerDB::CreateEditorContext(
    const std::string& contextID) {
  return DataRepoContextOf(*this, contextID);
}

// ---------------------------------------------------------------------------------------------
// internal

TRef<IRTTIGlobals> TGlobalsPackageManager::Globals() {
  if (!FGlobals) FGlobals = OCLRegistry().Globals();
  return FGlobals;
}

void TGlobalsPackageManager::ListPackages(TStringList& names) {
  TRef<IRTTIElementList> members = Globals()->GetMembers();
  const int count = CountPackages(members);
  for (int i = 0; i < count; ++i)
    if (TRef<IRTTIPackage> package = PackageAt(members, i)) names.Add(package->GetName());
}

std::string TGlobalsPackageManager::FindPackageFile(const std::string& name) {
  if (!Globals()->FindPackage(name)) return std::string();
  return std::string(kInternalScheme) + ":" + name + kInternalPackageExtension;
}

std::string TGlobalsPackageManager::LoadSource(const std::string& fileName) {
  const std::string name = PackageNameOfURI(fileName);
  if (name.empty()) return std::string();
  TRef<IRTTIPackage> package = Globals()->FindPackage(name);
  return package ? package->asGello() : std::string();
}

std::string TGlobalsPackageManager::GetPackageSource(const std::string& name, std::string& fileName,
                                                     bool) {
  // The extension is added so that LoadSource has one to strip: "DB.results" becomes
  // "internal:DB.results.package" and comes back as "DB.results". Without it the name would shrink
  // to "DB".
  const std::string uri = std::string(kInternalScheme) + ":" + name + kInternalPackageExtension;
  std::string text = LoadSource(uri);
  fileName = text.empty() ? std::string() : uri;
  return text;
}

void TGlobalsPackageManager::ResetRegistry() {
  FGlobals = nullptr;
  TBasePackageManager::ResetRegistry();
}

TRef<IGelloEditorContext> TGlobalsPackageManager::CreateEditorContext(const std::string& contextID) {
  return DataRepoContextOf(*this, contextID);
}

}  // namespace halyard

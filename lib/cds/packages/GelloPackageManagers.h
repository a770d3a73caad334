// The package managers over the local data repository and the OCL registry: GELLO libraries of
// the "GELLO Library" table ("repo_lib:"), data packages made from the files of the "Gello Files"
// table ("repo_db:") and the packages registered already ("internal:"); and the read-only editor
// context through which the development environment shows what such a URI holds.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "cds/ide/GelloIDE_Impl.h"
#include "cds/repository/DataRepositoryGello.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard {

inline constexpr const char* kRepoLibScheme = "repo_lib";
inline constexpr const char* kRepoDBScheme = "repo_db";
inline constexpr const char* kInternalScheme = "internal";
inline constexpr const char* kDataPackagePrefix = "DB.";
inline constexpr const char* kInternalPackageExtension = ".package";
inline constexpr const char* kGelloFilesFolder = "GelloFiles";
inline constexpr const char* kRepoDBGetURIListLocation = "TDataRepositoryPackageManagerDB.GetURIList";
inline constexpr const char* kRepoDBBuildPackageLocation =
    "TDataRepositoryPackageManagerDB.BuildPackage Failed : \"%s\" : %s";

// A read-only context over a text handed in; ShortContext is the id after its first ":".
class TDataRepoEditorContext : public TGelloEditorContext {
 public:
  TDataRepoEditorContext(std::string contextID, const std::string& gelloCode);
  std::string GetShortContext() override;

 private:
  std::unique_ptr<TStringList> FOwnSource;
};

// GELLO libraries kept in the "GELLO Library" table, by library name (case ignored), each behind
// the URI "repo_lib:" + name. The list is read on first use and kept until ResetRegistry.
class TDataRepositoryPackageManagerLib : public TBasePackageManager,
                                         public virtual IGelloIDEPackageManager {
 public:
  ~TDataRepositoryPackageManagerLib() override;

  TRef<IDataRepositoryGELLOLibraryList> DataRepoLibraries();

  // Every row's name, valid or not, in row order.
  void ListPackages(TStringList& names) override;
  TRef<IRTTIPackage> FindPackage(const std::string& name) override;
  // "repo_lib:" + the name as asked, when a library of that name exists.
  std::string FindPackageFile(const std::string& name) override;
  // The first library named as the rest of a URI whose scheme is exactly "repo_lib".
  std::string LoadSource(const std::string& fileName) override;
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  void ResetRegistry() override;
  TRef<IGelloEditorContext> CreateEditorContext(const std::string& contextID) override;

 private:
  std::recursive_mutex CS;
  TRef<IDataRepositoryGELLOLibraryList> FDataRepoLibraries;
};

// Makes the package of a data file ("DB." + its name without extension); raises when the file
// cannot be made into one.
using TGelloDataPackageBuilder = std::function<TRef<IRTTIPackage>(const std::string& fileName)>;
// Replaces how data packages are built (null: the SQL and CSV data packages).
void SetGelloDataPackageBuilder(TGelloDataPackageBuilder builder);
TRef<IRTTIPackage> BuildGelloDataPackage(const std::string& fileName);
// The SQL or CSV data package of a ".db3" or ".csv" file (any other gives one without members).
TRef<IRTTIPackage> BuildSQLDataPackage(const std::string& fileName);

// Data packages made from the ".db3", ".csv" and ".sql" files of the "Gello Files" table: a
// file results.csv is the URI "repo_db:DB.results.csv" and the package "DB.results". On first
// use every file is written into VirtualFileDir and every package built; the list stays until
// ResetRegistry, so a table that arrives later is not seen before then. Repository errors are
// logged, never raised.
class TDataRepositoryPackageManagerDB : public TBasePackageManager,
                                        public virtual IGelloIDEPackageManager {
 public:
  ~TDataRepositoryPackageManagerDB() override;

  // The junk folder's "GelloFiles/", made on first use. Raises as CheckTrustedFolder when it, or
  // a folder above it, may be changed by another user (then no file is written or built).
  std::string VirtualFileDir();
  // The "repo_db:" URIs, built on first use.
  TStringList URIList();
  // The package of a listed URI (scheme case ignored), built and kept; null when none yields one.
  TRef<IRTTIPackage> BuildPackage(const std::string& uri);

  void ListPackages(TStringList& names) override;
  // Kept packages first, by their own and by their listed names; else the listed file built.
  TRef<IRTTIPackage> FindPackage(const std::string& name) override;
  // The URI whose package name equals `name` ignoring case.
  std::string FindPackageFile(const std::string& name) override;
  // The GELLO declaration of the package behind a URI whose scheme is exactly "repo_db".
  std::string LoadSource(const std::string& fileName) override;
  // Data packages have no source of their own (callers use FindPackage): empty text, and
  // `fileName` empty.
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  void ResetRegistry() override;
  TRef<IGelloEditorContext> CreateEditorContext(const std::string& contextID) override;

 private:
  TStringList& URIListLocked();

  std::recursive_mutex CS;
  std::unique_ptr<TStringList> FURIList;
  std::string FVirtualFileDir;
  // Built packages by the package name of their URI (upper case): a file name with blanks gives
  // a package whose own name has none, which the registry alone would not find again.
  std::map<std::string, TRef<IRTTIPackage>> FBuiltByListedName;
};

// The packages registered with the OCL registry, each behind "internal:" + name + ".package".
class TGlobalsPackageManager : public TBasePackageManager, public virtual IGelloIDEPackageManager {
 public:
  // The registry's globals, fetched on first use and kept until ResetRegistry.
  TRef<IRTTIGlobals> Globals();

  void ListPackages(TStringList& names) override;
  std::string FindPackageFile(const std::string& name) override;
  // Folder, scheme and extension are stripped; the rest names the package.
  std::string LoadSource(const std::string& fileName) override;
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  void ResetRegistry() override;
  TRef<IGelloEditorContext> CreateEditorContext(const std::string& contextID) override;

 private:
  TRef<IRTTIGlobals> FGlobals;
};

// The name behind a URI: what follows its last "/" or ":", without extension.
std::string PackageNameOfURI(const std::string& uri);

}  // namespace halyard

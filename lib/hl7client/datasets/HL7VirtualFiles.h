// Virtual files: data files the messaging server distributes by name. A registry maps each
// virtual name to the file holding its current content and that content's MD5 digest; readers
// ask by name, and an update brings every file whose digest differs from the server's list (or
// the local data repository's) up to date.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Encoding.h"
#include "core/ebInterface.h"

namespace halyard {

class TStringList;

inline constexpr const char* kVirtualFilesSection = "VIRTUAL_FILES";
inline constexpr const char* kVirtualFilesFolder = "FILES";
inline constexpr const char* kFileManagerQueryTag = "IFILEMANAGER";
inline constexpr const char* kVirtualFilenameBlank = "A Virtual Filename is blank";
inline constexpr const char* kRealFilenameAsVirtual = "Passing real filename as virtual filename";
inline constexpr const char* kDuplicateVirtualFile = "Duplicate Value:";
inline constexpr const char* kRefusedVirtualFileName = "Refused virtual file name %s";
inline constexpr const char* kUpdatingVirtualFile = "Updating Virtual File \"%s\"";
inline constexpr const char* kUnableToWriteVirtualFile = "Unable to write virtual file \"%s\"";
inline constexpr const char* kFailedToSaveVirtualFile = "Failed to save file: %s";
inline constexpr const char* kVirtualFilesUpdated = "Virtual Files Updated";

// A name the registry takes: one plain file name of at most 255 bytes, not "." or "..", without
// "/", "\", NUL or control characters, and not program code (".dll" or ".exe" in any case).
bool IsSafeVirtualFileName(std::string_view name);

// One entry: the virtual name, the file holding its content and the content's digest.
class TVirtualFile {
 public:
  // Asserts "A Virtual Filename is blank" for an empty name, "Assertion failure" for a name
  // holding a backslash.
  explicit TVirtualFile(std::string virtualFilename);

  const std::string& DiscFileName() const { return FDiscFileName; }
  void SetDiscFileName(std::string value) { FDiscFileName = std::move(value); }
  const std::string& Hash() const { return FHash; }
  void SetHash(std::string value) { FHash = std::move(value); }
  const std::string& VirtualFilename() const { return FVirtualFilename; }
  // The stored form: disc file name, "|", digest; read back trimmed on both sides of the "|".
  std::string INIString() const { return FDiscFileName + "|" + FHash; }
  void SetINIString(std::string_view value);

 private:
  std::string FDiscFileName;
  std::string FHash;
  std::string FVirtualFilename;
};

// The entries sorted by name without regard to case, one per name, persisted in the global
// settings section "VIRTUAL_FILES".
class TVirtualFileList {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
  // Raises EListError "Duplicate Value:<name>" when the name is there.
  TVirtualFile& Add(const std::string& virtualFileName);
  void Delete(std::int32_t index);
  std::int32_t Indexof(std::string_view virtualFileName) const;
  TVirtualFile& GetVirtualFile(std::int32_t index) const;
  // Made and added when missing; asserts for an empty name and for one holding a backslash.
  TVirtualFile& GetVirtualFilebyName(const std::string& virtualFilename);
  const std::string& GetVirtualFilename(std::int32_t index) const;
  void ClearVirtualFileList() { FList.clear(); }
  void AddBuiltInVirtualFile(const std::string& name, const std::string& discFileName);
  // Rewrites the section inside the store's write bracket.
  void Save() const;
  // Reads the section; stored names that are not safe are skipped and logged; the built-in names
  // are added when missing.
  void Load();

 private:
  std::vector<std::unique_ptr<TVirtualFile>> FList;
  // The stored lines the load refused (no name, a name taken, a name that is no plain file
  // name), name and value as stored: written back by Save, never dropped.
  std::vector<std::pair<std::string, std::string>> FUnkept;
};

class IFileManager : public virtual IInterface {
 public:
  virtual void CheckFilesareUptodate() = 0;
  // Owned by the registry; valid until it is next loaded.
  virtual TVirtualFile* GetVirtualFileProperties(std::int32_t index) = 0;
  // The entry's digest equals `hash` exactly; a missing entry is made empty first.
  virtual bool CheckHash(const std::string& virtualFileName, const std::string& hash) = 0;
  virtual std::int32_t Count() = 0;
  // Appends every virtual name in registry order.
  virtual void FileList(TStringList& list) = 0;
  // The content read as text (Windows-1252 when no encoding is given); "" when there is none.
  virtual std::string LoadFileAsString(const std::string& virtualFileName,
                                       std::optional<TTextEncoding> encoding = std::nullopt) = 0;
  virtual void Reload() = 0;
  virtual std::int32_t Indexof(const std::string& virtualFilename) = 0;
  // Raises "Duplicate Value:<name>" for a name that is there; not saved.
  virtual void AddVirtualFile(const std::string& virtualFilename, const std::string& filename,
                              const std::string& hash) = 0;
  virtual void DoThreadedUpdate() = 0;
  virtual void Init() = 0;
  virtual std::vector<std::uint8_t> LoadFileAsBytes(const std::string& virtualFileName) = 0;
  virtual bool VirtualFileExists(const std::string& virtualFilename) = 0;
};

// The registry with its lock; its update only re-hashes the files it has.
class THL7Files : public TebInterfacedObject, public virtual IFileManager {
 public:
  // Re-hashes every entry's file (an absent file has an empty digest) and saves changed digests.
  void CheckFilesareUptodate() override;
  TVirtualFile* GetVirtualFileProperties(std::int32_t index) override;
  bool CheckHash(const std::string& virtualFileName, const std::string& hash) override;
  std::int32_t Count() override;
  void FileList(TStringList& list) override;
  std::string LoadFileAsString(const std::string& virtualFileName,
                               std::optional<TTextEncoding> encoding) override;
  void Reload() override;
  std::int32_t Indexof(const std::string& virtualFilename) override;
  void AddVirtualFile(const std::string& virtualFilename, const std::string& filename,
                      const std::string& hash) override;
  void DoThreadedUpdate() override {}
  void Init() override;
  std::vector<std::uint8_t> LoadFileAsBytes(const std::string& virtualFileName) override;
  bool VirtualFileExists(const std::string& virtualFilename) override;

 protected:
  // The entry's file when it has one that exists, else "".
  std::string ExistingDiscFile(const std::string& virtualFileName);

  std::recursive_mutex FLock;
  TVirtualFileList FVirtualFiles;
};

// The registry of the client: updates from the data repository's "Virtual Files" table when
// there is one, else from the server's "IFILEMANAGER" calls on "DEFAULT".
class TClientHL7Files : public THL7Files {
 public:
  // One update at a time: a call while one runs returns at once. Failures of the server calls
  // end the update and reach the caller.
  void CheckFilesareUptodate() override;
  // Unless an update runs, hands one to the global thread pool.
  void DoThreadedUpdate() override;
  bool Updating() const { return FUpdating.load(); }

  // Stores `content` for `name` under "<data folder>/FILES/" (atomically, mode 0600) and records
  // its digest, unless the content is empty or its digest differs from `expectedHash`. A failure
  // to write leaves the old file and digest, and is logged, not raised. True when stored.
  bool StoreVirtualFile(const std::string& name, const std::string& expectedHash,
                        const std::vector<std::uint8_t>& content);

 private:
  void UpdateFromDataRepository();
  void UpdateFromServer();
  std::atomic<bool> FUpdating{false};
};

// The process's client registry, made on first use.
TRef<IFileManager> GetClientHL7Files();
// Drops it (the unit's finalisation; tests start over with it).
void ReleaseClientHL7Files();
// "<data folder>/FILES" and "<data folder>/FILES/<name>".
std::string VirtualFilesFolder();
std::string VirtualFileTarget(const std::string& name);

// Registers the start-up procedure 90 "HL7VirtualFiles", which loads the registry. Call before
// the framework starts.
void RegisterVirtualFiles();

}  // namespace halyard

// The virtual-file registry and its updates.
#include "hl7client/datasets/HL7VirtualFiles.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "collections/ebPxaPool.h"
#include "core/CharClass.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaThread.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "util/ebBase64.h"
#include "util/ebMD5.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kBuiltInVirtualFiles[] = {"AUSPATH",     "aussie.adm", "CLINICAL",
                                                "medical.adm", "NEHTAPATH",  "PKI_DLL",
                                                "RADIOLOGY",   "Roget.adt"};
constexpr std::size_t kMaxVirtualFileName = 255;
constexpr unsigned kVirtualFileMode = 0600;
constexpr auto kUpdateDelay = std::chrono::milliseconds(100);
constexpr int kStatusTarget = 24;

bool EndsWithText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

void LogLine(int level, const std::string& message, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(level, message, value);
}

void LogVirtualFileException(const Exception& e, const std::string& location) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, true);
}

TRef<IStatusManager> StatusManager() {
  try {
    return Framework()->StatusManager();
  } catch (const Exception&) {
    return nullptr;  // progress texts are not worth failing for
  }
}

// True when the name may be used; otherwise logged.
bool AcceptName(const std::string& name) {
  if (IsSafeVirtualFileName(name)) return true;
  LogLine(2, Format(kRefusedVirtualFileName, {name}), "");
  return false;
}

// Binary search over the sorted entries.
std::vector<std::unique_ptr<TVirtualFile>>::const_iterator LowerBound(
    const std::vector<std::unique_ptr<TVirtualFile>>& list, std::string_view name) {
  return std::lower_bound(list.begin(), list.end(), name,
                          [](const std::unique_ptr<TVirtualFile>& entry, std::string_view key) {
                            return CompareText(entry->VirtualFilename(), key) < 0;
                          });
}

std::string DigestOfFile(const std::string& fileName) {
  if (fileName.empty() || !FileExists(fileName)) return {};
  try {
    return MD5HexOfBytes(LoadFileToBytes(fileName));
  } catch (const Exception&) {
    return {};  // unreadable counts as missing: the next update fetches it again
  }
}

std::mutex& ClientFilesLock() {
  static std::mutex lock;
  return lock;
}

TRef<TClientHL7Files>& ClientFiles() {
  static TRef<TClientHL7Files> files;
  return files;
}

// The background update of the client registry.
class TFileUpdateObject : public TPxaThreadHandler {
 public:
  void ExecuteInThread(TPxaThread&) override {
    std::this_thread::sleep_for(kUpdateDelay);
    try {
      GetClientHL7Files()->CheckFilesareUptodate();
    } catch (const Exception& e) {
      LogVirtualFileException(e, "TFileUpdateObject.ExecuteInThread");
      return;
    }
    if (TRef<IStatusManager> status = StatusManager())
      status->SetStatusGylph(kVirtualFilesUpdated, kStatusTarget, 0);
  }
};

void VirtualFilesStart() { GetClientHL7Files()->Init(); }

}  // namespace

bool IsSafeVirtualFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxVirtualFileName || name == "." || name == "..")
    return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return !EndsWithText(name, ".dll") && !EndsWithText(name, ".exe");
}

// ---------------------------------------------------------------------------------------------
// TVirtualFile and TVirtualFileList

TVirtualFile::TVirtualFile(std::string virtualFilename)
    : FVirtualFilename(std::move(virtualFilename)) {
  HALYARD_ASSERT(!FVirtualFilename.empty(), kVirtualFilenameBlank);
  HALYARD_ASSERT(FVirtualFilename.find('\\') == std::string::npos, "Assertion failure");
}

void TVirtualFile::SetINIString(std::string_view value) {
  const std::size_t bar = value.find('|');
  FDiscFileName = Trim(value.substr(0, bar));
  FHash = bar == std::string_view::npos ? std::string() : Trim(value.substr(bar + 1));
}

TVirtualFile& TVirtualFileList::Add(const std::string& virtualFileName) {
  auto at = LowerBound(FList, virtualFileName);
  if (at != FList.end() && SameText((*at)->VirtualFilename(), virtualFileName))
    throw EListError(std::string(kDuplicateVirtualFile) + virtualFileName);
  auto entry = std::make_unique<TVirtualFile>(virtualFileName);
  TVirtualFile& added = *entry;
  FList.insert(at, std::move(entry));
  return added;
}

void TVirtualFileList::Delete(std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < Count(), "List index out of bounds");
  FList.erase(FList.begin() + index);
}

std::int32_t TVirtualFileList::Indexof(std::string_view virtualFileName) const {
  auto at = LowerBound(FList, virtualFileName);
  if (at == FList.end() || !SameText((*at)->VirtualFilename(), virtualFileName)) return -1;
  return static_cast<std::int32_t>(at - FList.begin());
}

TVirtualFile& TVirtualFileList::GetVirtualFile(std::int32_t index) const {
  HALYARD_ASSERT(index >= 0 && index < Count(), "List index out of bounds");
  return *FList[static_cast<std::size_t>(index)];
}

TVirtualFile& TVirtualFileList::GetVirtualFilebyName(const std::string& virtualFilename) {
  HALYARD_ASSERT(!virtualFilename.empty(), "Assertion failure");
  HALYARD_ASSERT(virtualFilename.find('\\') == std::string::npos, kRealFilenameAsVirtual);
  const std::int32_t index = Indexof(virtualFilename);
  return index >= 0 ? GetVirtualFile(index) : Add(virtualFilename);
}

const std::string& TVirtualFileList::GetVirtualFilename(std::int32_t index) const {
  return GetVirtualFile(index).VirtualFilename();
}

void TVirtualFileList::AddBuiltInVirtualFile(const std::string& name,
                                             const std::string& discFileName) {
  TVirtualFile& entry = Add(name);
  entry.SetDiscFileName(discFileName);
}

void TVirtualFileList::Save() const {
  TRef<IebStorage> storage = Framework()->GlobalStorage();
  if (!storage) return;
  TRef<ISync> sync = Framework()->StorageSync();
  if (sync) sync->BeginWrite();
  try {
    storage->EraseSection(kVirtualFilesSection);
    for (const auto& entry : FList)
      storage->WriteString(kVirtualFilesSection, entry->VirtualFilename(), entry->INIString());
    // The lines the load refused stay as they were: the registry rewrites only what it read.
    for (const auto& [name, value] : FUnkept)
      if (Indexof(name) < 0) storage->WriteString(kVirtualFilesSection, name, value);
    storage->UpdateFile();
  } catch (...) {
    if (sync) sync->EndWrite();
    throw;
  }
  if (sync) sync->EndWrite();
}

void TVirtualFileList::Load() {
  FList.clear();
  FUnkept.clear();
  TStringList lines;
  if (TRef<IebStorage> storage = Framework()->GlobalStorage()) {
    TRef<ISync> sync = Framework()->StorageSync();
    if (sync) sync->BeginRead();
    try {
      storage->ReadSectionValues(kVirtualFilesSection, lines);
    } catch (...) {
      if (sync) sync->EndRead();
      throw;
    }
    if (sync) sync->EndRead();
  }
  for (int index = 0; index < lines.Count(); ++index) {
    const std::string& line = lines[index];
    const std::size_t equals = line.find('=');
    const std::string name = line.substr(0, equals);
    const std::string_view value = equals == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(line).substr(equals + 1);
    if (name.empty() || Indexof(name) >= 0 || !AcceptName(name)) {
      FUnkept.emplace_back(name, value);
      continue;
    }
    Add(name).SetINIString(value);
  }
  for (const char* name : kBuiltInVirtualFiles)
    if (Indexof(name) < 0) Add(name);
}

// ---------------------------------------------------------------------------------------------
// THL7Files

void THL7Files::CheckFilesareUptodate() {
  std::int32_t count = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    count = FVirtualFiles.Count();
  }
  for (std::int32_t index = 0; index < count; ++index) {
    std::string discFileName, virtualName;
    {
      std::lock_guard<std::recursive_mutex> guard(FLock);
      if (index >= FVirtualFiles.Count()) break;  // reloaded meanwhile
      const TVirtualFile& entry = FVirtualFiles.GetVirtualFile(index);
      discFileName = entry.DiscFileName();
      virtualName = entry.VirtualFilename();
    }
    const std::string digest = DigestOfFile(discFileName);
    if (!CheckHash(virtualName, digest)) {
      std::lock_guard<std::recursive_mutex> guard(FLock);
      FVirtualFiles.GetVirtualFilebyName(virtualName).SetHash(digest);
      FVirtualFiles.Save();
    }
  }
}

TVirtualFile* THL7Files::GetVirtualFileProperties(std::int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return &FVirtualFiles.GetVirtualFile(index);
}

bool THL7Files::CheckHash(const std::string& virtualFileName, const std::string& hash) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FVirtualFiles.GetVirtualFilebyName(virtualFileName).Hash() == hash;
}

std::int32_t THL7Files::Count() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FVirtualFiles.Count();
}

void THL7Files::FileList(TStringList& list) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (std::int32_t index = 0; index < FVirtualFiles.Count(); ++index)
    list.Add(FVirtualFiles.GetVirtualFilename(index));
}

std::string THL7Files::ExistingDiscFile(const std::string& virtualFileName) {
  HALYARD_ASSERT(!virtualFileName.empty(), "Assertion failure");
  std::string discFileName;
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const std::int32_t index = FVirtualFiles.Indexof(virtualFileName);
    if (index < 0) return {};
    discFileName = FVirtualFiles.GetVirtualFile(index).DiscFileName();
  }
  return !discFileName.empty() && FileExists(discFileName) ? discFileName : std::string();
}

std::string THL7Files::LoadFileAsString(const std::string& virtualFileName,
                                        std::optional<TTextEncoding> encoding) {
  const std::string discFileName = ExistingDiscFile(virtualFileName);
  if (discFileName.empty()) return {};
  // Read under the lock, so a file being replaced is read whole, old or new.
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return LoadFileToString(discFileName, encoding);
}

std::vector<std::uint8_t> THL7Files::LoadFileAsBytes(const std::string& virtualFileName) {
  const std::string discFileName = ExistingDiscFile(virtualFileName);
  if (discFileName.empty()) return {};
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return LoadFileToBytes(discFileName);
}

void THL7Files::Reload() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FVirtualFiles.Load();
}

std::int32_t THL7Files::Indexof(const std::string& virtualFilename) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FVirtualFiles.Indexof(virtualFilename);
}

void THL7Files::AddVirtualFile(const std::string& virtualFilename, const std::string& filename,
                               const std::string& hash) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TVirtualFile& entry = FVirtualFiles.Add(virtualFilename);
  entry.SetDiscFileName(filename);
  entry.SetHash(hash);
}

void THL7Files::Init() { FVirtualFiles.Load(); }

bool THL7Files::VirtualFileExists(const std::string& virtualFilename) {
  std::string discFileName;
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const std::int32_t index = FVirtualFiles.Indexof(virtualFilename);
    if (index < 0) return false;
    discFileName = FVirtualFiles.GetVirtualFile(index).DiscFileName();
  }
  return !discFileName.empty() && FileExists(discFileName);
}

// ---------------------------------------------------------------------------------------------
// TClientHL7Files

void TClientHL7Files::CheckFilesareUptodate() {
  bool idle = false;
  if (!FUpdating.compare_exchange_strong(idle, true)) return;
  struct TClearUpdating {
    std::atomic<bool>& Flag;
    ~TClearUpdating() { Flag.store(false); }
  } clear{FUpdating};
  THL7Files::CheckFilesareUptodate();
  if (DataRepositoryTableExists(kVirtualFilesTable))
    UpdateFromDataRepository();
  else
    UpdateFromServer();
}

void TClientHL7Files::DoThreadedUpdate() {
  if (FUpdating.load()) return;
  DispatchToGlobalThreadPool(MakeRef<TFileUpdateObject>());
}

void TClientHL7Files::UpdateFromDataRepository() {
  TDataRepositoryVirtualFilesList rows(DataRepositoryRDTList(kVirtualFilesTable, ""));
  for (std::int32_t index = 0; index < rows.GetCount(); ++index) {
    if (!rows.GetValid(index)) continue;
    const std::string name = rows.GetName(index);
    if (!AcceptName(name)) continue;
    const std::string digest = rows.GetHash(index);
    if (!CheckHash(name, digest)) StoreVirtualFile(name, digest, rows.GetFileBytes(index));
  }
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FVirtualFiles.Save();
}

void TClientHL7Files::UpdateFromServer() {
  std::vector<std::pair<std::string, std::string>> published;
  {
    THL7SPRCreate call;
    call.BuildSPRMessage("Z01", kFileManagerQueryTag, "CURRENTFILES");
    call.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    for (std::int32_t index = 0; index < call.RDT_Count(); ++index) {
      TRef<IRDT> row = call.GetRDT(index);
      published.emplace_back(row->GetField_Value(0), row->GetField_Value(1));
    }
  }
  for (const auto& [name, digest] : published) {
    if (!AcceptName(name) || CheckHash(name, digest)) continue;
    THL7SPRCreate call;
    call.BuildSPRMessage("Z01", kFileManagerQueryTag, "LOADFILE");
    call.AddInputParam("Filename", name);
    call.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    std::vector<std::uint8_t> content;
    if (call.RDT_Count() == 1) {
      const std::string text = call.GetRDT(0)->GetField_Value(0);
      std::int64_t length = 0;
      if (TryBase64DecodedLength(text, length))
        content = Base64DecodeToBytes(text);
      else
        LogLine(2, Format(kFailedToSaveVirtualFile, {name}), kBase64InvalidCharacter);
    }
    StoreVirtualFile(name, digest, content);
  }
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FVirtualFiles.Save();
}

bool TClientHL7Files::StoreVirtualFile(const std::string& name, const std::string& expectedHash,
                                       const std::vector<std::uint8_t>& content) {
  const std::string digest = MD5HexOfBytes(content);
  if (TRef<IStatusManager> status = StatusManager())
    status->SetStatusText(kUpdatingVirtualFile, {name}, 0);
  if (content.empty() || digest != expectedHash || !AcceptName(name)) return false;
  const std::string target = VirtualFileTarget(name);
  bool stored = false;
  try {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const std::string folder = VirtualFilesFolder();
    if (!ForceDirectories(folder))
      throw EInOutError(Format("Cannot create folder \"%s\"", {folder}));
    TVirtualFile& entry = FVirtualFiles.GetVirtualFilebyName(name);
    try {
      TAtomicFileWriter writer(target, kVirtualFileMode);
      writer.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size()));
      writer.Commit();
      entry.SetHash(digest);
      stored = true;
    } catch (const Exception& e) {
      // The atomic writer leaves the old file as it was, which matches the old digest.
      LogVirtualFileException(e, Format(kUnableToWriteVirtualFile, {target}));
    }
    entry.SetDiscFileName(target);
  } catch (const Exception& e) {
    LogLine(2, Format(kFailedToSaveVirtualFile, {name}), e.Message());
    LogVirtualFileException(e, "TClientHL7Files.CheckFilesareUptodate");
  }
  return stored;
}

// ---------------------------------------------------------------------------------------------
// The process's registry

TRef<IFileManager> GetClientHL7Files() {
  std::lock_guard<std::mutex> guard(ClientFilesLock());
  if (!ClientFiles()) ClientFiles() = MakeRef<TClientHL7Files>();
  return ClientFiles();
}

void ReleaseClientHL7Files() {
  TRef<TClientHL7Files> released;
  std::lock_guard<std::mutex> guard(ClientFilesLock());
  released = std::move(ClientFiles());
}

std::string VirtualFilesFolder() {
  return IncludeTrailingPathDelimiter(Framework()->Base_Directory()) + kVirtualFilesFolder;
}

std::string VirtualFileTarget(const std::string& name) { return VirtualFilesFolder() + "/" + name; }

void RegisterVirtualFiles() {
  FrameworkReg().RegisterStartupShutDownProcedure(90, "HL7VirtualFiles", VirtualFilesStart,
                                                  nullptr);
}

}  // namespace halyard

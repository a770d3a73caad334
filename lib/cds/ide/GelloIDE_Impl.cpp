/*
 * Supplies the editor with GELLO text and saves it back, finds model packages on disk, and holds
 * the one registered IDE. Package questions go first to the IDE's open modules and then to the
 * attached managers, so unsaved page text wins over stored text unless the caller asks for
 * storage. An editor context comes from the first attached manager that accepts the id, with an
 * in-memory text context as the fallback. Contexts work through a plain list pointer in their base
 * class, which the string and file variants point at a list they own.
 */
#include "cds/ide/GelloIDE_Impl.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "platform/AtomicFile.h"
#include "platform/FolderWalk.h"

namespace halyard {

TGelloEditorContext::TGelloEditorContext(std::string contextID, TStringList* gelloSource, bool readOnly)
    : FContextID(std::move(contextID)), FGelloSource(gelloSource), FReadOnly(readOnly) {}

// An id ending in "/" is still in range here: substr at the string's length gives an empty string,
// so "a/b" yields "b" and "a/" yields "".
std::string TGelloEditorContext::GetShortContext() {
  std::string::size_type slash = FContextID.rfind('/');
  return slash == std::string::npos ? FContextID : FContextID.substr(slash + 1);
}

void TGelloEditorContext::SaveGello(const std::string& gelloCode) {
  if (FGelloSource) FGelloSource->SetText(gelloCode);
}

// The base gets nullptr because FOwnSource is not built until the base constructor has finished;
// the pointer is set in the body.
TGelloStringEditorContext::TGelloStringEditorContext(std::string contextID, const std::string& gelloCode,
                                                     bool readOnly)
    : TGelloEditorContext(std::move(contextID), nullptr, readOnly),
      FOwnSource(std::make_unique<TStringList>()) {
  FOwnSource->SetText(gelloCode);
  FGelloSource = FOwnSource.get();
}

namespace {

// Reads blocks until one returns nothing. Appending by count rather than as a C string keeps zero
// bytes, which UTF-16 text contains.
std::string ReadGelloContextFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  std::string bytes;
  char buffer[65536];
  for (std::int64_t count; (count = file.Read(buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(count));
  return bytes;
}

}  // namespace

TGelloFileEditorContext::TGelloFileEditorContext(const std::string& gelloFileName)
    : TGelloEditorContext(gelloFileName, nullptr, false),
      FOwnSource(std::make_unique<TStringList>()),
      FGelloFileName(gelloFileName) {
  // Read before anything else, so an error raised here leaves no half-filled context behind.
  const std::string bytes = ReadGelloContextFile(gelloFileName);
  TTextEncoding encoding = teANSI;
  FHadBOM = DetectBOM(bytes, encoding) > 0;
  FEncoding = encoding;
  FOwnSource->SetText(DecodeBufferText(bytes, teANSI));
  FGelloSource = FOwnSource.get();
}

std::string TGelloFileEditorContext::GetShortContext() {
  return std::filesystem::path(FGelloFileName).filename().string();
}

void TGelloFileEditorContext::SaveGello(const std::string& gelloCode) {
  // The list is updated first and the file is then written from it. If the write fails, the list
  // already holds the new text while the file keeps the old.
  TGelloEditorContext::SaveGello(gelloCode);
  std::string bytes = FHadBOM ? GetBOM(FEncoding) : std::string();
  bytes += EncodeText(FGelloSource->Text(), FEncoding);
  // Through a temporary beside the file: a failed write leaves the old text.
  WriteFileAtomically(FGelloFileName, bytes);
}

TRef<IGelloEditorContext> TGelloEditorContextList::GetItems(int index) {
  return Supports<IGelloEditorContext>(Get(index));
}

// Searches a copy of the list, so the index describes the moment of the copy and may be stale if
// the list changes afterwards. Items that are not editor contexts never match but still count
// towards the index.
int TGelloEditorContextList::IndexOf(const std::string& contextID) {
  std::vector<TRef<IInterface>> items = Snapshot();
  for (std::size_t i = 0; i < items.size(); ++i) {
    TRef<IGelloEditorContext> context = Supports<IGelloEditorContext>(items[i]);
    if (context && context->GetContextID() == contextID) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------

TRef<IGelloModule> TIDEPackageManager::OpenModule(const std::string& packageName) {
  if (!FIDE) return nullptr;
  const int count = FIDE->ModuleCount();
  for (int i = 0; i < count; ++i) {
    TRef<IGelloModule> module = FIDE->Modules(i);
    if (module && module->GetPackageName() == packageName) return module;
  }
  return nullptr;
}

void TIDEPackageManager::ListPackages(TStringList& names) {
  // Held just for its lifetime: the reference is dropped on return, also when the listing throws.
  TRef<IInterface> busy = FIDE ? FIDE->BusyCursor() : nullptr;
  TAggregatePackageManager::ListPackages(names);
}

bool TIDEPackageManager::IsPackageModified(const std::string& name) {
  if (TRef<IGelloModule> module = OpenModule(name)) return module->GetModified();
  return TAggregatePackageManager::IsPackageModified(name);
}

std::string TIDEPackageManager::GetPackageSource(const std::string& name, std::string& fileName,
                                                 bool fromStorage) {
  if (!fromStorage) {
    if (TRef<IGelloModule> module = OpenModule(name)) {
      fileName = module->GetURI();
      return module->GetSourceCode();
    }
  }
  // Cleared so that a name left over from the caller is not taken for the source's location.
  fileName.clear();
  return TAggregatePackageManager::GetPackageSource(name, fileName, fromStorage);
}

TRef<IGelloEditorContext> TIDEPackageManager::CreateEditorContext(const std::string& contextID) {
  auto leaves = MakeRef<TRTTPackageManagerList>();
  CollectManagers(leaves);
  for (int i = 0; i < leaves->GetCount(); ++i) {
    TRef<IGelloIDEPackageManager> leaf = Supports<IGelloIDEPackageManager>(leaves->GetItems(i));
    if (!leaf) continue;
    if (TRef<IGelloEditorContext> context = leaf->CreateEditorContext(contextID)) return context;
  }
  // Saving to this context changes its own lines and writes no file.
  return MakeRef<TGelloStringEditorContext>(contextID, LoadSource(contextID), false);
}

// ---------------------------------------------------------------------------------------------

namespace {

bool IDEFileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Runs of separators give no empty entries: ".a, .b" becomes ".a" and ".b".
std::vector<std::string> IDEFileExtensions(const std::string& extensions) {
  std::vector<std::string> out;
  std::string current;
  for (char c : extensions) {
    if (c == ' ' || c == ',' || c == ';' || c == '\t') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// The folder must not be empty, since back() needs a character; FindFile skips empty paths before
// calling.
std::string IDEWithSlash(const std::string& folder) {
  return folder.back() == '/' ? folder : folder + '/';
}

}  // namespace

// Returns a copy, so FindFile can insert "." without changing the IDE's own list. Without an IDE
// the copy is empty: FindFile still looks in ".", while ListPackages finds nothing.
TStringList TIDEFilePackageManager::SearchPaths() {
  TStringList paths;
  if (FIDE) {
    if (TRef<IGelloSearchPaths> searchPaths = FIDE->GetSearchPaths()) paths.AddStrings(searchPaths->Getpaths());
  }
  return paths;
}

bool TIDEFilePackageManager::FindFile(const std::string& name, const std::string& extensions,
                                      std::string& fileName) {
  fileName.clear();
  if (IDEFileExists(name)) {
    fileName = name;
    return true;
  }
  TStringList paths = SearchPaths();
  if (paths.IndexOf(".") < 0) paths.Insert(0, ".");
  const std::vector<std::string> suffixes = IDEFileExtensions(extensions);
  // Folder order outranks extension order: with paths "." and "lib" and extensions ".a .b",
  // "./x.b" is chosen before "lib/x.a".
  for (int i = 0; i < paths.Count(); ++i) {
    if (paths[i].empty()) continue;
    const std::string folder = IDEWithSlash(paths[i]);
    for (const std::string& suffix : suffixes) {
      const std::string candidate = folder + name + suffix;
      if (IDEFileExists(candidate)) {
        fileName = candidate;
        return true;
      }
    }
  }
  fileName = "_nonexistent_";
  return false;
}

void TIDEFilePackageManager::ListPackages(TStringList& names) {
  TStringList paths = SearchPaths();
  std::set<std::string> seen;
  for (int i = 0; i < paths.Count(); ++i) {
    if (paths[i].empty()) continue;
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (const std::filesystem::directory_entry& it : FolderEntries(paths[i], error)) {
      if (it.path().extension() == kGelloModelExtension && it.is_regular_file(error))
        found.push_back(it.path());
    }
    // Directory order is unspecified, so sorting makes the result repeatable within a folder; the
    // folders themselves stay in search-path order.
    std::sort(found.begin(), found.end());
    for (const std::filesystem::path& file : found) {
      std::error_code canonicalError;
      // Resolves links and relative parts so that one file reached through two paths has one key.
      // The key is the full path, not the name: "a/x.gello_model" and "b/x.gello_model" both reach
      // names.Add as "x".
      std::filesystem::path full = std::filesystem::weakly_canonical(file, canonicalError);
      if (canonicalError) full = std::filesystem::absolute(file).lexically_normal();
      if (seen.insert(full.string()).second) names.Add(file.stem().string());
    }
  }
}

TRef<IGelloEditorContext> TIDEFilePackageManager::CreateEditorContext(const std::string& contextID) {
  if (!IDEFileExists(contextID)) return nullptr;
  return MakeRef<TGelloFileEditorContext>(contextID);
}

// ---------------------------------------------------------------------------------------------

namespace {

// A function-local static is built on first use, so registering during another file's static
// initialization works too. Hold this lock whenever RegisteredGelloIDE is touched.
std::mutex& RegisteredGelloIDELock() {
  static std::mutex lock;
  return lock;
}

TRef<IGelloIDE>& RegisteredGelloIDE() {
  static TRef<IGelloIDE> ide;
  return ide;
}

}  // namespace

void RegisterGelloIDE(const TRef<IGelloIDE>& ide) {
  std::lock_guard<std::mutex> guard(RegisteredGelloIDELock());
  RegisteredGelloIDE() = ide;
}

void UnregisterGelloIDE() {
  // Declared before the guard and therefore destroyed after it: if this was the last reference,
  // the IDE is torn down with the mutex free. A teardown that called back into these functions
  // under the lock would deadlock, as std::mutex is not recursive.
  TRef<IGelloIDE> released;
  std::lock_guard<std::mutex> guard(RegisteredGelloIDELock());
  released.swap(RegisteredGelloIDE());
}

TRef<IGelloIDE> GetGelloIDE() {
  std::lock_guard<std::mutex> guard(RegisteredGelloIDELock());
  if (!RegisteredGelloIDE()) throw Exception(kNoGelloIDERegistered);
  // The returned reference is copied before the guard unlocks, so the caller keeps the IDE alive
  // even if it is unregistered straight afterwards.
  return RegisteredGelloIDE();
}

}  // namespace halyard

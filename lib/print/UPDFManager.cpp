// Temporary PDFs in one private folder, and the viewers that show them in panels.
#include "print/UPDFManager.h"

#include <sys/stat.h>

#include <filesystem>

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "platform/FolderWalk.h"

namespace halyard {

namespace {

// Runs one shared manager that stores temporary PDFs through a file repository and hands panels to
// registered viewers. The manager clears old PDFs from its folder when it is made and deletes the
// listed ones when it is destroyed. Documents come in as streams and are later read back by full
// path, which must lie directly in that folder. The lock guards making and releasing the shared
// instance.
TebCreationLock GPDFViewManagerLock;
TRef<IPDFViewManager> GPDFViewManager;

// The stream from its position on, as a stream of its own.
void CopyRest(TStream& from, TMemoryStream& to) {
  const std::int64_t rest = std::max<std::int64_t>(0, from.Size() - from.Position());
  std::string bytes(static_cast<std::size_t>(rest), '\0');
  if (rest > 0) from.ReadBuffer(bytes.data(), rest);
  if (rest > 0) to.WriteBuffer(bytes.data(), rest);
}

}  // namespace

// A base of "/srv/app" gives "/srv/app/TEMP/"; an empty base gives the relative "TEMP/".
std::string PrintTempFolder() {
  std::string base = Framework()->Base_Directory();
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "TEMP/";
}

void MakePrivateFolder(const std::string& folder) {
  std::error_code error;
  // The error is not examined here; the directory check that follows decides whether the folder is
  // usable, whether new or already there.
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error))
    throw EInOutError("Cannot create directory '" + folder + "'");
  ::chmod(folder.c_str(), 0700);
}

TPDFViewManager::TPDFViewManager(const std::string& baseDirectory)
    : FFileRepository(MakeRef<TFileRepository>(baseDirectory)) {
  // The repository has already added the trailing delimiter, and the folder must exist before its
  // entries are walked.
  const std::string folder = FFileRepository->GetRootDirectory();
  MakePrivateFolder(folder);
  std::error_code error;
  for (const auto& entry : FolderEntries(folder, error)) {
    std::error_code entryError;
    if (entry.is_regular_file(entryError) && SameText(entry.path().extension().string(), ".pdf"))
      std::filesystem::remove(entry.path(), entryError);  // one that can't go stays
  }
}

TPDFViewManager::~TPDFViewManager() {
  try {
    FFileRepository->DeleteFiles();
  } catch (...) {
    // What can't be deleted now goes at the next start.
  }
}

std::string TPDFViewManager::AddDocumentStream(const std::string& fileName, TStream& document) {
  TMemoryStream rest;
  // AddFileStream reads a stream from its first byte, so the remainder is copied into its own
  // stream first: with 1000 bytes and position 200, the file gets the last 800.
  CopyRest(document, rest);
  return FFileRepository->AddFileStream(fileName, rest);
}

void TPDFViewManager::RegisterViewer(const std::string& viewerName, TRef<IPDFViewer> viewer) {
  const std::string key = UpperCase(viewerName);
  for (auto& [name, held] : FViewers)
    if (name == key) {
      // Replacing in place keeps the entry's position, which matters because SetupPanel falls back
      // to the first entry.
      held = std::move(viewer);
      return;
    }
  FViewers.emplace_back(key, std::move(viewer));
}

void TPDFViewManager::RemoveDocument(const std::string& fileName) {
  FFileRepository->DeleteFile(fileName);
}

void TPDFViewManager::SetupPanel(void* panel, const std::string& fileName) {
  // The fallback below needs at least one entry, since front() on an empty vector is undefined.
  if (FViewers.empty()) return;
  const std::string wanted = UpperCase(FrameworkConfig()->HTMLConfig()->GetPDFViewer());
  for (const auto& [name, viewer] : FViewers)
    if (name == wanted) {
      viewer->SetupPanel(panel, fileName);
      return;
    }
  FViewers.front().second->SetupPanel(panel, fileName);
}

bool TPDFViewManager::FindDocument(const std::string& reference,
                                   std::vector<std::uint8_t>& document) {
  // The root ends in "/", so what follows it must be a bare file name. With root "/srv/TEMP/",
  // "/srv/TEMP/a.pdf" leaves "a.pdf", but "/srv/TEMP/../x" leaves "../x" and is refused. The
  // output is filled only on success.
  const std::string root = FFileRepository->GetRootDirectory();
  if (reference.compare(0, root.size(), root) != 0) return false;
  const std::string name = reference.substr(root.size());
  try {
    CheckPlainFileName(name);
  } catch (const Exception&) {
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(reference, bytes)) return false;
  document.assign(bytes.begin(), bytes.end());
  return true;
}

TRef<IPDFViewManager> PDFViewManager() {
  if (!GPDFViewManager) {
    TCreationLockGuard guard(GPDFViewManagerLock);
    // Checked again under the lock, as another thread may have made the manager while this one
    // waited.
    if (!GPDFViewManager) GPDFViewManager = MakeRef<TPDFViewManager>(PrintTempFolder());
  }
  return GPDFViewManager;
}

void ReleasePDFViewManager() {
  TCreationLockGuard guard(GPDFViewManagerLock);
  // Drops only this reference, so other holders keep the manager alive. The next PDFViewManager
  // call makes a new one with no viewers registered.
  GPDFViewManager = nullptr;
}

}  // namespace halyard

// Merge groups in the temporary folder, and the merge through qpdf.
#include "print/UPDFMergeManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/Streams.h"
#include "core/ebException.h"
#include "images/PDFDocuments.h"
#include "platform/FolderWalk.h"
#include "print/UPDFManager.h"

namespace halyard {

namespace {

// Held while the shared manager below is made or dropped, so neither step can interleave with the
// other.
TebCreationLock GPDFMergeManagerLock;
TRef<IPDFMergeManager> GPDFMergeManager;

// The merge groups earlier runs left in `folder`, with everything in them; failures are not
// checked. Files directly in the folder are the PDF view manager's (it clears its own left-overs
// at its start), so a page showing one keeps it.
void RemoveLeftOverGroups(const std::string& folder) {
  // The error codes here and below are filled and ignored: a folder that can't be read or removed
  // must not stop the manager from starting.
  std::error_code error;
  for (const auto& entry : FolderEntries(folder, error)) {
    std::error_code entryError;
    // An entry whose type can't be read counts as no directory and stays.
    if (entry.is_directory(entryError)) std::filesystem::remove_all(entry.path(), entryError);
  }
}

}  // namespace

// Appends the number straight to `parent`, so `parent` must end with its delimiter: "/tmp/p/" and
// 42 make "/tmp/p/42", returned as "/tmp/p/42/".
std::string CreateRandomTempFolder(const std::string& parent) {
  // The generator is shared by all callers and changes with each draw, so the draw is locked;
  // mkdir runs outside the lock.
  static std::mutex drawLock;
  static std::mt19937 draw{std::random_device{}()};
  std::uniform_int_distribution<int> number(0, 999);
  std::string path;
  for (int attempt = 0; attempt < 5000; ++attempt) {
    {
      std::lock_guard<std::mutex> guard(drawLock);
      path = parent + std::to_string(number(draw));
    }
    // mkdir both tests and claims the name in one step, so two callers drawing the same number
    // can't both get the folder.
    if (::mkdir(path.c_str(), 0700) == 0) return path + "/";
    // A taken name is worth another draw; another error, such as a missing parent, would come back
    // each time, so it ends the loop at once.
    if (errno != EEXIST) break;
  }
  throw EInOutError("Cannot create directory '" + path + "'");
}

// Adds the missing delimiter because group numbers are appended directly; an empty path stays
// empty instead of turning into the root "/".
TPDFMergeManager::TPDFMergeManager(const std::string& baseDirectory)
    : FBaseDirectory(baseDirectory.empty() || baseDirectory.back() == '/' ? baseDirectory
                                                                          : baseDirectory + "/") {
  MakePrivateFolder(FBaseDirectory);
  RemoveLeftOverGroups(FBaseDirectory);
}

TPDFMergeManager::~TPDFMergeManager() {
  // Each group has its own try, so one that fails doesn't keep the rest from being deleted, and no
  // exception leaves the destructor.
  for (std::size_t i = FPDFGroupList.size(); i-- > 0;) {
    try {
      FPDFGroupList[i]->DeleteFiles();
    } catch (...) {
      // The next start empties the base folder.
    }
  }
}

// Compares the text exactly, so callers pass the folder just as NewPDFMergeGroup returned it,
// delimiter included. The pointer holds no reference and is good while the group stays in the
// list.
IFileRepository* TPDFMergeManager::Group(const std::string& subDirectory) {
  for (const TRef<IFileRepository>& group : FPDFGroupList)
    if (group->GetRootDirectory() == subDirectory) return group.get();
  return nullptr;
}

std::string TPDFMergeManager::AddPDFStream(const std::string& subDirectory,
                                           const std::string& fileName, TStream& stream) {
  IFileRepository* group = Group(subDirectory);
  return group ? group->AddFileStream(fileName, stream) : std::string();
}

std::string TPDFMergeManager::NewPDFMergeGroup() {
  const std::string folder = CreateRandomTempFolder(FBaseDirectory);
  FPDFGroupList.push_back(MakeRef<TFileRepository>(folder));
  return folder;
}

void TPDFMergeManager::RemovePDF(const std::string& subDirectory, const std::string& fileName) {
  if (IFileRepository* group = Group(subDirectory)) group->DeleteFile(fileName);
}

void TPDFMergeManager::RemovePDFMergeGroup(const std::string& subDirectory) {
  // Erasing inside the loop is fine because the method returns straight after it.
  for (std::size_t i = FPDFGroupList.size(); i-- > 0;) {
    if (FPDFGroupList[i]->GetRootDirectory() != subDirectory) continue;
    FPDFGroupList[i]->DeleteFiles();
    std::error_code error;
    std::filesystem::remove_all(subDirectory, error);
    FPDFGroupList.erase(FPDFGroupList.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// Loads and checks all files before the first write, which is why a failure leaves `stream`
// untouched. An empty list writes nothing.
void TMergePDFInMainThread::GenerateInMainThread(TStream& stream,
                                                 const std::vector<std::string>& attachments) {
  if (attachments.empty()) return;
  std::string primary;
  try {
    // The text "unreadable" stays inside this function: the handler below replaces it with the
    // message callers see.
    if (!ReadWholeFile(attachments[0], primary)) throw EInOutError("unreadable");
    primary = SoundPDFCopy(primary, attachments[0]);
  } catch (const std::exception&) {
    RaiseInPlaceOf(
        Exception("Unable to load FAttachmentStringList[0] to merge with other PDF attachments"));
  }
  std::vector<std::string> others;
  for (std::size_t i = 1; i < attachments.size(); ++i) {
    std::string bytes;
    try {
      if (!ReadWholeFile(attachments[i], bytes)) throw EInOutError("unreadable");
      others.push_back(SoundPDFCopy(bytes, attachments[i]));
    } catch (const std::exception&) {
      RaiseInPlaceOf(
          EQDException("Unable to load " + attachments[i] + " to merge with primary PDF report"));
    }
  }
  const std::string merged = JoinPDFDocuments(primary, others);
  if (!merged.empty()) stream.WriteBuffer(merged.data(), static_cast<std::int64_t>(merged.size()));
}

TRef<IPDFMergeManager> PDFMergeManager() {
  if (!GPDFMergeManager) {
    TCreationLockGuard guard(GPDFMergeManagerLock);
    if (!GPDFMergeManager) GPDFMergeManager = MakeRef<TPDFMergeManager>(PrintTempFolder());
  }
  return GPDFMergeManager;
}

// Call this when no merge group is in use: the next PDFMergeManager() call makes a new manager,
// whose constructor clears the group folders.
void ReleasePDFMergeManager() {
  TCreationLockGuard guard(GPDFMergeManagerLock);
  GPDFMergeManager = nullptr;
}

}  // namespace halyard

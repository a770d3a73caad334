/*
 * Writes merged letters to private temporary files tied to a shared handle, and supplies the
 * history object for a patient. WriteEHRTempRTFFile prepares the folder, creates the file, and
 * only then runs the renderer and writes its text, so the handle can clean up after a failure in
 * either step. CreateEHRObjectForPID asks the factory held in one process-wide hook and uses the
 * null object when there is no factory or it returns null.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/Exception.h"
#include "core/ScopedFd.h"
#include "editing/EHRObjectIntf.h"
#include "editing/EditingHook.h"
#include "platform/FolderWalk.h"
#include "print/UPDFManager.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kEHRTempSuffix = ".rtf";

[[noreturn]] void RaiseEHRTempFileError(const std::string& what, const std::string& path,
                                        int error) {
  throw EInOutError(what + " '" + path + "': " +
                    std::error_code(error, std::generic_category()).message());
}

void WriteAllToEHRTempFile(int fd, const std::string& text, const std::string& path) {
  std::size_t written = 0;
  while (written < text.size()) {
    // One write may take fewer bytes than asked, so the loop goes on from the count already
    // written.
    const ssize_t step = ::write(fd, text.data() + written, text.size() - written);
    if (step < 0) {
      if (errno == EINTR) continue;
      RaiseEHRTempFileError("Cannot write", path, errno);
    }
    written += static_cast<std::size_t>(step);
  }
}

TEditingHook<TEHRObjectFactory>& EHRObjectFactory() {
  static TEditingHook<TEHRObjectFactory> hook;
  return hook;
}

}  // namespace

TEHRTempFile::~TEHRTempFile() {
  std::error_code ignored;
  std::filesystem::remove(FPath, ignored);
}

std::string EHRTempFolder() {
  const std::string folder = PrintTempFolder() + "EHR/";
  MakePrivateFolder(folder);
  static std::once_flag cleared;
  std::call_once(cleared, ClearEHRTempFolder);
  return folder;
}

void ClearEHRTempFolder() {
  // The path is built here and not taken from EHRTempFolder, which runs this function inside
  // call_once; calling back into it on that first run would deadlock.
  const std::string folder = PrintTempFolder() + "EHR/";
  std::error_code error;
  for (const auto& entry : FolderEntries(folder, error)) {
    std::error_code entryError;
    if (entry.is_regular_file(entryError)) std::filesystem::remove(entry.path(), entryError);
  }
}

TEHRTempFileHandle WriteEHRTempRTFFile(const TEHRMergeRenderer& renderer, int fieldsSet) {
  // mkstemps replaces the six X characters inside this string, so path then holds the real name.
  // Its suffix length of 4 must match kEHRTempSuffix.
  std::string path = EHRTempFolder() + "ehr-XXXXXX" + kEHRTempSuffix;
  // mkstemps makes the file with mode 0600 and never reuses an existing name.
  TScopedFd fd(::mkstemps(path.data(), 4));
  if (!fd) RaiseEHRTempFileError("Cannot create a temporary file in", EHRTempFolder(), errno);
  // From here the handle removes the file, also when the merge or the writing raises.
  auto handle = std::make_shared<const TEHRTempFile>(path);
  const std::string rtf = renderer ? renderer(fieldsSet) : std::string();
  WriteAllToEHRTempFile(fd.Get(), rtf, path);
  // The descriptor is released first so that TScopedFd does not close it again, and the result is
  // checked because a write error may surface only at close.
  if (::close(fd.Release()) != 0) RaiseEHRTempFileError("Cannot write", path, errno);
  return handle;
}

TRef<ISinglePatient> TEHRDataNullObject::GetEMR() {
  if (!FEMR) FEMR = CreateSinglePatientFromHL7Data("");
  return FEMR;
}

void TEHRDataNullObject::SaveEditedMessage(const std::string&) {
  throw EHL7Exception("No patient history to save");
}

void SetEHRObjectFactory(TEHRObjectFactory factory) {
  EHRObjectFactory().Set(std::move(factory));
}

TRef<IEHRObject> CreateEHRObjectForPID(const TRef<IPID>& pid) {
  if (TEHRObjectFactory factory = EHRObjectFactory().Get())
    if (TRef<IEHRObject> object = factory(pid)) return object;
  return MakeRef<TEHRDataNullObject>();
}

}  // namespace halyard

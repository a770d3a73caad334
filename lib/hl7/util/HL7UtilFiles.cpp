// Names of output files and folders, each created as it is named.
#include "hl7/util/HL7UtilFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

#include "core/CharClass.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/StrCase.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "platform/AtomicFile.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"
#include "util/ebCommon.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kFolderTooLong = "Folder path too long to save output. %s";
constexpr const char* kCannotCreateDirectory = "Cannot create directory \"%s\"";
constexpr const char* kCannotCreateFile = "Cannot create file \"%s\": %s";
// Longer "extensions" are not extensions; they are cut so that a name always has room.
constexpr std::size_t kMaxExtensionBytes = 64;

std::string WithDelimiter(const std::string& folder) {
  return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}

std::string CutBytes(const std::string& text, std::size_t maxBytes) {
  return text.substr(0, Utf8SafeCut(text, maxBytes));
}

// A name part from a caller or a message with the characters that could leave the folder or
// end the name early removed, and no leading dots.
std::string SafeNamePart(std::string_view text, bool dropLeadingDots) {
  std::string part;
  for (char c : text)
    if (c != '/' && c != '\\' && c != '\0') part += c;
  if (dropLeadingDots) part.erase(0, part.find_first_not_of('.'));
  return part;
}

std::string SafeExtension(std::string_view extension) {
  return CutBytes(SafeNamePart(extension, false), kMaxExtensionBytes);
}

// base + tail, the base cut so that the name has at most kMaxNameBytes.
std::string ComposeName(const std::string& base, const std::string& tail) {
  return CutBytes(base, kMaxNameBytes - tail.size()) + tail;
}

// The file-name part of a name that may carry folders of either kind of delimiter.
std::string FileNamePart(const std::string& fileName) {
  const std::size_t delimiter = fileName.find_last_of("/\\");
  return delimiter == std::string::npos ? fileName : fileName.substr(delimiter + 1);
}

std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A path names a plain file directly inside the folder.
bool IsInsideFolder(const std::string& path, const std::string& folderWithDelimiter) {
  if (!path.starts_with(folderWithDelimiter)) return false;
  const std::string_view name = std::string_view(path).substr(folderWithDelimiter.size());
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos;
}

// Creates the file only when nothing of that name exists (a link included); false when
// something does.
bool CreateNewFile(const std::string& path, mode_t mode) {
  TScopedFd file(RetryOnEintr([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  }));
  if (file) return true;
  const int error = errno;
  if (error == EEXIST) return false;
  throw EQDException(kCannotCreateFile, {path, ErrnoText(error)});
}

// Takes a free name: true when `path` is now the caller's, false when a file has it already.
using TClaim = std::function<bool(const std::string& path)>;

TClaim EmptyFileClaim(mode_t mode) {
  return [mode](const std::string& path) { return CreateNewFile(path, mode); };
}

std::string UniqueNameIn(const std::string& folder, const std::string& extension,
                         const TClaim& claim) {
  const std::string folderWithDelimiter = WithDelimiter(folder);
  const std::string tail = "-" + std::to_string(::getpid()) + SafeExtension(extension);
  for (;;) {
    const std::string sequence = std::to_string(HL7RegistrarServices()->cdsID());
    const std::string path = folderWithDelimiter + PadLeft(sequence, 8, '0') + tail;
    if (claim(path)) return path;
  }
}

std::string UniqueFileIn(const std::string& folder, const std::string& extension, mode_t mode) {
  return UniqueNameIn(folder, extension, EmptyFileClaim(mode));
}

// The tail of a candidate name (number and extension) for counter 0 (no number), 1, 2 ...
using TTail = std::function<std::string(int counter)>;

// A path cut to kMaxOutputPath bytes that ends with `firstTail`, then with tail(1), tail(2) ...
// until one is free; raises when the cut would leave the folder.
std::string CreateCutPath(const std::string& longPath, const std::string& folderWithDelimiter,
                          const std::string& firstTail, const TTail& tail,
                          const TClaim& claim = EmptyFileClaim(0666)) {
  for (int counter = 0;; ++counter) {
    const std::string ending = counter == 0 ? firstTail : tail(counter);
    const std::string path = CutBytes(longPath, kMaxOutputPath - ending.size()) + ending;
    if (!IsInsideFolder(path, folderWithDelimiter)) throw EQDException(kFolderTooLong, {longPath});
    if (claim(path)) return path;
  }
}

// Base name and extension as the output routines split them: the extension from the last dot,
// the base name cut before the first occurrence of the extension.
void SplitOutputName(const std::string& fileName, const char* emptyBase, std::string& base,
                     std::string& extension) {
  const std::string name = FileNamePart(fileName);
  extension = ExtensionOf(name);
  base = extension.empty() ? name : name.substr(0, name.find(extension));
  base = SafeNamePart(base, true);
  extension = SafeExtension(extension);
  if (base.empty()) base = emptyBase;
}

std::string NumberSuffix(int counter) {
  return counter == 0 ? std::string() : "_" + std::to_string(counter);
}

}  // namespace

std::string MakeUniqueFileName(const std::string& folder, const std::string& extension) {
  return UniqueFileIn(folder, extension, 0666);
}

namespace {

// The program's own temporary folder, kept to its owner: the temporary-files service refuses a
// folder that is not ours (or not a folder) rather than let anything be written into it.
std::string OwnTempFolder() {
  return GetLocalTempDirectory();
}

// 8-4-4-4-12 hexadecimal digits with hyphens, as NewGUIDText writes them (either case).
bool IsGUIDName(std::string_view name) {
  if (name.size() != 36) return false;
  for (std::size_t index = 0; index < name.size(); ++index) {
    const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
    if (hyphen ? name[index] != '-' : !IsHexDigit(name[index])) return false;
  }
  return true;
}

}  // namespace

std::string MakeUniqueTempFileName(const std::string& extension) {
  return UniqueFileIn(OwnTempFolder(), extension, 0600);
}

std::string MakeGUIDTempFileName() {
  const std::string folder = WithDelimiter(OwnTempFolder());
  for (;;) {
    const std::string path = folder + NewGUIDText();
    if (CreateNewFile(path, 0600)) return path;
  }
}

void RemoveStaleGUIDTempFiles(std::chrono::seconds maxAge) {
  std::string folder;
  try {
    folder = OwnTempFolder();
  } catch (const Exception&) {
    return;
  }
  const auto now = std::chrono::system_clock::now();
  std::error_code error;
  for (const std::filesystem::directory_entry& entry :
       FolderEntries(folder, error)) {
    if (!IsGUIDName(entry.path().filename().string())) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid())
      continue;
    const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    if (now - modified <= maxAge) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

std::string MakeArchiveFileName(const std::string& fileName, const std::string& folder) {
  if (fileName.empty()) return MakeUniqueFileName(folder, ".HL7");
  const std::string name = FileNamePart(fileName);
  const std::string extension = SafeExtension(ExtensionOf(name));
  std::string base = SafeNamePart(name.substr(0, name.size() - ExtensionOf(name).size()), true);
  if (base.empty()) base = "HL7data";
  // The number follows the extension: "report.hl7_1".
  auto tail = [&](int counter) { return extension + NumberSuffix(counter); };
  auto cutTail = [&](int counter) { return extension + "_" + std::to_string(counter); };
  const std::string folderWithDelimiter = WithDelimiter(folder);
  for (int counter = 0;; ++counter) {
    const std::string ending = tail(counter);
    const std::string path = folderWithDelimiter + ComposeName(base, ending);
    if (path.size() > kMaxOutputPath)
      return CreateCutPath(path, folderWithDelimiter, ending, cutTail);
    if (CreateNewFile(path, 0666)) return path;
  }
}

namespace {

std::string OutputFileName(const std::string& fileName, const std::string& folder,
                           const TClaim& claim) {
  if (fileName.empty()) return UniqueNameIn(folder, ".HL7", claim);
  std::string base, extension;
  SplitOutputName(fileName, "HL7data", base, extension);
  // The number goes before the extension: "lab_1.hl7".
  auto tail = [&](int counter) { return NumberSuffix(counter) + extension; };
  auto cutTail = [&](int counter) { return "_" + std::to_string(counter) + extension; };
  const std::string folderWithDelimiter = WithDelimiter(folder);
  for (int counter = 0;; ++counter) {
    const std::string path = folderWithDelimiter + ComposeName(base, tail(counter));
    if (path.size() > kMaxOutputPath)
      return CreateCutPath(path, folderWithDelimiter, extension, cutTail, claim);
    if (claim(path)) return path;
  }
}

bool NumberedFileName(const std::string& fileName, const std::string& folder, std::string& path,
                      const TClaim& claim) {
  if (fileName.empty()) {
    path = UniqueNameIn(folder, ".HL7", claim);
    return false;
  }
  std::string base, extension;
  SplitOutputName(fileName, "NoFilenameSupplied", base, extension);
  const std::string folderWithDelimiter = WithDelimiter(folder);
  for (int counter = 0;; ++counter) {
    const std::string candidate =
        folderWithDelimiter + ComposeName(base, NumberSuffix(counter) + extension);
    if (claim(candidate)) {
      path = candidate;
      return counter > 0;
    }
  }
}

// The content goes to a temporary file of the folder first and takes its name when whole. The
// temporary is named after `fileName` (short enough for the temporary's own additions), which
// failures then name.
TClaim FinishedFileClaim(const std::string& fileName, const std::string& folder,
                         std::string_view data, std::unique_ptr<TAtomicFileWriter>& writer) {
  std::string name = CutBytes(SafeNamePart(FileNamePart(fileName), true), 128);
  if (name.empty()) name = "HL7data";
  writer = std::make_unique<TAtomicFileWriter>(WithDelimiter(folder) + name, std::nullopt,
                                               nullptr, TAtomicTarget::NameUsedOnce);
  writer->WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  return [&writer](const std::string& path) { return writer->CommitAsNewFile(path); };
}

}  // namespace

std::string MakeOutputFileName(const std::string& fileName, const std::string& folder) {
  return OutputFileName(fileName, folder, EmptyFileClaim(0666));
}

std::string FreeOutputFileName(const std::string& fileName, const std::string& folder) {
  return OutputFileName(fileName, folder, [](const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) return false;
    if (errno == ENOENT) return true;
    throw EQDException(kCannotCreateFile, {path, ErrnoText(errno)});
  });
}

std::string WriteNewOutputFile(const std::string& fileName, const std::string& folder,
                               std::string_view data) {
  std::unique_ptr<TAtomicFileWriter> writer;
  return OutputFileName(fileName, folder, FinishedFileClaim(fileName, folder, data, writer));
}

bool MakeNumberedFileName(const std::string& fileName, const std::string& folder,
                          std::string& path) {
  return NumberedFileName(fileName, folder, path, EmptyFileClaim(0666));
}

bool WriteNewNumberedFile(const std::string& fileName, const std::string& folder,
                          std::string_view data, std::string& path) {
  std::unique_ptr<TAtomicFileWriter> writer;
  return NumberedFileName(fileName, folder, path,
                          FinishedFileClaim(fileName, folder, data, writer));
}

std::string MakeUniqueDirectory(const std::string& path) {
  std::string candidate = WithDelimiter(path);
  for (int counter = 1;; ++counter) {
    // mkdir itself decides whether the name is free, so two callers never share a folder.
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    if (errno != EEXIST) throw EQDException(kCannotCreateDirectory, {candidate});
    candidate = path + "_" + std::to_string(counter);
  }
}

std::string MakeMessageFileName(const std::string& name, const std::string& extension) {
  auto safeName = [](const std::string& text) {
    return SafeNamePart(MakeSafeFileName(text), true);
  };
  std::string base = Trim(name).empty() ? std::string() : safeName(name);
  if (base.empty()) base = safeName(HL7RegistrarServices()->NextControlID());
  return ComposeName(base, SafeExtension(extension));
}

namespace {

// The maker's process ID of a name "<8 digits>-<process ID><extension>"; 0 for other names.
pid_t UniqueNameMaker(std::string_view name, const std::string& extension) {
  constexpr std::size_t kSequenceDigits = 8;
  if (name.size() <= kSequenceDigits + 1 + extension.size() ||
      !SameText(name.substr(name.size() - extension.size()), extension) ||
      name[kSequenceDigits] != '-')
    return 0;
  for (char c : name.substr(0, kSequenceDigits))
    if (!IsAsciiDigit(c)) return 0;
  const std::string_view pid =
      name.substr(kSequenceDigits + 1, name.size() - extension.size() - kSequenceDigits - 1);
  if (pid.empty() || pid.size() > 10) return 0;
  long long value = 0;
  for (char c : pid) {
    if (!IsAsciiDigit(c)) return 0;
    value = value * 10 + (c - '0');
  }
  return value > 0 && value <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(value) : 0;
}

// A process of the ID runs (or did, as far as can be told: an ID taken again counts as alive).
bool ProcessRuns(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

void RemoveAbandonedUniqueFiles(const std::string& folder, const std::string& extension) {
  const std::string safeExtension = SafeExtension(extension);
  RemoveUnheldTemporaryFiles(folder, [&](std::string_view entry) {
    return UniqueNameMaker(TemporaryFileTarget(entry), safeExtension) != 0;
  });
  std::error_code error;
  for (const std::filesystem::directory_entry& entry :
       FolderEntries(folder, error)) {
    const std::string name = entry.path().filename().string();
    const pid_t maker = UniqueNameMaker(name, safeExtension);
    if (maker == 0 || ProcessRuns(maker)) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0)
      continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace halyard

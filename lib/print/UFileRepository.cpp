// The folder of temporary files: plain names only, private files, nothing overwritten.
#include "print/UFileRepository.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebException.h"

namespace halyard {

namespace {

// Keeps files in one folder and a list of the names stored there, so that the list decides what is
// removed later. Adding a file settles on a name through the list and the disk, then either reuses
// an identical file or creates a new one; deleting takes the name off the list before the file
// goes. List lookups ignore letter case, while paths use the spelling that was listed first.
std::string WithTrailingDelimiter(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}

// Reads from byte 0 wherever the stream stands and leaves it at its end; a negative size counts as
// empty.
std::string WholeStream(TStream& stream) {
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Size())), '\0');
  stream.Seek(0, soBeginning);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Creates the file (it must not exist) readable by the owner only and writes `bytes`.
void WritePrivateFile(const std::string& path, const std::string& bytes) {
  // O_EXCL makes the open fail if the name has appeared since the caller looked, so an existing
  // file is never truncated.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw EFCreateError("Cannot create file \"" + path + "\"");
  std::size_t written = 0;
  // A write may take fewer bytes than offered: if 4096 of 10000 are taken, the next round offers
  // the remaining 5904 from offset 4096.
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count <= 0) {
      ::close(fd);
      throw EFCreateError("Cannot write file \"" + path + "\"");
    }
    written += static_cast<std::size_t>(count);
  }
  ::close(fd);
}

// "<stem>_<n><ext>" for "report.pdf" and n.
std::string NumberedName(const std::string& fileName, int n) {
  const std::size_t dot = fileName.rfind('.');
  const std::string suffix = "_" + std::to_string(n);
  // Without a dot, or with only a leading one, the number goes at the end: ".profile" gives
  // ".profile_1", while "a.tar.gz" gives "a.tar_1.gz".
  if (dot == std::string::npos || dot == 0) return fileName + suffix;
  return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}

}  // namespace

void CheckPlainFileName(const std::string& fileName) {
  if (fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    throw EQDException("Invalid file name \"" + fileName + "\"");
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

TFileRepository::TFileRepository(const std::string& rootDirectory)
    : FRootDirectory(WithTrailingDelimiter(rootDirectory)) {}

TFileRepository::~TFileRepository() {
  try {
    DeleteFiles();
  } catch (...) {
    // A destructor leaves what it cannot delete.
  }
}

int TFileRepository::ListedIndex(const std::string& fileName) const {
  for (std::size_t i = 0; i < FFileList.size(); ++i)
    if (SameText(FFileList[i], fileName)) return static_cast<int>(i);
  return -1;
}

std::string TFileRepository::AddFileStream(const std::string& fileName, TStream& stream) {
  CheckPlainFileName(fileName);
  const std::string bytes = WholeStream(stream);
  const int listed = ListedIndex(fileName);
  const std::string base = listed >= 0 ? FFileList[static_cast<std::size_t>(listed)] : fileName;
  std::string name = base;
  for (int n = 1;; ++n) {
    const std::string path = FRootDirectory + name;
    // Listed before the write, so that DeleteFiles also finds a partial file left by a failed
    // write.
    if (ListedIndex(name) < 0) FFileList.push_back(name);
    if (!FileExists(path)) {
      WritePrivateFile(path, bytes);
      return path;
    }
    std::string existing;
    if (ReadWholeFile(path, existing) && existing == bytes) return path;
    // Keep the name and its file for the document that has it; this one goes beside it.
    const int nextListed = ListedIndex(NumberedName(base, n));
    name =
        nextListed >= 0 ? FFileList[static_cast<std::size_t>(nextListed)] : NumberedName(base, n);
  }
}

void TFileRepository::DeleteFile(const std::string& fileName) {
  const int listed = ListedIndex(fileName);
  std::string name = fileName;
  if (listed >= 0) {
    name = FFileList[static_cast<std::size_t>(listed)];
    FFileList.erase(FFileList.begin() + listed);
  }
  CheckPlainFileName(name);
  // With an error code, a missing or undeletable file passes silently instead of throwing.
  std::error_code error;
  std::filesystem::remove(FRootDirectory + name, error);
}

void TFileRepository::DeleteFiles() {
  // DeleteFile erases the entry, so going backwards leaves the lower indexes unmoved. The name is
  // copied because its list element disappears during that call.
  for (std::size_t i = FFileList.size(); i-- > 0;) {
    if (i >= FFileList.size()) continue;
    const std::string name = FFileList[i];
    if (FileExists(FRootDirectory + name)) DeleteFile(name);
  }
}

bool TFileRepository::HasFile(const std::string& fileName) {
  return ListedIndex(fileName) >= 0;
}

}  // namespace halyard

// The program's ini-file bases.
#include "store/ebIniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Exception.h"
#include "core/Guid.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kTempSuffix = ".qd.tmp";
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

std::string SystemMessage(int error) {
  return std::strerror(error);
}

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TTempFile {
 public:
  explicit TTempFile(std::string path) : FPath(std::move(path)) {}
  ~TTempFile() {
    if (FFile >= 0) close(FFile);
    if (!FKept) unlink(FPath.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  int FFile = -1;
  bool FKept = false;
  const std::string FPath;
};

}  // namespace

void ReplaceFileContents(const std::string& fileName, const std::string& bytes) {
  struct stat existing {};
  mode_t mode = 0666;  // less the umask, as for any new file
  bool keepMode = stat(fileName.c_str(), &existing) == 0;
  if (keepMode) mode = existing.st_mode & 07777;

  TTempFile temp(ExtractFilePath(fileName) + GUIDToString(NewGUID()) + kTempSuffix);
  temp.FFile = open(temp.FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (temp.FFile < 0)
    throw EFCreateError("Cannot create file \"" + temp.FPath + "\". " + SystemMessage(errno));
  if (keepMode) fchmod(temp.FFile, mode);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t count = write(temp.FFile, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0)
      throw EWriteError("Cannot write file \"" + temp.FPath + "\". " + SystemMessage(errno));
    written += static_cast<std::size_t>(count);
  }
  if (fsync(temp.FFile) != 0)
    throw EWriteError("Cannot write file \"" + temp.FPath + "\". " + SystemMessage(errno));
  close(temp.FFile);
  temp.FFile = -1;
  if (std::rename(temp.FPath.c_str(), fileName.c_str()) != 0)
    throw EWriteError("Cannot replace file \"" + fileName + "\". " + SystemMessage(errno));
  temp.FKept = true;
}

TSafeMemIniFile::TSafeMemIniFile(TStream& stream, TTextEncoding encoding) : TMemIniFile() {
  std::string bytes;
  stream.SetPosition(0);
  bytes.resize(static_cast<std::size_t>(stream.Size()));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  TTextEncoding detected = encoding;
  std::size_t bomSize = DetectBOM(bytes, detected);
  TStringList lines;
  lines.SetText(DecodeText(std::string_view(bytes).substr(bomSize), detected));
  SetStrings(lines);
}

void TSafeMemIniFile::UpdateFile() {
  TStringList lines;
  GetStrings(lines);
  lines.Insert(0, kSafeIniGuardLine);
  ReplaceFileContents(FileName(), kUtf8Bom + lines.Text());
}

}  // namespace halyard

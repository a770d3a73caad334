// The class library's streams over memory and POSIX file descriptors.
#include "core/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <typeinfo>

#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/SysError.h"

namespace halyard {
namespace {

constexpr const char* kReadError = "Stream read error";
constexpr const char* kWriteError = "Stream write error";
constexpr const char* kInvalidPosition = "Invalid stream position";
constexpr std::int64_t kCopyChunk = 64 * 1024;

std::string OpenErrorText(const char* verb, const std::string& fileName, int error) {
  return std::string("Cannot ") + verb + " file \"" + fileName + "\". " + ErrnoText(error);
}

std::int64_t NewPosition(std::int64_t offset, TSeekOrigin origin, std::int64_t current,
                         std::int64_t size) {
  std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? current : size;
  std::int64_t position = base + offset;
  if (position < 0) throw EStreamError(kInvalidPosition);
  return position;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

TStream::~TStream() = default;

std::int64_t TStream::Size() {
  std::int64_t position = Seek(0, soCurrent);
  std::int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) {
  throw EStreamError(ClassNameOf(typeid(*this)) + " cannot change its size");
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(kReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(kWriteError);
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count <= 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kCopyChunk)));
  std::int64_t remaining = count;
  while (remaining > 0) {
    std::int64_t chunk = std::min(remaining, kCopyChunk);
    source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    remaining -= chunk;
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::~TMemoryStream() = default;

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  std::int64_t available = Size() - FPosition;
  if (count <= 0 || available <= 0) return 0;
  std::int64_t moved = std::min(count, available);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(moved));
  FPosition += moved;
  return moved;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t end = FPosition + count;
  const std::int64_t size = Size();
  if (end <= size) {
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  } else {
    // What lies past the end is appended, not zero-filled first and then copied over: one pass
    // over the new memory instead of two. A gap left by seeking past the end reads as zeros.
    const auto* bytes = static_cast<const char*>(buffer);
    const std::int64_t overlap = std::max<std::int64_t>(size - FPosition, 0);
    if (overlap > 0)
      std::memcpy(FData.data() + FPosition, bytes, static_cast<std::size_t>(overlap));
    if (FPosition > size) FData.resize(static_cast<std::size_t>(FPosition), '\0');
    FData.append(bytes + overlap, static_cast<std::size_t>(count - overlap));
  }
  FPosition = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  FPosition = NewPosition(offset, origin, FPosition, Size());
  return FPosition;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) throw EStreamError(kInvalidPosition);
  FData.resize(static_cast<std::size_t>(newSize), '\0');
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::SetCapacity(std::int64_t capacity) {
  if (capacity > static_cast<std::int64_t>(FData.capacity()))
    FData.reserve(static_cast<std::size_t>(capacity));
}

void TMemoryStream::Clear() {
  std::string().swap(FData);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  std::int64_t count = source.Size();
  SetSize(count);
  source.ReadBuffer(FData.data(), count);
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) const {
  dest.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---------------------------------------------------------------------------------------------
// TBytesStream and TStringStream

TBytesStream::TBytesStream(const std::vector<std::uint8_t>& bytes) {
  FData.assign(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> TBytesStream::Bytes() const {
  return std::vector<std::uint8_t>(FData.begin(), FData.end());
}

TStringStream::TStringStream(std::string_view text) {
  FData.assign(text);
}

std::string TStringStream::ReadString(std::int64_t count) {
  std::int64_t available = std::max<std::int64_t>(Size() - FPosition, 0);
  std::string text(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, available)), '\0');
  Read(text.data(), static_cast<std::int64_t>(text.size()));
  return text;
}

void TStringStream::WriteString(std::string_view text) {
  Write(text.data(), static_cast<std::int64_t>(text.size()));
}

// ---------------------------------------------------------------------------------------------
// TMemStream

TMemStream::TMemStream(const void* buffer, std::int64_t size)
    : FBuffer(static_cast<const char*>(buffer)), FSize(buffer ? size : 0) {}

std::int64_t TMemStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t available = std::max<std::int64_t>(FSize - FPosition, 0);
  const std::int64_t moved = std::min(std::max<std::int64_t>(count, 0), available);
  if (moved > 0) std::copy_n(FBuffer + FPosition, moved, static_cast<char*>(buffer));
  FPosition += moved;
  return moved;
}

std::int64_t TMemStream::Write(const void*, std::int64_t) {
  throw EStreamError(kWriteError);
}

std::int64_t TMemStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == soCurrent) base = FPosition;
  if (origin == soEnd) base = FSize;
  const std::int64_t position = base + offset;
  if (position < 0) throw EStreamError("Stream seek error");
  FPosition = position;
  return FPosition;
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode, unsigned rights)
    : FFileName(fileName) {
  if ((mode & fmCreate) == fmCreate) {
    FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, rights);
    if (FHandle < 0) throw EFCreateError(OpenErrorText("create", fileName, errno));
    return;
  }
  int access = O_RDONLY;
  if ((mode & 0x3) == fmOpenWrite) access = O_WRONLY;
  if ((mode & 0x3) == fmOpenReadWrite) access = O_RDWR;
  FHandle = ::open(fileName.c_str(), access | O_CLOEXEC);
  if (FHandle < 0) throw EFOpenError(OpenErrorText("open", fileName, errno));
  // A folder opens for reading on Linux but is no file to stream.
  struct stat info;
  if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError(OpenErrorText("open", fileName, EISDIR));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  char* target = static_cast<char*>(buffer);
  while (total < count) {
    const ssize_t got = RetryOnEintr(
        [&] { return ::read(FHandle, target + total, static_cast<std::size_t>(count - total)); });
    if (got <= 0) break;
    total += got;
  }
  return total;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  const char* source = static_cast<const char*>(buffer);
  while (total < count) {
    const ssize_t put = RetryOnEintr(
        [&] { return ::write(FHandle, source + total, static_cast<std::size_t>(count - total)); });
    if (put <= 0) break;
    total += put;
  }
  return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t position = ::lseek(FHandle, offset, whence);
  if (position < 0) throw EStreamError(kInvalidPosition);
  return position;
}

std::int64_t TFileStream::Size() {
  struct stat info;
  if (::fstat(FHandle, &info) != 0) return TStream::Size();
  return info.st_size;
}

void TFileStream::SetSize(std::int64_t newSize) {
  if (newSize < 0 || ::ftruncate(FHandle, newSize) != 0) {
    int error = newSize < 0 ? EINVAL : errno;
    throw EStreamError("Cannot set the size of file \"" + FFileName + "\". " +
                       ErrnoText(error));
  }
  if (Position() > newSize) Seek(0, soEnd);
}

// ---------------------------------------------------------------------------------------------
// Whole files

std::string ReadFileToString(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = RetryOnEintr([&] { return ::read(file.Handle(), buffer, sizeof buffer); });
    if (got < 0) throw EReadError(kReadError);
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

void WriteStringToFile(const std::string& fileName, std::string_view bytes) {
  TFileStream file(fileName, fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

}  // namespace halyard

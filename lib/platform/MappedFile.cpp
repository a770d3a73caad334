// Read-only whole-file mappings.
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "core/RetryOnEintr.h"

namespace halyard {

// Maps a whole file read-only and owns both the mapping and its descriptor until Close, a new Open
// or destruction. Moving hands both over and leaves the source empty, so each mapping is released
// once.
TMappedFile::~TMappedFile() { Close(); }

TMappedFile::TMappedFile(TMappedFile&& other) noexcept
    : FFile(std::move(other.FFile)),
      FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FFailedStep(other.FFailedStep),
      FError(other.FError) {}

TMappedFile& TMappedFile::operator=(TMappedFile&& other) noexcept {
  if (this != &other) {
    // Releases this object's own mapping before its pointer is overwritten.
    Close();
    FFile = std::move(other.FFile);
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
    FFailedStep = other.FFailedStep;
    FError = other.FError;
  }
  return *this;
}

bool TMappedFile::Open(const std::string& fileName) {
  Close();
  FFailedStep = TStep::None;
  FError = 0;
  TScopedFd file(RetryOnEintr([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!file.Valid()) {
    FFailedStep = TStep::Open;
    // errno is stored before the local descriptor closes on return, which could change it.
    FError = errno;
    return false;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    FFailedStep = TStep::Stat;
    FError = errno;
    return false;
  }
  const auto size = static_cast<std::int64_t>(info.st_size);
  // mmap rejects a length of 0, so an empty file opens successfully with null data and size 0.
  if (size > 0) {
    void* view = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (view == MAP_FAILED) {
      FFailedStep = TStep::Map;
      FError = errno;
      return false;
    }
    FData = static_cast<const unsigned char*>(view);
  }
  FSize = size;
  FFile = std::move(file);
  return true;
}

bool TMappedFile::Close() {
  bool unmapped = true;
  if (FData != nullptr) {
    // munmap needs the mapped length, so FSize is cleared only afterwards.
    if (::munmap(const_cast<unsigned char*>(FData), static_cast<std::size_t>(FSize)) != 0) {
      FError = errno;
      unmapped = false;
    }
    FData = nullptr;
  }
  FSize = 0;
  FFile = TScopedFd();
  return unmapped;
}

}  // namespace halyard

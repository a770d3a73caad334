// A whole file mapped read-only into memory (open, fstat, mmap PROT_READ/MAP_PRIVATE, munmap),
// released when the owner goes.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScopedFd.h"

namespace halyard {

// Move-only owner of one read-only mapping. An empty file has no mapping: Data() is null and
// Size() 0. Another process that truncates the file while it is mapped makes reads past the new
// end fault; files meant to be read this way are replaced by rename, never rewritten in place.
class TMappedFile {
 public:
  // The step that failed; Error() holds its errno.
  enum class TStep { None, Open, Stat, Map };

  TMappedFile() = default;
  ~TMappedFile();
  TMappedFile(TMappedFile&& other) noexcept;
  TMappedFile& operator=(TMappedFile&& other) noexcept;
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  // Maps the whole file, dropping a mapping held before; false with FailedStep() and Error() set
  // when a step fails (nothing is then held).
  bool Open(const std::string& fileName);
  // Unmaps and closes; false (with Error()) when munmap fails. Safe to call when nothing is held.
  bool Close();

  const unsigned char* Data() const { return FData; }
  std::int64_t Size() const { return FSize; }
  bool IsOpen() const { return FFile.Valid(); }
  TStep FailedStep() const { return FFailedStep; }
  int Error() const { return FError; }

 private:
  TScopedFd FFile;
  const unsigned char* FData = nullptr;
  std::int64_t FSize = 0;
  TStep FFailedStep = TStep::None;
  int FError = 0;
};

}  // namespace halyard

// The owner of a POSIX file descriptor.
#include "core/ScopedFd.h"

#include <unistd.h>

#include <utility>

namespace halyard {

TScopedFd::TScopedFd(TScopedFd&& other) noexcept : FFd(other.Release()) {}

TScopedFd& TScopedFd::operator=(TScopedFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

TScopedFd::~TScopedFd() {
  Close();
}

int TScopedFd::Release() noexcept {
  return std::exchange(FFd, -1);
}

void TScopedFd::Reset(int fd) noexcept {
  if (fd == FFd) return;
  Close();
  FFd = fd;
}

int TScopedFd::Close() noexcept {
  const int fd = Release();
  return fd >= 0 ? ::close(fd) : 0;
}

}  // namespace halyard

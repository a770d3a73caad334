// The descriptor owner: one close per descriptor, whichever way ownership moves.
#include "core/ScopedFd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace halyard {
namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

// A fresh descriptor (the read end of a pipe; the write end is closed at once).
int NewFd() {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[1]);
  return ends[0];
}

TEST(ScopedFdTest, MovedDescriptorIsClosedOnceByItsLastOwner) {
  const int fd = NewFd();
  {
    TScopedFd last;
    {
      TScopedFd first(fd);
      TScopedFd second(std::move(first));
      EXPECT_FALSE(first.Valid());
      EXPECT_EQ(first.Get(), -1);
      last = std::move(second);
      EXPECT_FALSE(second);
    }
    // The moved-from owners are gone and the descriptor is still open.
    EXPECT_TRUE(IsOpen(fd));
    EXPECT_EQ(last.Get(), fd);
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST(ScopedFdTest, ClosedDescriptorIsNotClosedAgainWhenItsNumberIsReused) {
  int reused = -1;
  {
    TScopedFd owner(NewFd());
    const int number = owner.Get();
    EXPECT_EQ(owner.Close(), 0);
    EXPECT_FALSE(owner.Valid());
    // The lowest free number comes back for the next open, now someone else's descriptor.
    reused = NewFd();
    ASSERT_EQ(reused, number);
  }
  EXPECT_TRUE(IsOpen(reused));
  ::close(reused);
}

TEST(ScopedFdTest, AssigningOverAnOwnerClosesWhatItHeld) {
  const int kept = NewFd();
  const int replaced = NewFd();
  TScopedFd owner(replaced);
  TScopedFd source(kept);
  owner = std::move(source);
  EXPECT_FALSE(IsOpen(replaced));
  EXPECT_TRUE(IsOpen(kept));

  TScopedFd& alias = owner;
  owner = std::move(alias);  // moving onto itself keeps the descriptor
  EXPECT_EQ(owner.Get(), kept);
  EXPECT_TRUE(IsOpen(kept));

  owner.Reset(kept);  // resetting to the same descriptor keeps it too
  EXPECT_TRUE(IsOpen(kept));
}

TEST(ScopedFdTest, ReleasedDescriptorStaysOpen) {
  int fd = -1;
  {
    TScopedFd owner(NewFd());
    fd = owner.Release();
    EXPECT_FALSE(owner.Valid());
  }
  EXPECT_TRUE(IsOpen(fd));
  ::close(fd);
}

TEST(ScopedFdTest, CloseReportsFailureAndNothingForAnEmptyOwner) {
  TScopedFd empty;
  EXPECT_EQ(empty.Close(), 0);
  // A number that is no open descriptor: close fails with EBADF and the owner lets go.
  TScopedFd stale(4000);
  errno = 0;
  EXPECT_EQ(stale.Close(), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(stale.Get(), -1);
}

}  // namespace
}  // namespace halyard

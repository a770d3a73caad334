// The owner of a POSIX file descriptor: closes it exactly once, when the owner goes or is reset,
// and hands it on when moved.
#pragma once

namespace halyard {

// -1 means "no descriptor". Close is never retried after EINTR: Linux has released the
// descriptor by then, and a second close could hit a descriptor another thread just opened.
class TScopedFd {
 public:
  TScopedFd() noexcept = default;
  explicit TScopedFd(int fd) noexcept : FFd(fd) {}
  TScopedFd(TScopedFd&& other) noexcept;
  TScopedFd& operator=(TScopedFd&& other) noexcept;
  TScopedFd(const TScopedFd&) = delete;
  TScopedFd& operator=(const TScopedFd&) = delete;
  ~TScopedFd();

  int Get() const noexcept { return FFd; }
  bool Valid() const noexcept { return FFd >= 0; }
  explicit operator bool() const noexcept { return Valid(); }

  // Gives up ownership without closing; the caller closes what it gets.
  int Release() noexcept;
  // Closes the descriptor held (if any) and takes `fd`.
  void Reset(int fd = -1) noexcept;
  // Closes now and reports close's result (0, or -1 with errno set; 0 when nothing was held),
  // for writers that must know whether the last data reached the file.
  int Close() noexcept;

 private:
  int FFd = -1;
};

}  // namespace halyard

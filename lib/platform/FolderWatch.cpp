// inotify behind TFolderWatch.
#include "platform/FolderWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halyard {

TFolderWatch::TFolderWatch() : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

TFolderWatch::~TFolderWatch() {
  if (FFd >= 0) ::close(FFd);
}

std::string TFolderWatch::Key(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

bool TFolderWatch::Watched(const std::string& folder) const {
  const std::string key = Key(folder);
  for (const auto& [descriptor, watched] : FFolders)
    if (watched == key) return true;
  return false;
}

bool TFolderWatch::Watch(const std::string& folder) {
  if (Watched(folder)) return true;
  if (FFd < 0 || FFailWatches) return false;
  const std::string key = Key(folder);
  const int descriptor = inotify_add_watch(FFd, key.c_str(), IN_CREATE | IN_CLOSE_WRITE);
  if (descriptor < 0) return false;
  FFolders[descriptor] = key;
  return true;
}

void TFolderWatch::Poll() {
  if (FFd < 0) return;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(FFd, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return;  // EAGAIN: nothing more for now
    }
    for (ssize_t offset = 0; offset < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = FFolders.find(event->wd);
      if (folder == FFolders.end() || event->len == 0 || (event->mask & IN_ISDIR)) continue;
      const std::string path = folder->second + event->name;
      if (event->mask & IN_CREATE) {
        FPending.insert(path);
        FClosed.erase(path);
      }
      if (event->mask & IN_CLOSE_WRITE) {
        FPending.erase(path);
        FClosed.insert(path);
      }
    }
  }
}

void TFolderWatch::Forget(const std::string& path) {
  FPending.erase(path);
  FClosed.erase(path);
}

bool IsGoneFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void TFolderWatch::ForgetGone() {
  std::erase_if(FPending, IsGoneFile);
  std::erase_if(FClosed, IsGoneFile);
}

}  // namespace halyard

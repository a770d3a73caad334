// The folder walk on directory descriptors (openat, unlinkat), so that no path is resolved twice.
#include "platform/FolderContents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"

namespace halyard {
namespace {

struct TDirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Deeper trees are left as they are rather than exhausting descriptors.
constexpr int kMaxDepth = 256;

void EmptyFolder(int folderFd, int depth) {
  // fdopendir takes the descriptor over; the walk keeps its own copy for the *at calls.
  const int listFd = ::dup(folderFd);
  if (listFd < 0) return;
  std::unique_ptr<DIR, TDirClose> entries(::fdopendir(listFd));
  if (!entries) {
    ::close(listFd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  entries.reset();
  for (const std::string& name : names) {
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (depth < kMaxDepth) {
        TScopedFd child(RetryOnEintr([&] { return ::openat(folderFd, name.c_str(), kFolderFlags); }));
        if (child.Get() >= 0) EmptyFolder(child.Get(), depth + 1);
      }
      ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(folderFd, name.c_str(), 0);
    }
  }
}

}  // namespace

void DeleteFolderContents(const std::string& folder) {
  TScopedFd root(RetryOnEintr([&] { return ::open(folder.c_str(), kFolderFlags); }));
  if (root.Get() < 0) return;
  EmptyFolder(root.Get(), 0);
}

}  // namespace halyard

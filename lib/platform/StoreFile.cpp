// A store's own file between its load and its saves.
#include "platform/StoreFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "core/Exception.h"
#include "core/StoreNotices.h"
#include "core/Streams.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "platform/SetAsideFiles.h"

namespace halyard {

TStoreFile::TStoreFile(std::string fileName, std::string location)
    : FFileName(std::move(fileName)), FLocation(std::move(location)) {}

std::string TStoreFile::Read() {
  FUnreadable.clear();
  FLeftOut.clear();
  struct stat info;
  if (::lstat(FFileName.c_str(), &info) != 0 && errno == ENOENT) return {};
  try {
    // A folder opens as a file on Linux and reads as nothing: it is no store's file.
    if (::stat(FFileName.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      throw EInOutError("Cannot read file \"" + FFileName + "\". " + ErrnoText(EISDIR));
    return ReadFileToString(FFileName);
  } catch (const Exception& e) {
    FUnreadable = e.Message();
  }
  TellStoreTrouble(FFileName, "unreadable", kStoreFileUnreadableTitle,
                   Format(kStoreFileUnreadableText, {FFileName, FUnreadable}), FLocation);
  return {};
}

void TStoreFile::LeftOut(const std::string& what) {
  if (FLeftOut.empty()) FLeftOut = what;
}

bool TStoreFile::BeforeSave() {
  if (!FUnreadable.empty()) return false;
  if (FLeftOut.empty()) return true;
  struct stat info;
  const bool there = ::lstat(FFileName.c_str(), &info) == 0 || errno != ENOENT;
  if (there && SetAsideUnreadableFile(FFileName, FLeftOut, FLocation).empty()) return false;
  FLeftOut.clear();
  return true;
}

}  // namespace halyard

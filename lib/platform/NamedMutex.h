// Mutexes shared with other processes by name: a lock file in the user's runtime folder held with
// an open-file-description lock, joined to the in-process mutex so that it can be waited on with
// the other waitable objects.
#pragma once

#include <memory>
#include <string>

#include "core/ebPxaSync.h"


namespace halyard {

// A mutex that every process of the user that opens the same name shares. Within the process it
// behaves as a TPxaMutex (recursive, owned by a thread, abandoned when its owner thread ends);
// across processes only one process at a time holds it. A process that ends while holding it
// abandons it: the next holder's wait returns WAIT_ABANDONED_0. Waits that include it look at the
// lock every few milliseconds, as other processes cannot wake them.
class TNamedMutex : public TPxaMutex {
 public:
  // Creates the mutex, or opens this process's existing one of the name (dwStatus
  // ERROR_ALREADY_EXISTS). With `initialOwner` the calling thread owns it if no other process
  // holds it now. Raises EOSError when the lock file cannot be opened.
  TNamedMutex(const std::string& name, bool initialOwner = false);
  // The mutex of `name` on the lock file `lockFile` instead of one in the user's runtime folder,
  // so that processes of every user who can open that file share it: a lock file beside shared
  // data, made with `mode` (exactly, whatever the umask) when this process makes it.
  TNamedMutex(const std::string& name, const std::string& lockFile, unsigned mode);
  // Opens a mutex of the name that this process made, or whose lock file some process has made;
  // raises EOSError when there is neither.
  static std::unique_ptr<TNamedMutex> CreateExisting(const std::string& name);

  // The lock file of a name: the runtime folder, "halyard-mutex-" and the name with every byte
  // outside [A-Za-z0-9._-] written as %XX (long names are cut and end in a hash), ".lock".
  static std::string LockFilePath(const std::string& name);

 private:
  TNamedMutex() = default;
};

// The mutex of `name` on the lock file `lockFile` beside shared data: made 0660 when the file's
// folder is writable by its group, so that every user of a group-shared installation opens the
// same file, else 0600. Raises EOSError when the lock file cannot be opened.
std::unique_ptr<TNamedMutex> MakeMutexBesideFile(const std::string& name,
                                                 const std::string& lockFile);

}  // namespace halyard

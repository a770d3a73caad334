// A cross-process lock for read-modify-write sequences of settings: only one holder at a time per
// settings file, in this process and in every other process that uses the file, whichever user
// runs it (an installation's folder may be shared by the users of one group).
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "core/ebStorageIntf.h"

namespace halyard {

// The named mutex is this prefix and the store's file name without the characters file names may
// not hold.
inline constexpr const char* kConfigLockPrefix = "QD_CONFIGLOCK_";
inline constexpr std::uint32_t kConfigLockWaitMs = 5000;

// The lock file beside a settings file: "<settings file>.configlock".
inline constexpr const char* kConfigLockFileSuffix = ".configlock";

// Takes the lock of `storage`'s file, an open-file-description lock on the lock file beside it
// (mode 0660 in a group-writable folder, else 0600; a store without a file locks a file in the
// user's runtime folder), waiting at most 5 s; a time-out raises
// EHL7PoolOverflow "Unable to get write lock". A lock whose holder ended without releasing it is
// taken (and the take-over logged), as SQLite rolled that holder's unfinished write back. The
// lock is held until the returned reference is released, which must happen on the same thread.
TRef<IInterface> ConfigExclusiveLock(IebStorage& storage);

// The same lock for a data file that is no settings store: the lock file is "<fileName><suffix>"
// beside it, so every process that edits the file shares it.
TRef<IInterface> FileExclusiveLock(const std::string& fileName, const std::string& lockFileSuffix);

}  // namespace halyard

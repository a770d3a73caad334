// Child processes of other users, for the tests of installations that several users share: the
// tests run as root, which may become any user.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace halyard {

// True when this process may become other users (it runs as root).
bool CanRunAsOtherUsers();

// Runs `body` in a forked child as user `uid` of group `gid` only (no supplementary groups),
// with a runtime folder of its own as a login session gives each user; returns the child's id.
// The child exits 0 when `body` returned, 2 when it raised, 3 when it could not become the user.
pid_t RunAsUser(uid_t uid, gid_t gid, const std::string& runtimeFolder,
                const std::function<void()>& body);

// Waits for the child and tells whether it exited 0.
bool ChildSucceeded(pid_t child);

}  // namespace halyard

// Where the program's local sockets live: socket files in a folder only this user can enter, never
// the abstract namespace, where any local user may take a name first. A listener holds a lock
// file beside its socket file, so that a file a killed process left is replaced and a live one is
// not; both go with the listener.
#pragma once

#include <string>

#include "core/ScopedFd.h"

namespace halyard {

// The folder of this user's sockets: "halyard" in $XDG_RUNTIME_DIR, else in the private folder
// `RuntimeDir` makes under /tmp; made with mode 0700 when missing. Raises EOSError when a folder
// of the way is not a folder of this user closed to everyone else (a link, someone else's, open to
// the group or others).
std::string LocalSocketFolder();
// The socket file of `name` in that folder ("/" in the name becomes "-"). Raises EOSError for an
// empty name or one too long for a socket address.
std::string LocalSocketPath(const std::string& name);

// A listening stream socket (non-blocking, close-on-exec) under a name of this user.
class TLocalListeningSocket {
 public:
  TLocalListeningSocket() = default;
  // Removes the socket and lock files, then lets the name go.
  ~TLocalListeningSocket();
  TLocalListeningSocket(const TLocalListeningSocket&) = delete;
  TLocalListeningSocket& operator=(const TLocalListeningSocket&) = delete;

  // Takes `name`: 0, or the system's error number (EADDRINUSE when another process holds it).
  // Raises EOSError as LocalSocketPath does.
  int Open(const std::string& name, int backlog);
  int Get() const { return FSocket.Get(); }
  bool Valid() const { return FSocket.Valid(); }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
  std::string FLockPath;
  TScopedFd FLock;
  TScopedFd FSocket;
};

// Connects `socket` to the listener of `name`, a full backlog waiting at most `timeoutMs`: 0, or
// the system's error number (ENOENT when nobody listens there, EPERM when the socket file belongs
// to another user than this one or root, who is never talked to). Raises EOSError as
// LocalSocketPath does.
int ConnectLocalSocket(const std::string& name, int timeoutMs, TScopedFd& socket);

}  // namespace halyard

// What the log-in service asks of the transport: whether the default server answers, and
// dropping pooled connections so the next server call connects with the new credentials.
#pragma once

#include <functional>

namespace halyard {

struct TLoginServerAccess {
  std::function<bool()> ServerAlive;
  std::function<void()> DropConnections;
};

// The connection manager's GetServerAlive and the socket pool's UpdateServers.
TLoginServerAccess DefaultLoginServerAccess();
// Replaces the access for tests; empty members fall back to the default ones.
void SetLoginServerAccess(TLoginServerAccess access);
TLoginServerAccess LoginServerAccess();

}  // namespace halyard

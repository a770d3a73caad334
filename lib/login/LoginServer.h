// What the log-in service asks of the transport: dropping pooled connections so the next server
// call connects with the new credentials. (Whether the server answered at all, the registrar's
// token tells.)
#pragma once

#include <functional>

namespace halyard {

struct TLoginServerAccess {
  std::function<void()> DropConnections;
};

// The socket pool's UpdateServers.
TLoginServerAccess DefaultLoginServerAccess();
// Replaces the access for tests; empty members fall back to the default ones.
void SetLoginServerAccess(TLoginServerAccess access);
TLoginServerAccess LoginServerAccess();

}  // namespace halyard

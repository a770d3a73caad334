#include "login/LoginServer.h"

#include <mutex>
#include <utility>

#include "connection/ClientObj.h"
#include "ebobj/ebTransportServices.h"

namespace halyard {

namespace {

std::mutex gServerLock;
TLoginServerAccess gAccess;

}  // namespace

TLoginServerAccess DefaultLoginServerAccess() {
  return {[] { GetSocketPool()->UpdateServers(); }};
}

void SetLoginServerAccess(TLoginServerAccess access) {
  std::lock_guard<std::mutex> guard(gServerLock);
  gAccess = std::move(access);
}

TLoginServerAccess LoginServerAccess() {
  TLoginServerAccess access;
  {
    std::lock_guard<std::mutex> guard(gServerLock);
    access = gAccess;
  }
  TLoginServerAccess defaults = DefaultLoginServerAccess();
  if (!access.DropConnections) access.DropConnections = defaults.DropConnections;
  return access;
}

}  // namespace halyard

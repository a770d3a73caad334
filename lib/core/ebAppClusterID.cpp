// The installation's cluster id.
#include "core/ebAppClusterID.h"

#include <mutex>

#include "core/Exception.h"

namespace halyard {

namespace {
std::mutex gLock;
TGUID gId;
bool gSet = false;
}  // namespace

void SetAppClusterID(const TGUID& id) {
  std::lock_guard<std::mutex> guard(gLock);
  gId = id;
  gSet = true;
}

TGUID AppClusterID() {
  std::lock_guard<std::mutex> guard(gLock);
  HALYARD_ASSERT(gSet, "AppClusterID not set");
  return gId;
}

bool AppClusterIDIsSet() {
  std::lock_guard<std::mutex> guard(gLock);
  return gSet;
}

}  // namespace halyard

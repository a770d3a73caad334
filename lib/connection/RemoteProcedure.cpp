/*
 * Keeps one process-wide accessor behind a mutex: installing replaces it, and each request for the
 * client calls it, raising an exception when no client results.
 */
#include "connection/RemoteProcedure.h"

#include <mutex>

#include "core/Exception.h"

namespace halyard {

namespace {

constexpr const char* kNoStoredProcedureClient = "Nothing to implement StoredProcedureClient with";

struct TStoredProcedureAccess {
  std::mutex Lock;
  TStoredProcedureClientAccessor Accessor;
};

TStoredProcedureAccess& Access() {
  static TStoredProcedureAccess access;
  return access;
}

}  // namespace

void SetStoredProcedureClientAccessor(TStoredProcedureClientAccessor accessor) {
  std::lock_guard<std::mutex> guard(Access().Lock);
  Access().Accessor = std::move(accessor);
}

TRef<IStoredProcedureClient> StoredProcedureClient() {
  TStoredProcedureClientAccessor accessor;
  {
    // Copied under the lock but called after its release, so an accessor that installs another
    // does not deadlock on the non-recursive mutex.
    std::lock_guard<std::mutex> guard(Access().Lock);
    accessor = Access().Accessor;
  }
  TRef<IStoredProcedureClient> client = accessor ? accessor() : nullptr;
  if (!client) throw Exception(kNoStoredProcedureClient);
  return client;
}

}  // namespace halyard

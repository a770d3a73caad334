#include "wlt/wltThreadControl.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "wlt/WltExceptions.h"

namespace halyard {

namespace {

constexpr const char* kThreadShutdown = "Thread %d ($%x) shutdown signalled";

thread_local bool tShutdown = false;

}  // namespace

void CheckThreadShutdown() {
  if (!tShutdown) return;
  auto id = static_cast<int>(syscall(SYS_gettid));
  throw EThreadShutdown(kThreadShutdown, {id, id});
}

void SignalThreadShutdown(bool value) {
  tShutdown = value;
}

}  // namespace halyard

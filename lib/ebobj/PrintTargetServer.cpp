// The print target server's maker, as the printing subsystem installs it.
#include "ebobj/PrintTargetServer.h"

#include <mutex>
#include <utility>

namespace halyard {
namespace {

std::mutex& PrintTargetMakerLock() {
  static std::mutex lock;
  return lock;
}

TPrintTargetServerMaker& InstalledPrintTargetMaker() {
  static TPrintTargetServerMaker maker;
  return maker;
}

}  // namespace

void SetPrintTargetServerMaker(TPrintTargetServerMaker maker) {
  std::lock_guard<std::mutex> guard(PrintTargetMakerLock());
  InstalledPrintTargetMaker() = std::move(maker);
}

TRef<IPrintTargetServer> CreatePrintTargetServer() {
  TPrintTargetServerMaker maker;
  {
    std::lock_guard<std::mutex> guard(PrintTargetMakerLock());
    maker = InstalledPrintTargetMaker();
  }
  return maker ? maker() : TRef<IPrintTargetServer>();
}

}  // namespace halyard

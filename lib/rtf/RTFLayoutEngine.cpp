// The process's RTF layout engine, installed once at start-up and read from any thread.
#include "rtf/RTFLayoutEngine.h"

#include "core/InstalledRef.h"

namespace halyard {

namespace {

TInstalledRef<IRTFLayoutEngine>& RTFLayoutEngineSlot() {
  static TInstalledRef<IRTFLayoutEngine> slot;
  return slot;
}

}  // namespace

void SetRTFLayoutEngine(TRef<IRTFLayoutEngine> engine) {
  RTFLayoutEngineSlot().Set(std::move(engine));
}

TRef<IRTFLayoutEngine> RTFLayoutEngine() { return RTFLayoutEngineSlot().Get(); }

}  // namespace halyard

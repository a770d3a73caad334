// The process's RTF layout engine, installed once at start-up and read from any thread.
#include "rtf/RTFLayoutEngine.h"

#include <mutex>

namespace halyard {

namespace {

struct TRTFLayoutEngineSlot {
  std::mutex Lock;
  TRef<IRTFLayoutEngine> Engine;
};

TRTFLayoutEngineSlot& RTFLayoutEngineSlot() {
  static TRTFLayoutEngineSlot slot;
  return slot;
}

}  // namespace

void SetRTFLayoutEngine(TRef<IRTFLayoutEngine> engine) {
  TRTFLayoutEngineSlot& slot = RTFLayoutEngineSlot();
  TRef<IRTFLayoutEngine> previous;
  {
    std::lock_guard<std::mutex> guard(slot.Lock);
    previous = std::move(slot.Engine);
    slot.Engine = std::move(engine);
  }
}

TRef<IRTFLayoutEngine> RTFLayoutEngine() {
  TRTFLayoutEngineSlot& slot = RTFLayoutEngineSlot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  return slot.Engine;
}

}  // namespace halyard

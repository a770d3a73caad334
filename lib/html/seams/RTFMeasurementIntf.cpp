// The process's shared RTF measurement and the factory that makes it.
#include "html/seams/RTFMeasurementIntf.h"

#include <mutex>

namespace halyard {

namespace {

// One lock covers the factory and the object it made, so callers share that object and the display
// width set on it.
struct TRTFMeasurementSlot {
  std::mutex Lock;
  TRTFMeasurementFactory Factory;
  TRef<IRTFMeasurement> Shared;
};

TRTFMeasurementSlot& RTFMeasurementSlot() {
  static TRTFMeasurementSlot slot;
  return slot;
}

}  // namespace

void SetRTFMeasurementFactory(TRTFMeasurementFactory factory) {
  TRTFMeasurementSlot& slot = RTFMeasurementSlot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  slot.Factory = std::move(factory);
  slot.Shared = nullptr;
}

TRef<IRTFMeasurement> RTFMeasurement() {
  TRTFMeasurementSlot& slot = RTFMeasurementSlot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  // The factory runs with the lock held, so it must not call back into these functions. A null
  // result is asked for again next time.
  if (!slot.Shared && slot.Factory) slot.Shared = slot.Factory();
  return slot.Shared;
}

}  // namespace halyard

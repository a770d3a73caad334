// The counter behind the simulated I/O failures.
#include "core/IoFaultInjection.h"

#include <mutex>

namespace halyard {

namespace io_fault_detail {

std::atomic<bool> gArmed{false};

namespace {

struct TFaultState {
  std::mutex lock;
  int callsLeft = 0;  // calls before the failing one
  bool persistent = false;
  bool fired = false;
  int error = EIO;
};

TFaultState& State() {
  static TFaultState state;
  return state;
}

}  // namespace

bool CountCall() {
  TFaultState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!gArmed.load(std::memory_order_relaxed)) return false;
  if (state.fired) return state.persistent;
  if (state.callsLeft > 0) {
    --state.callsLeft;
    return false;
  }
  state.fired = true;
  return true;
}

}  // namespace io_fault_detail

void ArmIoFault(int callNumber, bool persistent, int error) {
  io_fault_detail::TFaultState& state = io_fault_detail::State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.callsLeft = callNumber > 1 ? callNumber - 1 : 0;
  state.persistent = persistent;
  state.fired = false;
  state.error = error;
  io_fault_detail::gArmed.store(true, std::memory_order_relaxed);
}

int IoFaultError() {
  io_fault_detail::TFaultState& state = io_fault_detail::State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.error;
}

bool DisarmIoFault() {
  io_fault_detail::TFaultState& state = io_fault_detail::State();
  std::lock_guard<std::mutex> guard(state.lock);
  io_fault_detail::gArmed.store(false, std::memory_order_relaxed);
  return state.fired;
}

}  // namespace halyard

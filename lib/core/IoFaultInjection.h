// Simulated I/O failures for the tests of what promises all-or-nothing (atomic file writes, the
// settings import): a test arms the Nth hooked I/O call to fail and checks what is left.
//
// Test-only: nothing in the program arms it, and no switch, setting or variable reaches it. While
// it is not armed a hooked call pays one relaxed atomic load.
#pragma once

#include <atomic>
#include <cerrno>

namespace halyard {

namespace io_fault_detail {
extern std::atomic<bool> gArmed;
bool CountCall();
}  // namespace io_fault_detail

// Makes the `callNumber`th hooked I/O call from now (counting from 1) fail; with `persistent`
// every call after it fails as well, as a disk that has gone away (or is full, with `error`
// ENOSPC) would. A call that sets errno sets `error`.
void ArmIoFault(int callNumber, bool persistent = false, int error = EIO);
// The error number the armed fault gives.
int IoFaultError();
// Stops failing; true when the armed fault fired.
bool DisarmIoFault();

// Asked by every hooked I/O call before it runs: true when it must fail instead (the caller then
// fails as it would on EIO).
inline bool IoFaultDue() {
  return io_fault_detail::gArmed.load(std::memory_order_relaxed) && io_fault_detail::CountCall();
}

}  // namespace halyard

// Facts about the running process that the logging chain and the upgrade record: the process id,
// its parent's id and executable, the system's memory figures and the C heap's statistics.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

std::uint32_t CurrentProcessId();

// The parent of the running process as the kernel tells it now (/proc/self/stat), 0 when it
// cannot be read.
std::uint32_t ParentProcessId();
// The base name of a process's executable (/proc/<id>/exe); "" when the process is gone or its
// link cannot be read (another user's process).
std::string ProcessExeName(std::uint32_t processId);

// The system's memory figures in bytes, read from /proc/meminfo and the process's limits.
struct TSystemMemoryStatus {
  std::uint32_t MemoryLoad = 0;  // percent of physical memory in use
  std::uint64_t TotalPhys = 0;
  std::uint64_t AvailPhys = 0;
  std::uint64_t TotalPageFile = 0;  // swap
  std::uint64_t AvailPageFile = 0;
  std::uint64_t TotalVirtual = 0;  // the process's address-space limit
  std::uint64_t AvailVirtual = 0;
};
// Figures that cannot be read are 0.
TSystemMemoryStatus SystemMemoryStatus();

// The C heap's statistics (mallinfo2), in bytes.
struct THeapMemoryStatus {
  std::uint64_t Arena = 0;       // obtained from the system by the main and other arenas
  std::uint64_t Mapped = 0;      // in separately mapped blocks
  std::uint64_t Allocated = 0;   // in use by the program, mapped blocks included
  std::uint64_t Free = 0;        // free inside the arenas
  std::uint64_t FreeSmall = 0;   // free in fast bins
  std::uint64_t Releasable = 0;  // free at the top, returnable to the system
};
THeapMemoryStatus HeapMemoryStatus();

}  // namespace halyard

// Memory-manager switches read from the command line for diagnosing memory faults in the field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halyard {

struct TMemoryManagerSwitches {
  bool AllocateTopDown = false;
  bool EnterDebugMode = false;
  bool EraseOnFree = false;
  std::optional<std::uint64_t> MemoryUsageLimit;  // bytes; 0 means no limit
};

// "MM_AllocateTopDown", "MM_EnterDebugMode", "MM_EraseOnFree" (exact names, any case, after "-"
// or "/") and "MM_SetMemoryUsageLimit" with a whole number from 0 to 4294967295 written right
// after the name, after a ":" or as the next argument; other values are ignored.
TMemoryManagerSwitches ParseMemoryManagerSwitches(const std::vector<std::string>& params);

// Applies the switches: erase-on-free fills freed memory (mallopt M_PERTURB) and the usage limit
// caps the address space (RLIMIT_AS). Top-down allocation and the debug mode have no counterpart
// in the system allocator and are accepted without effect.
void ApplyMemoryManagerSwitches(const TMemoryManagerSwitches& switches);

}  // namespace halyard

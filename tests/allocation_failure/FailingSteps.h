// How a step ends with the allocations of its thread failing, for the sweeps of this program.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "core/Exception.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard::alloctest {

// How `step` ended with its allocations failing as `arm` (FailOnce, FailFrom) says from its
// start: "" when it ended whole, "out of memory", or the message of the program's exception it
// raised; nothing fails once it is over.
template <typename Step>
std::string Failing(Step&& step, void (*arm)(std::uint64_t), std::uint64_t k) {
  TArmed armed;
  arm(k);
  try {
    step();
    Disarm();
    return "";
  } catch (const std::bad_alloc&) {
    Disarm();
    return "out of memory";
  } catch (const Exception& error) {
    Disarm();
    return error.Message();
  }
}

// The allocations `step` asks for, none failing.
template <typename Step>
std::uint64_t AllocationsOf(Step&& step) {
  TArmed armed;
  CountOnly();
  step();
  return Allocations();
}

}  // namespace halyard::alloctest

// A failed allocation on demand in this test program: its operator new fails when asked to (not
// in a sanitized build, whose runtime owns operator new).
#pragma once

namespace halyard {

// The allocation after `allocations` more on this thread (0: the next one) raises
// std::bad_alloc; those after it succeed again. A negative count fails none (a failure asked for
// and not yet met is called off).
void FailAllocationAfter(int allocations);
// Whether FailAllocationAfter makes an allocation fail (false in a sanitized build).
bool AllocationsCanFail();

}  // namespace halyard

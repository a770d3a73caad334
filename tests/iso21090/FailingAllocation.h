// A failed allocation on demand in this test program: its operator new fails when asked to.
#pragma once

namespace halyard {

// The allocation after `allocations` more on this thread (0: the next one) raises
// std::bad_alloc; those after it succeed again.
void FailAllocationAfter(int allocations);

}  // namespace halyard

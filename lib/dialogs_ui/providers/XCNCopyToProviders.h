// Tidying an order's copy-to providers before it is edited again.
#pragma once

#include "core/ebInterface.h"

namespace halyard {

class IOBR;

// Removes from the OBR's copy-to list every provider whose ID number is exactly that of the
// principal result interpreter or of the first ordering provider; the others keep their order.
// A provider without an ID number is nobody: it removes nothing and is never removed as a match.
void RemoveDuplicateCopyToProviders(const TRef<IOBR>& obr);

}  // namespace halyard

// Blocking, lock-protected containers behind reference-counted interfaces: FIFO queues,
// double-ended queues and doubly linked lists (plain or sorted) of raw pointers, objects or
// interfaces, with locking iterators. Clients get them from StructureFactory().
#pragma once

#include "collections/CollectionsExceptions.h"
#include "collections/ebStructureIntf.h"
#include "collections/ebThreadSafeContainers.h"

// The object foundation: interfaces with intrusive reference counts, the smart pointer that holds
// them, the reference-counted base classes (core/ebInterfaceBase.h), the class registrar that
// creates services by interface name and mode (core/ebRegistrar.h), and the creation lock that
// guards lazily made singletons (core/ebCreationLock.h).
#pragma once

#include "core/ebCreationLock.h"
#include "core/ebException.h"
#include "core/ebInterfaceBase.h"
#include "core/ebRegistrar.h"

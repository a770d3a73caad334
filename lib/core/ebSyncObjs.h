// The program's synchronisation layer: waitable kernel objects (events, semaphores, mutexes,
// thread completion) with the Windows wait codes, critical sections and their auto-lock guards,
// wait collections, condition monitors, the locked linked list and queue, and handler threads.
// Each concept has its own header; this one gathers them.
#pragma once

#include "core/ebCriticalSection.h"
#include "core/ebKernelObjects.h"
#include "core/ebPxaCondition.h"
#include "core/ebPxaLinkedList.h"
#include "core/ebPxaSync.h"
#include "core/ebPxaThread.h"

// One program runs every benchmark file, each file's benchmarks together and in file order: a
// file whose set-up starts a framework of its own first ends the one an earlier file started.
#pragma once

#include "core/ebFrame.h"

namespace halyard {

// Stops and finalises a framework still running; the caller registers its libraries afterwards.
inline void EndEarlierBenchFramework() {
  if (IsFrameworkStopped()) return;
  StopFramework();
  FinalizeFramework();
}

}  // namespace halyard

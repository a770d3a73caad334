// The framework the result-page benchmarks run in, started once per program.
#pragma once

#include "html/PageTestFramework.h"

namespace halyard {

inline void StartResultPageBenchFramework() {
  static const bool started = (StartPageTestFramework(), true);
  (void)started;
}

}  // namespace halyard

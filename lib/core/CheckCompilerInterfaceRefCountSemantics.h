// A start-up self-check that a reference-counted object held in a local reference is released
// only when the enclosing scope ends; method exit objects log the exit on release and rely on it.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// Appends "0" to the shared list when made and "2" when destroyed.
class TAutoObj : public TebInterfacedObject {
 public:
  explicit TAutoObj(std::vector<std::string>& trace);
  ~TAutoObj() override;
  static TRef<IInterface> EnterAutoExit(std::vector<std::string>& trace);

 private:
  std::vector<std::string>& FTrace;
};

// Raises ECompilerInterfaceSemanticsFailure when the trace of one guarded scope is not "0", "1",
// "2". `scope` runs the guarded scope; the default holds a TAutoObj in a local reference and then
// appends "1".
using TGuardedScope = void (*)(std::vector<std::string>& trace);
void CheckCompilerInterfaceRefCountSemantics(TGuardedScope scope = nullptr);

}  // namespace halyard
